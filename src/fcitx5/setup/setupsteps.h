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

/// Notes KDE's settings in the record, on a KDE Wayland session; elsewhere, and over a damaged record, it does nothing.
/// Under KWin, Fcitx5 rewrites KDE's layouts to its own as soon as it runs, and would take the user's other layouts
/// away: the note keeps them, the set-up offers them to Fcitx5, and the removal puts them back, and kwinrc too where
/// it named no input method at the first note.
///
/// The program notes whenever it looks: at its start, when the bridge connects, when KDE's settings files change, at
/// each look of the set-up window and before each of its steps. The first note takes KWin's input method; every note
/// takes KDE's layout keys afresh, so that the record follows the user's changes, but never from a kxkbrc that
/// isFcitx5sKxkbrc calls Fcitx5's; and every note that finds kwinrc naming Fcitx5 remembers that.
///
/// Where kxkbrc names no layout (or there is none), KWin uses the system's: the note takes those from \a kwinLayouts,
/// what KWin last reported (KWinLayoutReport), and keeps the ones noted before while that is empty.
///
/// A note is no change of the set-up's: a record that holds nothing else leaves no trace for the removal.
bool noteKdeSettings(const Environment &env, const QStringList &kwinLayouts = {}, QString *error = nullptr);
/// The note that comes before a step of the set-up window: a damaged record is first set aside, as the step would, so
/// that the step never runs without the note.
bool noteKdeSettingsBeforeStep(const Environment &env, const QStringList &kwinLayouts = {}, QString *error = nullptr);

/// Whether anything of the set-up is in the account: a record of changes (or a damaged one), an addon file or a marked
/// block.
bool hasTraces(const Environment &env);

/// The desktop's own keyboard layouts as keyboard input-method names, duplicates removed. On GNOME and Cinnamon the
/// layouts from before the hand-over, and on KDE those from before Fcitx5 rewrote them, when the desktop keeps fewer
/// now. Where kxkbrc named none, KDE's are the system's that KWin reported to a note. Among GNOME's and Cinnamon's,
/// in the sources' order, Fcitx5's own input method in place of each IBus engine, where it is installed.
QStringList desktopLayouts(const Environment &env);
/// Whether Fcitx5, with at most one keyboard layout among its input methods, lacks the desktop's two or more, or an
/// input method other than a layout that the desktop has: what the set-up can give it.
bool lacksDesktopLayouts(const QStringList &fcitx5InputMethods, const QStringList &desktopLayouts);

/// Creates what is missing of the folder, each with 0755, unless the nearest existing folder is not trusted.
bool makeFolders(const QString &folder, ChangeRecord &record, const QString &recordPath);
/// Writes the file whole, with 0644.
bool writeRecordedFile(const QString &path, const QByteArray &bytes, ChangeRecord &record, const QString &recordPath);
/// Lets im-config select Fcitx5, once the content of ~/.xinputrc from before the first set-up is recorded.
bool runImConfig(const Environment &env, ChangeRecord &record, QString *error = nullptr);

} // namespace Fcitx5Integration
