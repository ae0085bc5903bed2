#pragma once

#include "hotkeys/globalhotkeymanager.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

class SettingsStore;
struct ShortcutProblem;

/// Turns the hotkey settings into registered hotkeys, and says what stands in the way of those that cannot be.
///
/// Key sequences are in QKeySequence's portable text. Of two actions with the same keys, the first keeps them:
/// Pause, Learn, Convert, Replace, SwitchLayout, NotMistake.
class HotkeyCoordinator
{
public:
    enum class Action { Learn, Convert, SwitchLayout, NotMistake, Replace, Pause };

    struct Binding
    {
        Action action;
        QString sequence;
        bool enabled;
    };

    struct Candidate
    {
        Action action;
        QString sequence;
    };

    struct Options
    {
        bool paused = false;      ///< Only Pause is registered.
        bool captureMode = false; ///< Nothing is, so that the keys reach the box that records them.
    };

    /// For the user: an action goes by its label, followed by its keys where those are the trouble.
    struct Problems
    {
        QStringList reserved;
        QStringList unavailable;
        QStringList invalid;
        QStringList duplicates;
        QStringList duplicateOf; ///< For each of the duplicates, the action that had the keys first.
    };

    struct ApplyResult : Problems
    {
        QStringList claimed;
        QSet<QString> claimedCombos;
    };

    struct NoticeInput : Problems
    {
        bool welcome = false;
        QString layoutSwitchKeys;
    };

    enum class NoticeKind { None, Welcome, WelcomeWithProblems, ShortcutProblem };

    struct Notice
    {
        NoticeKind kind = NoticeKind::None;
        QString title;
        QString message;
    };

    using Probe = std::function<HotkeyAvailability(uint modifierFlags, uint virtualKey)>;
    using Register = std::function<bool(int id, uint modifierFlags, uint virtualKey)>;

    struct Hooks
    {
        Probe probe;
        Register registerHotkey;
        std::function<void()> unregisterAll;
    };

    /// Without a manager it can only validate. The manager must outlive it.
    explicit HotkeyCoordinator(GlobalHotkeyManager *manager);

    /// Releases every hotkey, then registers the enabled ones. A failure does not hold up the others.
    ApplyResult apply(Options options, const QList<Binding> &bindings) const;
    /// One verdict for each candidate. \a heldCombos are in use, but by this program.
    QList<ShortcutProblem> validateBindings(const QList<Candidate> &candidates, const QSet<QString> &heldCombos) const;

    /// Takes over those of the functions that are not empty.
    void setHooks(const Hooks &hooks);
    /// These two reach the coordinators made from then on. An empty function restores the ordinary one.
    static void setDefaultProbe(const Probe &probe);
    static void setRegisterOverride(const Register &registerHotkey);

    static QList<Binding> bindingsFromSettings(const SettingsStore &settings);
    /// False unless the first combination is a letter, digit or function key with modifiers that keep it from typing.
    static bool parseSequence(const QString &sequence, uint *modifierFlags, uint *virtualKey);
    static QString modifierText(uint modifierFlags);
    static QString actionLabel(Action action);
    /// For the id of GlobalHotkeyManager::hotkeyPressed(). \a action may be null.
    static bool actionForHotkeyId(int id, Action *action);

    static Notice composeNotice(const NoticeInput &input);
    /// Names two at most, and counts the rest.
    static QString joinLabels(const QStringList &labels);

private:
    void claimBinding(const Binding &binding, ApplyResult &result, QHash<QString, QString> &labelByCombo) const;
    ShortcutProblem validate(const Candidate &candidate, const QList<Candidate> &candidates,
                             const QSet<QString> &heldCombos) const;

    Hooks m_hooks;
};

/// The verdict on one proposed hotkey.
struct ShortcutProblem
{
    enum class Kind { Ok, Invalid, Duplicate, LayoutSwitchKeys, SystemReserved, InUse };

    HotkeyCoordinator::Action action;
    Kind kind;
    HotkeyCoordinator::Action otherAction = {}; ///< For a Duplicate.
};
