#include "hotkeys/hotkeycoordinator.h"

#include "input/hotkeyencoding.h"
#include "support/settingsstore.h"

#include <QDebug>
#include <QKeySequence>

using namespace Qt::StringLiterals;
using Action = HotkeyCoordinator::Action;

namespace {

struct ActionRow
{
    Action action;
    const char *settingsKey;
    QLatin1StringView label;
    QString (SettingsStore::*sequence)() const;
    bool (SettingsStore::*enabled)() const;
};

/// In the order of registration.
constexpr ActionRow actionRows[] = {
    {Action::Pause, "hotkey_pause", "Pause detection"_L1, &SettingsStore::hotkeyPause,
     &SettingsStore::hotkeyPauseEnabled},
    {Action::Learn, "hotkey_learn", "Learn selected text"_L1, &SettingsStore::hotkeyLearn,
     &SettingsStore::hotkeyLearnEnabled},
    {Action::Convert, "hotkey_convert", "Convert selected text"_L1, &SettingsStore::hotkeyConvert,
     &SettingsStore::hotkeyConvertEnabled},
    {Action::Replace, "hotkey_replace", "Convert and replace selected text"_L1, &SettingsStore::hotkeyReplace,
     &SettingsStore::hotkeyReplaceEnabled},
    {Action::SwitchLayout, "hotkey_switch", "Switch layout"_L1, &SettingsStore::hotkeySwitch,
     &SettingsStore::hotkeySwitchEnabled},
    {Action::NotMistake, "hotkey_notmistake", "Not a mistake"_L1, &SettingsStore::hotkeyNotmistake,
     &SettingsStore::hotkeyNotmistakeEnabled},
};

struct ModifierRow
{
    uint flag;
    Qt::KeyboardModifier modifier;
    QLatin1StringView name;
};

constexpr ModifierRow modifierRows[] = {
    {HotkeyFlag::ctrl, Qt::ControlModifier, "Ctrl"_L1},
    {HotkeyFlag::alt, Qt::AltModifier, "Alt"_L1},
    {HotkeyFlag::shift, Qt::ShiftModifier, "Shift"_L1},
    {HotkeyFlag::win, Qt::MetaModifier, "Win"_L1},
};

HotkeyCoordinator::Probe defaultProbe;
HotkeyCoordinator::Register registerOverride;

const ActionRow *rowOf(Action action)
{
    const auto *row = std::ranges::find(actionRows, action, &ActionRow::action);
    return row != std::end(actionRows) ? row : nullptr;
}

int hotkeyIdOf(Action action)
{
    return int(action) + 1;
}

} // namespace

HotkeyCoordinator::HotkeyCoordinator(GlobalHotkeyManager *manager)
{
    m_hooks.probe = GlobalHotkeyManager::probeX11;
    if (manager) {
        m_hooks.registerHotkey = std::bind_front(&GlobalHotkeyManager::registerHotkey, manager);
        m_hooks.unregisterAll = std::bind_front(&GlobalHotkeyManager::unregisterAll, manager);
    }
    setHooks({defaultProbe, registerOverride, {}});
}

HotkeyCoordinator::ApplyResult HotkeyCoordinator::apply(Options options, const QList<Binding> &bindings) const
{
    if (m_hooks.unregisterAll)
        m_hooks.unregisterAll();
    if (options.captureMode || !m_hooks.registerHotkey)
        return {};

    ApplyResult result;
    QHash<QString, QString> labelByCombo;
    for (const ActionRow &row : actionRows) {
        const auto binding = std::ranges::find(bindings, row.action, &Binding::action);
        if (binding != bindings.end() && binding->enabled && (row.action == Action::Pause || !options.paused))
            claimBinding(*binding, result, labelByCombo);
    }
    return result;
}

QList<ShortcutProblem> HotkeyCoordinator::validateBindings(const QList<Candidate> &candidates,
                                                           const QSet<QString> &heldCombos) const
{
    QList<ShortcutProblem> problems;
    for (const Candidate &candidate : candidates)
        problems.append(validate(candidate, candidates, heldCombos));
    return problems;
}

void HotkeyCoordinator::setHooks(const Hooks &hooks)
{
    if (hooks.probe)
        m_hooks.probe = hooks.probe;
    if (hooks.registerHotkey)
        m_hooks.registerHotkey = hooks.registerHotkey;
    if (hooks.unregisterAll)
        m_hooks.unregisterAll = hooks.unregisterAll;
}

void HotkeyCoordinator::setDefaultProbe(const Probe &probe)
{
    defaultProbe = probe;
}

void HotkeyCoordinator::setRegisterOverride(const Register &registerHotkey)
{
    registerOverride = registerHotkey;
}

QList<HotkeyCoordinator::Binding> HotkeyCoordinator::bindingsFromSettings(const SettingsStore &settings)
{
    QList<Binding> bindings;
    for (const ActionRow &row : actionRows)
        bindings.append({row.action, (settings.*row.sequence)(), (settings.*row.enabled)()});
    return bindings;
}

