#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <optional>

namespace Fcitx5Integration {

/// The name of the record's file in the data folder.
inline constexpr QLatin1StringView changeRecordFileName{"fcitx5-integration.json"};

/// Every change that the set-up made in the user's account, so that the removal can undo exactly those.
///
/// Stored as fcitx5-integration.json in the data folder. A path is entered at most once in each list.
struct ChangeRecord
{
    QStringList files = {}; ///< Created or written whole; removal deletes them.
    QStringList dirs = {};  ///< Created; removal removes them when empty.
    QJsonObject previous =
        {}; ///< Path to the Base64 of a file's content before a tool rewrote it; removal writes it back.
    QString gnomeSources = {}; ///< GNOME's input sources before the hand-over, as gsettings printed them.
    QString cinnamonSources = {};
    QStringList blocks = {};      ///< Start files that received the marked block.
    QStringList triggerKeys = {}; ///< Keys added to Fcitx5's trigger keys.

    // A note of KDE's settings, taken the first time the program looks at a KDE Wayland session and kept up to date
    // since. It is no change of the set-up's: alone, it leaves nothing to remove.

    /// KDE's layout keys of kxkbrc from before Fcitx5 ran under KWin, which rewrites them to its own; removal puts
    /// them back. A key that kxkbrc did not hold is null, and removal takes it out again; a key that a record from
    /// before does not name at all (Use, in older ones) is left as it is.
    QJsonObject kdeLayouts = {};
    /// Whether there was no kxkbrc at all when KDE's layouts were noted: removal deletes the one that Fcitx5 wrote,
    /// once nothing is left in it.
    bool kxkbrcMissing = false;
    /// The layouts that KWin reported using, as keyboard input methods, when kxkbrc named none and KWin took the
    /// system's; empty when it named some, or KWin did not answer.
    QStringList kdeSystemLayouts = {};
    /// kxkbrc's bytes at that note; removal writes them back where what it gives back reads the same, so that the
    /// lines that Fcitx5 rewrote in its own way keep their bytes too.
    QByteArray kxkbrc = {};
    /// Whether kwinrc has named Fcitx5 as KWin's input method since KDE's settings were noted: from then on, kxkbrc in
    /// the form in which Fcitx5 writes it is Fcitx5's doing, not the user's choice.
    bool kwinNamedFcitx5 = false;
    /// What kwinrc named as KWin's input method at the first note, empty for none; unset before that note, and in a
    /// record whose note is from before this was noted.
    std::optional<QString> kwinInputMethod = std::nullopt;

    /// Whether it holds a change of the set-up's, which the removal has to undo.
    bool holdsChanges() const;
    /// Whether KDE's settings have been noted.
    bool notesKdeSettings() const;

    bool operator==(const ChangeRecord &) const = default;
};

/// Never fails: a missing, unreadable or damaged record reads as an empty one.
ChangeRecord readChangeRecord(const QString &path);

/// Whether a file stands at the path that does not read as a record: unreadable, not JSON, not an object.
bool isDamagedChangeRecord(const QString &path);

/// Replaces the record in one step. A damaged record in the way is first moved aside as a backup, and is never
/// overwritten: when it cannot be moved, nothing is written.
bool writeChangeRecord(const QString &path, const ChangeRecord &record);

/// Deletes the record, or moves a damaged one aside. True when no record is left at the path.
bool removeChangeRecord(const QString &path);

} // namespace Fcitx5Integration
