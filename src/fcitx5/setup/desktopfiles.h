#pragma once

#include "fcitx5/protocol/inputmethodnames.h"
#include "fcitx5/setup/environment.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Readers of desktop settings, start files and processes. None changes anything; each gives an empty or false answer
// when it cannot read.
namespace Fcitx5Integration {

/// The marker lines of the loader block in the X session start files, without their line ends.
extern const QByteArray blockBeginMarker;
extern const QByteArray blockEndMarker;

/// An xkb input source as gsettings prints it, such as ('xkb', 'de+nodeadkeys'); capture 1 is the layout.
const QRegularExpression &xkbSourcePattern();

/// The whole file; empty when it cannot be opened (as for an empty file).
QByteArray readFileBytes(const QString &path);
/// True when nothing exists at the path (bytes empty) or the file was read without error; false when it cannot be.
bool readIfPresent(const QString &path, QByteArray *bytes);
bool sameFileContent(const QString &first, const QString &second);
/// The block, from its begin marker to the line end before its end marker; empty when there is none.
///
/// The block ends at the first end marker that follows a begin marker, and starts at the last begin marker before it,
/// so that a begin marker that lost its end marker never takes the user's lines with it.
QString markedBlock(const QByteArray &bytes);
/// The bytes with that block and the one line feed after its end marker cut out; unchanged when there is none.
QByteArray withoutMarkedBlock(const QByteArray &bytes, bool *found = nullptr);

bool isRunImFcitx5Line(const QString &line);

/// gsettings' text of the schema's "sources" key, trimmed.
QString gsettingsSources(const Environment &env, const QString &schema);
/// Appends the items of the schema's "xkb-options" key.
void gsettingsXkbOptions(const Environment &env, const QString &schema, QStringList &options);
/// The keyboard input-method names of the xkb entries in a sources text, in order.
QStringList inputMethodsFromSources(const QString &sources);
/// The IBus engines that a sources text names, such as "anthy" of ('ibus', 'anthy'), in order.
QStringList ibusEnginesFromSources(const QString &sources);

/// What takes the place of an IBus engine under Fcitx5: Fcitx5's own input method for the same language and way of
/// typing, and the Debian package that brings it. Both are empty for an engine that Fcitx5 has no match for.
struct Fcitx5Counterpart
{
    QString inputMethod;
    QString package;
};
Fcitx5Counterpart fcitx5CounterpartOf(const QString &ibusEngine);
/// Whether Fcitx5's own input method of that name is installed, as its engine package leaves it.
bool fcitx5HasInputMethod(const Environment &env, const QString &inputMethod);
/// The packages that would give Fcitx5 its own in place of the IBus engines of a sources text, where it lacks them.
QStringList missingCounterpartPackages(const Environment &env, const QString &sources);
/// What Fcitx5 can take of a sources text, in its order: the keyboard input method of each xkb entry, and the
/// counterpart of each IBus engine whose counterpart is installed.
QStringList fcitx5InputMethodsFromSources(const Environment &env, const QString &sources);
/// What the names of Fcitx5's keyboard input methods begin with; the layout follows, and a variant after a "-".
inline constexpr QLatin1StringView keyboardPrefix{tolvane_bridge::kKeyboardInputMethodPrefix.data(),
                                                  qsizetype(tolvane_bridge::kKeyboardInputMethodPrefix.size())};
/// "keyboard-us", or "keyboard-de-nodeadkeys" with a variant.
QString keyboardInputMethodName(const QString &layout, const QString &variant);
/// The layouts of keyboard input methods as the user reads them: "us, de-nodeadkeys"; other input methods, such as
/// "hangul", by their own names.
QString layoutNamesOf(const QStringList &inputMethods);
int keyboardLayoutCount(const QStringList &inputMethods);
/// Whether Fcitx5, with these input methods, has no layouts to switch between: one keyboard layout or none.
bool hasAtMostOneKeyboardLayout(const QStringList &inputMethods);

/// The user's first process that runs an executable of that name; 0 when there is none.
qint64 processId(const Environment &env, const QString &executableName);

/// Whether the existing path and every folder above it can be changed by nobody but the user and root.
bool isTrustedPath(const QString &path);

QString shippedAddonPath(const Environment &env, int coreVersion);

/// Whether a folder can stand in FCITX_ADDON_DIRS: a line break or a colon would change what the line says.
bool canListAddonFolder(const QString &folder);
/// "FCITX_ADDON_DIRS=<ours>:<Fcitx5's>", as a process environment holds it.
QString addonDirsLine(const InstallPaths &paths, const QString &fcitx5AddonDir);

enum class LineSyntax { Shell, EnvironmentFile };
/// The same line as written into a file of that syntax: unchanged for an ordinary path, quoted where the path holds
/// anything that the file's reader would take as more than a character of the path.
QString addonDirsLine(const InstallPaths &paths, const QString &fcitx5AddonDir, LineSyntax syntax);

QString xinputrcPath(const Environment &env);
QString fcitx5ConfigPath(const Environment &env);
QString fcitx5AutostartPath(const Environment &env);
QString ibusUnitMaskPath(const Environment &env);

} // namespace Fcitx5Integration
