#include "ui/kit/theme.h"

#include "ui/kit/desktopcolorscheme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

#include <optional>

using namespace Qt::StringLiterals;

namespace Theme {
namespace {

constexpr int fontPixelSize = 11;

constexpr QLatin1StringView embeddedFonts[] = {
    ":/resources/fonts/Inter-Regular.ttf"_L1,
    ":/resources/fonts/Inter-Medium.ttf"_L1,
    ":/resources/fonts/InterDisplay-SemiBold.ttf"_L1,
    ":/resources/fonts/JetBrainsMono-Regular.ttf"_L1,
};

struct Role
{
    QPalette::ColorRole role;
    QLatin1StringView token;
};

constexpr Role enabledRoles[] = {
    {QPalette::Window, "background_elev"_L1},
    {QPalette::WindowText, "text"_L1},
    {QPalette::Base, "background"_L1},
    {QPalette::AlternateBase, "background_alt"_L1},
    {QPalette::ToolTipBase, "tooltip_bg"_L1},
    {QPalette::ToolTipText, "tooltip_text"_L1},
    {QPalette::Text, "text"_L1},
    {QPalette::Button, "surface"_L1},
    {QPalette::ButtonText, "text"_L1},
    {QPalette::BrightText, "error"_L1},
    {QPalette::Highlight, "accent"_L1},
    {QPalette::HighlightedText, "accent_text"_L1},
    {QPalette::Link, "link"_L1},
    {QPalette::LinkVisited, "link"_L1},
    {QPalette::PlaceholderText, "hint_text"_L1},
};

constexpr Role disabledRoles[] = {
    {QPalette::WindowText, "disabled_text"_L1}, {QPalette::Text, "disabled_text"_L1},
    {QPalette::ButtonText, "disabled_text"_L1}, {QPalette::Base, "disabled_bg"_L1},
    {QPalette::Button, "disabled_bg"_L1},
};

Palette paletteInForce = Palette::Dark;
std::optional<QFont> desktopFont;

QFont embeddedFont(const QString &family, QFont::StyleHint hint)
{
    loadEmbeddedFonts();
    QFont font(family);
    font.setPixelSize(fontPixelSize);
    font.setStyleHint(hint);
    return font;
}

QPalette widgetPalette(Palette palette)
{
    QPalette result;
    for (const auto &[role, token] : enabledRoles) {
        result.setColor(QPalette::Active, role, color(palette, token));
        result.setColor(QPalette::Inactive, role, color(palette, token));
    }
    for (const auto &[role, token] : disabledRoles)
        result.setColor(QPalette::Disabled, role, color(palette, token));
    return result;
}

} // namespace

QString modeName(Mode mode)
{
    return mode == Mode::Dark ? u"dark"_s : mode == Mode::Light ? u"light"_s : u"system"_s;
}

Mode modeFromName(const QString &name)
{
    for (const Mode mode : {Mode::Dark, Mode::Light}) {
        if (name.trimmed().toLower() == modeName(mode))
            return mode;
    }
    return Mode::System;
}

Palette paletteFor(Mode mode)
{
    if (mode != Mode::System)
        return mode == Mode::Light ? Palette::Light : Palette::Dark;
    const DesktopColorScheme *scheme = DesktopColorScheme::instance();
    return scheme && scheme->isLight() ? Palette::Light : Palette::Dark;
}

void apply(QApplication *application, Palette palette)
{
    // Both must see the desktop's look before ours takes its place.
    DesktopColorScheme::instance();
    if (!desktopFont) {
        desktopFont = QApplication::font();
        desktopFont->setResolveMask(QFont::AllPropertiesResolved);
    }

    paletteInForce = palette;
    QApplication::setFont(embeddedFont(u"Inter"_s, QFont::SansSerif));
    QApplication::setPalette(widgetPalette(palette));
    application->setStyleSheet(styleSheet(palette));
}

Palette currentPalette()
{
    return paletteInForce;
}

void loadEmbeddedFonts()
{
    static bool loaded = false;
    if (std::exchange(loaded, true))
        return;
    for (const QLatin1StringView path : embeddedFonts) {
        if (QFontDatabase::addApplicationFont(path) < 0)
            qWarning("Theme: an embedded typeface could not be loaded: %s", path.data());
    }
}

QFont uiFont()
{
    return desktopFont.value_or(QApplication::font());
}

QFont dataFont()
{
    return embeddedFont(u"JetBrains Mono"_s, QFont::Monospace);
}

void fitToContents(QWidget *widget)
{
    widget->adjustSize();
    if (widget->hasHeightForWidth())
        widget->resize(widget->width(), widget->heightForWidth(widget->width()));
}

} // namespace Theme
