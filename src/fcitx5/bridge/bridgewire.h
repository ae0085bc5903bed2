#pragma once

#include <QStringList>

namespace tolvane_bridge {
struct Message;
}

/// Reading the fields of a bridge message into the program's own types. An absent field reads as empty.
namespace BridgeWire {

/// The "ctx" field; 0 unless it is 1 to 16 hexadecimal digits of either case.
quint64 contextField(const tolvane_bridge::Message &message);
QString textField(const tolvane_bridge::Message &message, const char *key);
/// Split at every comma, empty items kept; no items for an empty value.
QStringList listField(const tolvane_bridge::Message &message, const char *key);
/// A number of 1 to 9 digits; false for anything else.
bool numberField(const tolvane_bridge::Message &message, const char *key, uint *out);
/// True only for exactly "1".
bool booleanField(const tolvane_bridge::Message &message, const char *key);

} // namespace BridgeWire

// For log lines only.

/// At most 80 code units and "...", with line breaks and other control characters as "?".
QString logSafe(const QString &text);
/// The low 16 bits of a context id as 4 hexadecimal digits: enough to tell contexts apart in a log.
QString shortContextTag(quint64 context);
qsizetype countKeyboardLayouts(const QStringList &inputMethods);
void logGroupSummary(const QStringList &group, const QStringList &all);
