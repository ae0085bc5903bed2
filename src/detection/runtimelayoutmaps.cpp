#include "detection/runtimelayoutmaps.h"

#include <algorithm>
#include <limits>

namespace {

constexpr KeyStroke noKey = std::numeric_limits<KeyStroke>::max();

template<typename T>
void putAt(std::vector<T> &table, size_t index, T value, T filler)
{
    table.resize(std::max(table.size(), index + 1), filler);
    table[index] = value;
}

} // namespace

RuntimeLayoutMaps::Layout::Layout(const LayoutKeymap &keymap)
    : m_keymap(keymap)
{
    for (const auto &[unit, key] : keymap.charToKey.asKeyValueRange())
        putAt(m_keyByChar, unit.unicode(), key, noKey);
    for (const auto &[key, unit] : keymap.keyToChar.asKeyValueRange())
        putAt(m_charByKey, key, unit, QChar());
}

inline QChar RuntimeLayoutMaps::Layout::sameKeyOn(const Layout &target, QChar unit) const
{
    const KeyStroke key = unit.unicode() < m_keyByChar.size() ? m_keyByChar[unit.unicode()] : noKey;
    return key < target.m_charByKey.size() ? target.m_charByKey[key] : QChar();
}

bool RuntimeLayoutMaps::reload()
{
    if (!m_enabled)
        return false;
    replace(m_source ? m_source() : QList<LayoutKeymap>());
    return !m_layouts.empty();
}

void RuntimeLayoutMaps::replace(const QList<LayoutKeymap> &keymaps)
{
    m_layouts = std::vector<Layout>(keymaps.begin(), keymaps.end());
}

void RuntimeLayoutMaps::noteActiveLayout(LayoutHandle handle, const QString &layoutCode)
{
    if (handle == 0 || layoutCode.isEmpty())
        return;
    const auto active = std::ranges::find_if(m_layouts, [&](const Layout &layout) {
        return layout.keymap().handle == handle && layout.keymap().layoutCode == layoutCode;
    });
    if (active != m_layouts.end())
        std::rotate(m_layouts.begin(), active, active + 1);
}

const LayoutKeymap *RuntimeLayoutMaps::keymapFor(QStringView layoutCode) const
{
    const Layout *layout = layoutFor(layoutCode);
    return layout ? &layout->keymap() : nullptr;
}

const RuntimeLayoutMaps::Layout *RuntimeLayoutMaps::layoutFor(QStringView layoutCode) const
{
    if (!m_enabled)
        return nullptr;
    // On two letters, Qt's comparison costs more to call than this one to run.
    for (const Layout &layout : m_layouts) {
        if (std::ranges::equal(layout.keymap().layoutCode, layoutCode))
            return &layout;
    }
    return nullptr;
}

QString RuntimeLayoutMaps::convert(const QString &text, QStringView fromLayout, QStringView toLayout) const
{
    const Layout *source = layoutFor(fromLayout);
    const Layout *target = layoutFor(toLayout);
    if (!source || !target)
        return {};

    QString result(text.size(), Qt::Uninitialized);
    QChar *next = result.data();
    for (const QChar unit : text) {
        *next = source->sameKeyOn(*target, unit);
        if (next++->isNull())
            return {};
    }
    return result;
}

QChar RuntimeLayoutMaps::convert(QChar unit, QStringView fromLayout, QStringView toLayout) const
{
    const Layout *source = layoutFor(fromLayout);
    const Layout *target = layoutFor(toLayout);
    return source && target ? source->sameKeyOn(*target, unit) : QChar();
}
