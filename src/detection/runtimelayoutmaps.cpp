#include "detection/runtimelayoutmaps.h"

namespace {

QChar sameKeyOn(const LayoutKeymap &target, const LayoutKeymap &source, QChar unit)
{
    const auto key = source.charToKey.constFind(unit);
    return key == source.charToKey.cend() ? QChar() : target.keyToChar.value(*key);
}

} // namespace

bool RuntimeLayoutMaps::reload()
{
    if (!m_enabled)
        return false;
    replace(m_source ? m_source() : QList<LayoutKeymap>());
    return !m_keymaps.isEmpty();
}

void RuntimeLayoutMaps::replace(QList<LayoutKeymap> keymaps)
{
    m_keymaps = std::move(keymaps);
}

void RuntimeLayoutMaps::noteActiveLayout(LayoutHandle handle, const QString &layoutCode)
{
    if (handle == 0 || layoutCode.isEmpty())
        return;
    for (qsizetype i = 0; i < m_keymaps.size(); ++i) {
        if (m_keymaps.at(i).handle == handle && m_keymaps.at(i).layoutCode == layoutCode) {
            m_keymaps.move(i, 0);
            return;
        }
    }
}

const LayoutKeymap *RuntimeLayoutMaps::keymapFor(QStringView layoutCode) const
{
    if (!m_enabled)
        return nullptr;
    // Asked several times for every word; on two letters, Qt's comparison costs more to call than this one to run.
    for (const LayoutKeymap &keymap : m_keymaps) {
        if (std::ranges::equal(keymap.layoutCode, layoutCode))
            return &keymap;
    }
    return nullptr;
}

QString RuntimeLayoutMaps::convert(const QString &text, QStringView fromLayout, QStringView toLayout) const
{
    const LayoutKeymap *source = keymapFor(fromLayout);
    const LayoutKeymap *target = keymapFor(toLayout);
    if (!source || !target)
        return {};

    QString result = text;
    for (QChar &unit : result) {
        unit = sameKeyOn(*target, *source, unit);
        if (unit.isNull())
            return {};
    }
    return result;
}

QChar RuntimeLayoutMaps::convert(QChar unit, QStringView fromLayout, QStringView toLayout) const
{
    const LayoutKeymap *source = keymapFor(fromLayout);
    const LayoutKeymap *target = keymapFor(toLayout);
    return source && target ? sameKeyOn(*target, *source, unit) : QChar();
}
