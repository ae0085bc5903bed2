#pragma once

#include <QClipboard>
#include <QMap>

/// All that a clipboard holds, by format. An image is one entry, a PNG file under "application/x-qt-image".
using ClipboardSnapshot = QMap<QString, QByteArray>;

/// Reading and writing the real clipboard. A read waits for the program that owns it. A null clipboard is empty, and
/// stays so.
namespace ClipboardContent {

inline constexpr QLatin1StringView plainTextFormat("text/plain");

QString text(const QClipboard *clipboard, QClipboard::Mode mode = QClipboard::Clipboard);
/// The keys that a snapshot would have.
QStringList formats(const QClipboard *clipboard);
/// What a snapshot would have under this key.
QByteArray data(const QClipboard *clipboard, const QString &format);
ClipboardSnapshot snapshot(const QClipboard *clipboard);

/// Offers every format again, byte for byte.
void restore(QClipboard *clipboard, const ClipboardSnapshot &snapshot);
/// With the mark by which clipboard managers leave an entry out of their history.
void setSecretText(QClipboard *clipboard, const QString &text);

} // namespace ClipboardContent
