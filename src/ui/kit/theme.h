#pragma once

#include <QColor>
#include <QFont>

class QApplication;
class QWidget;

/// The look of the program: its colours, typefaces and stylesheet. GUI thread only.
namespace Theme {

/// What the user chooses.
enum class Mode { System, Dark, Light };
/// What is in force.
enum class Palette { Dark, Light };

QString modeName(Mode mode);
/// System for anything unknown.
Mode modeFromName(const QString &name);
/// System is Light only on a desktop that is known to be light.
Palette paletteFor(Mode mode);

/// Gives every window, open or still to come, the look of the palette.
void apply(QApplication *application, Palette palette);
/// Dark until one has been applied.
Palette currentPalette();

/// Magenta for a token that does not exist, so that the mistake shows.
QColor color(Palette palette, const QString &token);
/// In the current palette.
QColor color(const QString &token);
/// \a t goes from 0 to 1.
QColor blend(const QColor &from, const QColor &to, double t);

QString styleSheet(Palette palette);
QString glyphPath(const QString &name);
/// A file with the glyph in the token's colour, for a stylesheet. Failing that, the glyph as it is.
QString tintedSvgFile(Palette palette, const QString &name, const QString &token);

void loadEmbeddedFonts();
/// The desktop's own font, as it was before the theme replaced it.
QFont uiFont();
/// For values, as against the interface's own words.
QFont dataFont();

constexpr int listRowHeight()
{
    return 22;
}

/// Like adjustSize(), but leaves no height to spare under wrapped text.
void fitToContents(QWidget *widget);

} // namespace Theme