bool HotkeyCoordinator::parseSequence(const QString &sequence, uint *modifierFlags, uint *virtualKey)
{
    const QKeySequence keys(sequence, QKeySequence::PortableText);
    if (keys.isEmpty())
        return false;

    uint flags = 0;
    for (const ModifierRow &row : modifierRows) {
        if (keys[0].keyboardModifiers().testFlag(row.modifier))
            flags |= row.flag;
    }
    const Qt::Key key = keys[0].key();
    const bool isFunctionKey = key >= Qt::Key_F1 && key <= Qt::Key_F24;
    const bool isLetterOrDigit = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    // With Shift alone, a letter or digit is ordinary typing.
    if (!(isFunctionKey && flags != 0) && !(isLetterOrDigit && (flags & ~HotkeyFlag::shift) != 0))
        return false;

    *modifierFlags = flags | HotkeyFlag::noRepeat;
    *virtualKey = isFunctionKey ? functionVirtualKey(key - Qt::Key_F1 + 1) : uint(key);
    return true;
}

QString HotkeyCoordinator::modifierText(uint modifierFlags)
{
    QStringList names;
    for (const ModifierRow &row : modifierRows) {
        if (modifierFlags & row.flag)
            names.append(row.name);
    }
    return names.join(u'+');
}

QString HotkeyCoordinator::actionLabel(Action action)
{
    const ActionRow *row = rowOf(action);
    return row ? QString(row->label) : QString();
}

bool HotkeyCoordinator::actionForHotkeyId(int id, Action *action)
{
    for (const ActionRow &row : actionRows) {
        if (hotkeyIdOf(row.action) != id)
            continue;
        if (action)
            *action = row.action;
        return true;
    }
    return false;
}

void HotkeyCoordinator::claimBinding(const Binding &binding, ApplyResult &result,
                                     QHash<QString, QString> &labelByCombo) const
{
    const ActionRow &row = *rowOf(binding.action);
    uint flags = 0;
    uint virtualKey = 0;
    if (!parseSequence(binding.sequence, &flags, &virtualKey)) {
        qWarning() << "Ignoring invalid" << row.settingsKey
                   << "hotkey combo (need a modifier plus a letter, digit or F-key).";
        result.invalid.append(row.label);
        return;
    }

    const QKeySequence keys(binding.sequence, QKeySequence::PortableText);
    const QString entry = u"%1 (%2)"_s.arg(row.label, keys.toString(QKeySequence::NativeText));
    const QString combo = keys.toString(QKeySequence::PortableText);
    if (labelByCombo.contains(combo)) {
        qWarning() << "The" << row.settingsKey << "hotkey is set to the same"
                   << "combination as another Tolvane shortcut; not claimed.";
        result.duplicates.append(entry);
        result.duplicateOf.append(labelByCombo.value(combo));
        return;
    }
    labelByCombo.insert(combo, row.label);

    const HotkeyAvailability availability = m_hooks.probe(flags, virtualKey);
    if (availability == HotkeyAvailability::LayoutSwitchKeys || availability == HotkeyAvailability::SystemReserved) {
        qWarning() << "The" << row.settingsKey << "hotkey cannot be delivered on"
                   << "this system; the combination is reserved.";
        result.reserved.append(entry);
    } else if (!m_hooks.registerHotkey(hotkeyIdOf(row.action), flags, virtualKey)) {
        qWarning() << "Could not register the" << row.settingsKey << "hotkey - the combination may already be in use.";
        result.unavailable.append(entry);
    } else {
        result.claimed.append(row.label);
        result.claimedCombos.insert(combo);
    }
}

ShortcutProblem HotkeyCoordinator::validate(const Candidate &candidate, const QList<Candidate> &candidates,
                                            const QSet<QString> &heldCombos) const
{
    using Kind = ShortcutProblem::Kind;

    uint flags = 0;
    uint virtualKey = 0;
    if (!parseSequence(candidate.sequence, &flags, &virtualKey))
        return {candidate.action, Kind::Invalid};

    for (const Candidate &other : candidates) {
        if (other.action != candidate.action && other.sequence.compare(candidate.sequence, Qt::CaseInsensitive) == 0)
            return {candidate.action, Kind::Duplicate, other.action};
    }

    switch (m_hooks.probe(flags, virtualKey)) {
    case HotkeyAvailability::LayoutSwitchKeys:
        return {candidate.action, Kind::LayoutSwitchKeys};
    case HotkeyAvailability::SystemReserved:
        return {candidate.action, Kind::SystemReserved};
    case HotkeyAvailability::InUse:
        return {candidate.action, heldCombos.contains(candidate.sequence) ? Kind::Ok : Kind::InUse};
    case HotkeyAvailability::Available:
        break;
    }
    return {candidate.action, Kind::Ok};
}
