#pragma once

#include "fcitx5/setup/changerecord.h"
#include "fcitx5/setup/detection.h"
#include "fcitx5/setup/environment.h"
#include "fcitx5/setup/kdesettings.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The steps of the Fcitx5 set-up that change the user's account. Each enters a change in the record, on disk, before
// it makes it, and changes nothing whose old state it could not read or record; so the removal can undo all of it.
//
// A step relies on the Status it is given and does not detect. It carries on past a failed sub-step and reports the
// last failure through the error text (assigned only on failure; a failed record write wins over any other text).
namespace Fcitx5Integration {

/// Makes Fcitx5 the session's input method: setUpGnome on GNOME, setUpX11 on the other desktops of an X11 session.
bool selectFcitx5(const Environment &env, const Status &status, QString *error = nullptr);
bool setUpGnome(const Environment &env, const Status &status, QString *error = nullptr);
bool setUpX11(const Environment &env, const Status &status, QString *error = nullptr);
/// Copies the shipped addon into the home, and makes Fcitx5 look for addons there.
bool installAddon(const Environment &env, const Status &status, QString *error = nullptr);

/// Enters KDE's settings in the record before a step of the set-up. Under KWin, Fcitx5 rewrites KDE's layouts to its
/// own as soon as it runs, and would take the user's other layouts away: the set-up takes them before that, the dialog
/// offers them to Fcitx5, and the removal puts them back, and kwinrc too where it named no input method before.
///
/// The layouts are taken afresh from kxkbrc, so that the record follows the user's changes, until kwinrc names Fcitx5.
/// From then on the record keeps its layouts, and once kwinrc has named Fcitx5, the record remembers that and keeps
/// them against a kxkbrc in Fcitx5's form, whatever kwinrc names later. Without layouts in the record, \a seenBefore
/// (what the caller read before Fcitx5 was named) is entered. No layout at all changes nothing.
///
/// KWin's input method is entered as the set-up begins, when there is no record yet: as kwinrc names it, or when that
/// is Fcitx5 already, as \a seenBefore had it.
bool keepKdeSettings(const Environment &env, const KdeSettings &seenBefore, QString *error = nullptr);
/// Notes in the record that kwinrc names Fcitx5, once the record holds KDE's layouts, as keepKdeSettings does: for a
/// look between the set-up's buttons, since the user may choose another input method again before the next press.
bool noteKWinNamesFcitx5(const Environment &env, QString *error = nullptr);

/// Whether anything of the set-up is in the account: the record, an addon file or a marked block.
bool hasTraces(const Environment &env);

/// The desktop's own keyboard layouts as keyboard input-method names, duplicates removed. On GNOME and Cinnamon the
/// layouts from before the hand-over, and on KDE those from before Fcitx5 rewrote them, when the desktop keeps fewer
/// now.
QStringList desktopLayouts(const Environment &env);
/// Whether Fcitx5, with at most one keyboard layout among its input methods, lacks the desktop's two or more: what
/// the set-up can give it.
bool lacksDesktopLayouts(const QStringList &fcitx5InputMethods, const QStringList &desktopLayouts);

/// Creates what is missing of the folder, each with 0755, unless the nearest existing folder is not trusted.
bool makeFolders(const QString &folder, ChangeRecord &record, const QString &recordPath);
/// Writes the file whole, with 0644.
bool writeRecordedFile(const QString &path, const QByteArray &bytes, ChangeRecord &record, const QString &recordPath);
/// Lets im-config select Fcitx5, once the content of ~/.xinputrc from before the first set-up is recorded.
bool runImConfig(const Environment &env, ChangeRecord &record, QString *error = nullptr);

} // namespace Fcitx5Integration
