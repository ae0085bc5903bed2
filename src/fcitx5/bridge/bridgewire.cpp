#include "fcitx5/bridge/bridgewire.h"

#include "fcitx5/bridge/fcitx5layouts.h"
#include "fcitx5/protocol/codec.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype longestLogText = 80;

std::string rawField(const tolvane_bridge::Message &message, const char *key)
{
    return message.get(key, {});
}

} // namespace

quint64 BridgeWire::contextField(const tolvane_bridge::Message &message)
{
    return tolvane_bridge::parseContextId(rawField(message, "ctx"));
}

QString BridgeWire::textField(const tolvane_bridge::Message &message, const char *key)
{
    return QString::fromStdString(rawField(message, key));
}

QStringList BridgeWire::listField(const tolvane_bridge::Message &message, const char *key)
{
    QStringList items;
    for (const std::string &item : tolvane_bridge::splitList(rawField(message, key)))
        items.append(QString::fromStdString(item));
    return items;
}

bool BridgeWire::numberField(const tolvane_bridge::Message &message, const char *key, uint *out)
{
    std::uint32_t value = 0;
    if (!tolvane_bridge::parseNumber(rawField(message, key), &value))
        return false;
    *out = value;
    return true;
}

bool BridgeWire::booleanField(const tolvane_bridge::Message &message, const char *key)
{
    return rawField(message, key) == "1";
}

QString logSafe(const QString &text)
{
    QString safe = text.size() > longestLogText ? text.left(longestLogText) + "..."_L1 : text;
    for (QChar &unit : safe) {
        switch (unit.category()) {
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Control:
        case QChar::Other_Format:
            unit = u'?';
            break;
        default:
            break;
        }
    }
    return safe;
}

QString shortContextTag(quint64 context)
{
    return u"%1"_s.arg(uint(context & 0xFFFF), 4, 16, QChar(u'0'));
}

qsizetype countKeyboardLayouts(const QStringList &inputMethods)
{
    return std::count_if(inputMethods.cbegin(), inputMethods.cend(),
                         [](const QString &name) { return name.startsWith(keyboardInputMethodPrefix); });
}

void logGroupSummary(const QStringList &group, const QStringList &all)
{
    const qsizetype layouts = countKeyboardLayouts(group);
    const qsizetype layoutsInAll = countKeyboardLayouts(all);
    if (!all.isEmpty() && layoutsInAll != layouts) {
        qInfo() << "Fcitx5 bridge: the group has" << group.size() << "input methods," << layouts
                << "of them keyboard layouts;" << layoutsInAll << "keyboard layouts in all groups";
    } else {
        qInfo() << "Fcitx5 bridge: the group has" << group.size() << "input methods," << layouts
                << "of them keyboard layouts";
    }
}
