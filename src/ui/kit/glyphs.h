#pragma once

#include <QIcon>

class QMenu;

// The icons of the program: single-colour drawings under ":/resources/icons/", coloured as they are drawn.

namespace Theme {

/// In the token's colour of whatever palette is current when it is drawn.
QIcon glyph(const QString &name, const QString &token);
/// In the one colour, unless disabled.
QIcon glyphInColor(const QString &name, const QColor &color);
/// In a dark or a light ink, whichever stands out on the ground. Takes the glyph's path.
QPixmap contrastGlyph(const QString &path, const QColor &ground, int size, double devicePixelRatio);

/// Gives a menu and its submenus the program's look, and the usual editing actions their glyphs and shortcuts.
void styleMenu(QMenu *menu);

} // namespace Theme
