#include "clipboard/clipboardcontent.h"

#include <QBuffer>
#include <QDebug>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>

using namespace Qt::StringLiterals;

namespace ClipboardContent {
namespace {

constexpr auto imageFormat = "application/x-qt-image"_L1;
constexpr qint64 slowSnapshotMs = 200;

/// Requests to the owner rather than content. Reading "DELETE" would make it delete the selection.
constexpr QLatin1StringView metaTargets[] = {
    "TARGETS"_L1, "MULTIPLE"_L1,         "TIMESTAMP"_L1,       "SAVE_TARGETS"_L1,
    "DELETE"_L1,  "INSERT_SELECTION"_L1, "INSERT_PROPERTY"_L1,
};

/// QMimeData itself would parse a list of files and write it anew, which need not give the same bytes.
class SnapshotMimeData : public QMimeData
{
public:
    explicit SnapshotMimeData(const ClipboardSnapshot &snapshot)
        : m_snapshot(snapshot)
    {
    }

    QStringList formats() const override { return m_snapshot.keys(); }

protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override
    {
        if (!m_snapshot.contains(format))
            return {};
        if (format == imageFormat && type.id() != QMetaType::QByteArray) {
            if (const QImage image = QImage::fromData(m_snapshot[format], "PNG"); !image.isNull())
                return image;
        }
        return m_snapshot[format];
    }

private:
    const ClipboardSnapshot m_snapshot;
};

const QMimeData *contentOf(const QClipboard *clipboard, QClipboard::Mode mode = QClipboard::Clipboard)
{
    return clipboard ? clipboard->mimeData(mode) : nullptr;
}

/// Empty if there is no image, or none that can be read.
QByteArray imageAsPng(const QMimeData &content)
{
    if (!content.hasImage())
        return {};
    if (dynamic_cast<const SnapshotMimeData *>(&content))
        return content.data(imageFormat);

    QBuffer png;
    content.imageData().value<QImage>().convertToFormat(QImage::Format_ARGB32).save(&png, "PNG");
    return png.data();
}

/// Without the image, and with the formats that it comes in only if those are all there is to keep of it.
QStringList plainFormats(const QMimeData &content, bool imageIsKept)
{
    QStringList formats = content.formats();
    formats.removeIf([imageIsKept](const QString &format) {
        return std::ranges::count(metaTargets, format) > 0 || format == imageFormat
               || (imageIsKept && format.startsWith("image/"_L1));
    });
    return formats;
}

/// Says where the time went, if a snapshot held the program up.
class SnapshotTimer
{
public:
    SnapshotTimer() { m_timer.start(); }

    void listed(qsizetype formatCount)
    {
        m_formatCount = formatCount;
        m_listingMs = m_lastReadEndMs = m_timer.elapsed();
    }

    void read(const QString &format)
    {
        const qint64 now = m_timer.elapsed();
        if (const qint64 readMs = now - std::exchange(m_lastReadEndMs, now); readMs > m_slowestMs) {
            m_slowestMs = readMs;
            m_slowestFormat = format;
        }
    }

    void reportNoOwner() const
    {
        if (m_timer.elapsed() > slowSnapshotMs)
            qWarning() << "Clipboard snapshot took" << m_timer.elapsed() << "ms and found no owner to read from";
    }

    void report() const
    {
        if (m_timer.elapsed() <= slowSnapshotMs)
            return;
        qWarning().noquote() << u"Clipboard snapshot took %1 ms: owner listed %2 ms, %3 types, slowest %4 at %5 ms"_s
                                    .arg(QString::number(m_timer.elapsed()), QString::number(m_listingMs),
                                         QString::number(m_formatCount), m_slowestFormat, QString::number(m_slowestMs));
    }

private:
    QElapsedTimer m_timer;
    qsizetype m_formatCount = 0;
    qint64 m_listingMs = 0;
    qint64 m_lastReadEndMs = 0;
    qint64 m_slowestMs = 0;
    QString m_slowestFormat = u"none"_s;
};

} // namespace

QString text(const QClipboard *clipboard, QClipboard::Mode mode)
{
    const QMimeData *content = contentOf(clipboard, mode);
    if (!content)
        return {};
    // QMimeData::text() prefers the format with a charset, in which GTK ends every line with a carriage return.
    return content->hasFormat(plainTextFormat) ? QString::fromUtf8(content->data(plainTextFormat)) : content->text();
}

QStringList formats(const QClipboard *clipboard)
{
    const QMimeData *content = contentOf(clipboard);
    if (!content)
        return {};
    return content->hasImage() ? plainFormats(*content, true) << imageFormat : plainFormats(*content, false);
}

QByteArray data(const QClipboard *clipboard, const QString &format)
{
    const QMimeData *content = contentOf(clipboard);
    if (!content)
        return {};
    return format == imageFormat ? imageAsPng(*content) : content->data(format);
}

ClipboardSnapshot snapshot(const QClipboard *clipboard)
{
    SnapshotTimer timer;
    const QMimeData *content = contentOf(clipboard);
    if (!content) {
        timer.reportNoOwner();
        return {};
    }
    timer.listed(content->formats().size());

    ClipboardSnapshot saved;
    if (const QByteArray png = imageAsPng(*content); !png.isEmpty())
        saved.insert(imageFormat, png);
    timer.read(imageFormat);
    for (const QString &format : plainFormats(*content, saved.contains(imageFormat))) {
        saved.insert(format, content->data(format));
        timer.read(format);
    }
    timer.report();
    return saved;
}

void restore(QClipboard *clipboard, const ClipboardSnapshot &snapshot)
{
    if (clipboard)
        clipboard->setMimeData(new SnapshotMimeData(snapshot));
}

void setSecretText(QClipboard *clipboard, const QString &text)
{
    if (!clipboard)
        return;
    auto *content = new QMimeData;
    content->setText(text);
    content->setData(u"x-kde-passwordManagerHint"_s, "secret"_ba);
    clipboard->setMimeData(content);
}

} // namespace ClipboardContent
