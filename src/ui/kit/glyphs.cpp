#include "ui/kit/glyphs.h"

#include "ui/kit/theme.h"

#include <QIconEngine>
#include <QMenu>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace Theme {
namespace {

constexpr qsizetype cacheLimit = 32;

constexpr QRgb darkInk = 0x0d1321;
constexpr QRgb lightInk = 0xf8fafc;
constexpr double brightGroundLuminance = 0.55;

struct EditingAction
{
    QLatin1StringView label;
    QKeySequence::StandardKey key;
    QLatin1StringView glyph;
};

constexpr EditingAction editingActions[] = {
    {"&Undo"_L1, QKeySequence::Undo, "undo"_L1},
    {"&Redo"_L1, QKeySequence::Redo, "redo"_L1},
    {"Cu&t"_L1, QKeySequence::Cut, "content_cut"_L1},
    {"&Copy"_L1, QKeySequence::Copy, "content_copy"_L1},
    {"&Paste"_L1, QKeySequence::Paste, "content_paste"_L1},
    {"Delete"_L1, QKeySequence::Delete, "delete"_L1},
    {"Select All"_L1, QKeySequence::SelectAll, "select_all"_L1},
};

/// Every pixel keeps its alpha and takes the colour.
QPixmap renderInColor(const QIcon &icon, QSize pixels, double scale, QIcon::State state, const QColor &color)
{
    QPixmap pixmap = icon.pixmap(pixels, 1.0, QIcon::Normal, state);
    if (pixmap.isNull())
        return pixmap;
    {
        QPainter painter(&pixmap);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), color);
    }
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

double validScale(double scale)
{
    return scale > 0 ? scale : 1;
}

class GlyphEngine : public QIconEngine
{
public:
    GlyphEngine(const QString &name, const QString &token, const QColor &fixedColor)
        : m_icon(fileIcon(glyphPath(name)))
        , m_token(token)
        , m_fixedColor(fixedColor)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const double scale = painter->device() ? painter->device()->devicePixelRatio() : 1;
        const QPixmap pixmap = render(rect.size() * scale, mode, state, scale);
        painter->drawPixmap(QRectF(rect), pixmap, QRectF(pixmap.rect()));
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_icon.actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return render(size, mode, state, 1);
    }

    QString key() const override { return u"TolvaneGlyph"_s; }
    QIconEngine *clone() const override { return new GlyphEngine(*this); }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Before Qt 6.8 the size has been scaled already.
        const bool inDevicePixels = QT_VERSION < QT_VERSION_CHECK(6, 8, 0);
        return render(inDevicePixels ? size : size * validScale(scale), mode, state, validScale(scale));
    }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        if (mode == QIcon::Disabled)
            return color(u"disabled_text"_s);
        if (m_fixedColor.isValid())
            return m_fixedColor;
        return color(mode == QIcon::Active ? u"hover_text"_s : mode == QIcon::Selected ? u"selected_text"_s : m_token);
    }

    QPixmap render(QSize pixels, QIcon::Mode mode, QIcon::State state, double scale)
    {
        const QColor color = colorFor(mode);
        const QString key =
            u"%1x%2@%3/%4/%5"_s.arg(pixels.width()).arg(pixels.height()).arg(scale).arg(int(state)).arg(color.rgba());
        if (const auto cached = m_cache.constFind(key); cached != m_cache.cend())
            return *cached;

        const QPixmap pixmap = renderInColor(m_icon, pixels, scale, state, color);
        if (!pixmap.isNull()) {
            if (m_cache.size() >= cacheLimit)
                m_cache.clear();
            m_cache.insert(key, pixmap);
        }
        return pixmap;
    }

    QIcon m_icon;
    QString m_token;
    QColor m_fixedColor;
    QHash<QString, QPixmap> m_cache;
};

void styleAction(QAction *action)
{
    const QString text = action->text();
    const QString label = text.section(u'\t', 0, 0);
    for (const EditingAction &editing : editingActions) {
        if (label.compare(editing.label, Qt::CaseInsensitive) != 0)
            continue;
        action->setIcon(glyph(editing.glyph, u"text_secondary"_s));
        const QString shortcut = QKeySequence(editing.key).toString(QKeySequence::NativeText);
        if (label == text && !shortcut.isEmpty())
            action->setText(label + u'\t' + shortcut);
        return;
    }
    if (label.contains("Link"_L1, Qt::CaseInsensitive))
        action->setIcon(glyph(u"link"_s, u"text_secondary"_s));
}

} // namespace

QIcon fileIcon(const QString &path)
{
    static QHash<QString, QIcon> icons;
    if (!icons.contains(path))
        icons.insert(path, QIcon(path));
    return icons.value(path);
}

QIcon glyph(const QString &name, const QString &token)
{
    return QIcon(new GlyphEngine(name, token, {}));
}

QIcon glyphInColor(const QString &name, const QColor &color)
{
    return QIcon(new GlyphEngine(name, {}, color));
}

QPixmap contrastGlyph(const QString &path, const QColor &ground, int size, double devicePixelRatio)
{
    const double luminance = (0.299 * ground.red() + 0.587 * ground.green() + 0.114 * ground.blue()) / 255;
    const double scale = validScale(devicePixelRatio);
    return renderInColor(fileIcon(path), QSize(size, size) * scale, scale, QIcon::Off,
                         QColor::fromRgb(luminance > brightGroundLuminance ? darkInk : lightInk));
}

void styleMenu(QMenu *menu)
{
    if (!menu)
        return;
    menu->setObjectName("tolvaneTrayMenu"_L1);
    for (QAction *action : menu->actions()) {
        if (action->menu())
            styleMenu(action->menu());
        else if (!action->isSeparator())
            styleAction(action);
    }
}

} // namespace Theme
