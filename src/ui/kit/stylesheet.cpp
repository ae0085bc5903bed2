#include "ui/kit/theme.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace Theme {
namespace {

constexpr int valuePixelSize = 11;
constexpr int prosePixelSize = 12;
constexpr int navigationRadius = 4;

QByteArray readResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QTemporaryDir &glyphFolder()
{
    static QTemporaryDir folder;
    // After a termination signal the program ends without running destructors.
    [[maybe_unused]] static const int exitHookRegistered = std::at_quick_exit([] { folder.remove(); });
    return folder;
}

/// What the template's %1, %2 and so on stand for. Its first comment repeats this list.
QStringList placeholderValues(Palette palette)
{
    const auto colors = [palette](std::initializer_list<const char *> tokens) {
        QStringList names;
        for (const char *token : tokens)
            names.append(color(palette, QLatin1StringView(token)).name());
        return names;
    };
    // clang-format off
    return colors({"background", "text", "background_elev", "border", "surface", "accent", "hover", "accent_text",
                   "text_secondary", "disabled_bg", "disabled_text", "background_alt", "selected_hover", "hint_text",
                   "scrollbar_handle", "tooltip_bg", "tooltip_text", "tooltip_border", "error", "hover_text",
                   "selected_text", "selected_hover_text", "success_rail", "warning_rail", "info_rail", "error_rail",
                   "text_data", "success", "warning"})
        << QString::number(valuePixelSize)
        << QString::number(prosePixelSize)
        << colors({"link", "selected", "pressed"})
        << QString::number(navigationRadius)
        << colors({"input_focus_bg", "outline", "hotkey_focus_bg"})
        << tintedSvgFile(palette, u"keyboard_arrow_down"_s, u"text_secondary"_s)
        << tintedSvgFile(palette, u"close"_s, u"text_secondary"_s)
        << tintedSvgFile(palette, u"keyboard_arrow_down"_s, u"disabled_text"_s)
        << colors({"input_bg"});
    // clang-format on
}

} // namespace

QString styleSheet(Palette palette)
{
    const QString text = QString::fromLatin1(readResource(u":/resources/styles/application.qss"_s));
    const QStringList values = placeholderValues(palette);

    // In one pass: a chain of arg() calls would take a percent sign in a path for the next placeholder.
    const QStringList pieces = text.split(u'%');
    QString sheet = pieces.first();
    for (const QString &piece : pieces.sliced(1)) {
        const qsizetype digits = std::ranges::find_if_not(piece, [](QChar c) { return c.isDigit(); }) - piece.begin();
        sheet += values.value(piece.first(digits).toInt() - 1) + piece.sliced(digits);
    }
    return sheet;
}

QString glyphPath(const QString &name)
{
    return u":/resources/icons/%1.svg"_s.arg(name);
}

QString tintedSvgFile(Palette palette, const QString &name, const QString &token)
{
    const QTemporaryDir &folder = glyphFolder();
    const QString source = glyphPath(name);
    if (!folder.isValid())
        return source;

    const QString colorText = color(palette, token).name();
    QFile file(folder.filePath(u"%1-%2.svg"_s.arg(name, colorText.sliced(1))));
    if (file.exists())
        return file.fileName();

    const QByteArray svg = readResource(source).replace("currentColor", colorText.toLatin1());
    if (!svg.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(svg) == svg.size() && file.flush())
        return file.fileName();
    // Or the next call would take the stump for the glyph.
    file.remove();
    return source;
}

} // namespace Theme
