#pragma once

#include <QIcon>

class QMenu;

// The icons of the program: single-colour drawings under ":/resources/icons/", coloured as they are drawn.

namespace Theme {

/// In the token's colour of whatever palette is current when it is drawn.
QIcon glyph(const QString &name, const QString &token);
/// In the one colour, unless disabled.
QIcon glyphInColor(const QString &name, const QColor &color);
/// The icon of an image file among the resources, made once for the whole run: Qt keeps an icon's renderings in the
/// application's pixmap cache under that icon's own number, so a new icon at every use fills the cache for nothing.
QIcon fileIcon(const QString &path);
/// In a dark or a light ink, whichever stands out on the ground. Takes the glyph's path.
QPixmap contrastGlyph(const QString &path, const QColor &ground, int size, double devicePixelRatio);

/// Gives a menu and its submenus the program's look, and the usual editing actions their glyphs and shortcuts.
void styleMenu(QMenu *menu);

} // namespace Theme
