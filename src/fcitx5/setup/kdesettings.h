#pragma once

#include "fcitx5/setup/changerecord.h"
#include "fcitx5/setup/environment.h"

#include <QByteArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// KDE's settings that the set-up reads and may have to give back: the keyboard layouts in kxkbrc, and the input method
// that KWin starts, in kwinrc.
//
// The files are read and changed by the rules of KDE's own reader, since what KDE makes of a file is what the user
// gets:
// - "#" begins a comment; "[Group]" opens a group, "[Group][Sub]" a subgroup, which is another group;
// - a key's flags ("LayoutList[$e]") leave it the same key, a locale ("LayoutList[de]") makes it another one;
// - of two lines of a key, the last wins, unless a lock covers the earlier one;
// - "[$i]" locks: after a key, that key alone; after a group's header, that group; alone on a line, the whole file.
//   A locked key keeps its first value against later lines, and KDE refuses to write it.
// - "[$d]" after a key deletes it: it reads as absent until a later line sets it again.
//
// Values are taken as they stand; no key that the set-up reads holds escapes or variables. A line that the set-up does
// not change keeps its bytes, also those that are not UTF-8.
namespace Fcitx5Integration {

/// kxkbrc's group of KDE's layouts, and the keys of it that the set-up reads.
inline constexpr QLatin1StringView kdeLayoutGroup{"Layout"};
inline constexpr QLatin1StringView kdeLayoutListKey{"LayoutList"};
inline constexpr QLatin1StringView kdeVariantListKey{"VariantList"};
inline constexpr QLatin1StringView kdeDisplayNamesKey{"DisplayNames"};
inline constexpr QLatin1StringView kdeLayoutsInUseKey{"Use"};
inline constexpr QLatin1StringView kdeLayoutOptionsKey{"Options"};
/// kwinrc's group and key of the input method that KWin starts.
inline constexpr QLatin1StringView kwinInputMethodGroup{"Wayland"};
inline constexpr QLatin1StringView kwinInputMethodKey{"InputMethod"};

/// The value of the key in the group as KDE reads it, trimmed; empty when the file lacks it or cannot be read.
QString iniValue(const QString &path, const QString &group, const QString &key);
/// The same, but unset when the file lacks the key, or cannot be read.
std::optional<QString> iniEntry(const QString &path, const QString &group, const QString &key);
/// Whether KDE would refuse to change the key, as a lock covers it: the key's own, its group's or the whole file's.
bool isLockedIniKey(const QString &path, const QString &group, const QString &key);

/// The bytes with the keys of the group set to these values, as KDE reads them then. The first line of each key is
/// rewritten in place, keeping its flags, and its later lines, which would win over it, are taken out; a missing key is
/// added at the end of the group, and a missing group at the end of the file. Every other line stays as it was.
///
/// For keys that no lock covers: a locked line is rewritten like any other.
QByteArray withIniValues(const QByteArray &bytes, const QString &group,
                         const QList<std::pair<QString, QString>> &values);
/// The bytes without the key in the group, as KDE writes a key that goes back to its default: every line of the key is
/// taken out, and so is a part of the group that is left without keys, with its header and the blank lines that went
/// with it.
QByteArray withoutIniKey(const QByteArray &bytes, const QString &group, const QString &key);

QString kxkbrcPath(const Environment &env);
QString kwinrcPath(const Environment &env);
/// What kwinrc names as the input method that KWin starts, a desktop file; empty for none.
QString kwinInputMethod(const Environment &env);
/// Whether kwinrc names Fcitx5 as KWin's input method, which KWin then starts.
bool kwinStartsFcitx5(const Environment &env);
/// Whether an input method as kwinrc names it is Fcitx5.
bool isFcitx5InputMethod(const QString &desktopFile);
/// The name of an input method as kwinrc names it, from its desktop file; the file's own name when that gives none.
QString inputMethodName(const Environment &env, const QString &desktopFile);
/// Tells a running KWin that kwinrc names another input method, as System Settings does: KWin then starts that one at
/// once, and stops the one before. False when the notice could not be sent.
bool tellKWinOfItsInputMethod(const Environment &env);
/// Whether kxkbrc holds KDE's layouts in the form in which Fcitx5 writes them under KWin: one layout, whichever it
/// is, with no short name, in use.
bool holdsFcitx5sKdeLayout(const Environment &env);
/// Whether kxkbrc is Fcitx5's doing, not the user's choice: it holds Fcitx5's form, and KWin names Fcitx5 now or has
/// named it since the record noted KDE's settings. A record that noted KDE's layouts before it noted KWin's choices
/// counts as one where KWin may have named Fcitx5. The record's note, the layouts that the set-up offers and the
/// removal all go by this.
bool isFcitx5sKxkbrc(const Environment &env, const ChangeRecord &record);

/// The keys of KDE's layouts that the record keeps, as kxkbrc holds them: layouts, their variants, their short names
/// and whether they are in use. Fcitx5 under KWin writes all four.
extern const QStringList kdeLayoutKeys;

/// The keyboard input methods of kxkbrc's LayoutList and VariantList, in their order.
QStringList kdeLayoutNames(const QString &layoutList, const QString &variantList);
/// The keyboard input methods of layout keys as kdeLayoutValues gives them.
QStringList kdeLayoutNames(const QJsonObject &layoutValues);
/// KDE's layout keys as kxkbrc holds them now, null for those it lacks.
QJsonObject kdeLayoutValues(const Environment &env);

/// The layouts that the record noted of KDE's: kxkbrc's, or where it named none, the system's that KWin reported.
QStringList notedKdeLayoutNames(const ChangeRecord &record);

/// Gives KDE back the layout keys that the record noted, while kxkbrc is Fcitx5's (isFcitx5sKxkbrc): the keys it
/// held get their values again, those it lacked go, so that KWin takes the system's layouts again where it did
/// before. A kxkbrc that did not exist goes when nothing else is left in it. Whatever else the user changed in
/// KDE's keyboard settings stays, and so do layouts that the user chose since, and a file that is gone, which Fcitx5
/// never does. False with a reason that names the layouts when a lock or a failed write keeps them.
bool giveKdeLayoutsBack(const Environment &env, const ChangeRecord &record, QString *error);

} // namespace Fcitx5Integration
