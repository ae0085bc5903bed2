#include "ui/settings/hotkeyspage.h"

#include "input/layoutswitcher.h"
#include "support/settingsstore.h"
#include "ui/kit/boxlayout.h"
#include "ui/kit/switch.h"
#include "ui/settings/settingschrome.h"
#include "ui/settings/settingshost.h"
#include "ui/settings/shortcutbox.h"
#include "ui/settings/tryagainbutton.h"

#include <QApplication>

using namespace Qt::StringLiterals;
using namespace SettingsChrome;
using Action = HotkeyCoordinator::Action;

namespace {

struct Hotkey
{
    Action action;
    const char *name;
    const char *switchText;
    const char *toolTip;
    void (SettingsStore::*setEnabled)(bool);
    void (SettingsStore::*setCombination)(const QString &);
};

/// From the top down.
constexpr Hotkey hotkeys[] = {
    {Action::Learn, QT_TRANSLATE_NOOP("HotkeysPage", "Learn"),
     QT_TRANSLATE_NOOP("HotkeysPage", "Learn selected text as a known word"),
     QT_TRANSLATE_NOOP("HotkeysPage", "Select text in any application and press this to add it to your learned "
                                      "dictionary, in the language Tolvane infers from its script and the active "
                                      "layout."),
     &SettingsStore::setHotkeyLearnEnabled, &SettingsStore::setHotkeyLearn},
    {Action::Convert, QT_TRANSLATE_NOOP("HotkeysPage", "Convert"),
     QT_TRANSLATE_NOOP("HotkeysPage", "Convert selected text"),
     QT_TRANSLATE_NOOP("HotkeysPage", "Select text typed on the wrong layout and press this. Tolvane copies it, and "
                                      "the corrected text goes to the clipboard, ready to paste with Ctrl+V."),
     &SettingsStore::setHotkeyConvertEnabled, &SettingsStore::setHotkeyConvert},
    {Action::Replace, QT_TRANSLATE_NOOP("HotkeysPage", "Convert and replace"),
     QT_TRANSLATE_NOOP("HotkeysPage", "Convert and replace selected text"),
     QT_TRANSLATE_NOOP("HotkeysPage", "Select text typed on the wrong layout and press this. Tolvane copies it, "
                                      "converts it and pastes the correction over the selection."),
     &SettingsStore::setHotkeyReplaceEnabled, &SettingsStore::setHotkeyReplace},
    {Action::SwitchLayout, QT_TRANSLATE_NOOP("HotkeysPage", "Switch layout"),
     QT_TRANSLATE_NOOP("HotkeysPage", "Switch layout for the current warning"),
     QT_TRANSLATE_NOOP("HotkeysPage", "While a warning is showing, press this to switch the keyboard layout and close "
                                      "the warning, as clicking it does."),
     &SettingsStore::setHotkeySwitchEnabled, &SettingsStore::setHotkeySwitch},
    {Action::NotMistake, QT_TRANSLATE_NOOP("HotkeysPage", "Not a mistake"),
     QT_TRANSLATE_NOOP("HotkeysPage", "Mark the current warning as \"Not a mistake\""),
     QT_TRANSLATE_NOOP("HotkeysPage", "While a warning is showing, press this to add the flagged word to your learned "
                                      "dictionary so it is not flagged again, as clicking \"Not a mistake\" does."),
     &SettingsStore::setHotkeyNotmistakeEnabled, &SettingsStore::setHotkeyNotmistake},
    {Action::Pause, QT_TRANSLATE_NOOP("HotkeysPage", "Pause detection"),
     QT_TRANSLATE_NOOP("HotkeysPage", "Pause / resume detection"),
     QT_TRANSLATE_NOOP("HotkeysPage", "Stops watching what you type until you press it again or resume from the tray "
                                      "menu. Nothing is captured while paused."),
     &SettingsStore::setHotkeyPauseEnabled, &SettingsStore::setHotkeyPause},
};

} // namespace

HotkeysPage::HotkeysPage(SettingsContext &context, QObject *parent)
    : SettingsPage(context, parent)
{
    QVBoxLayout *page =
        context.addPage(tr("Hotkeys"), tr("Configure every system-wide Tolvane shortcut."),
                        tr("The shortcuts for Tolvane's actions, which work in any application, and how "
                           "long Convert holds the clipboard."));
    QVBoxLayout *group = addGroup(page, tr("Global shortcuts"));
    addShortcutRows(group);
    group->addWidget(makeHint(tr("Click a shortcut box and press the keys to change it. Use Ctrl, Alt or Win plus a "
                                 "letter or F1-F12, or Shift plus F1-F12. Red borders identify an invalid, duplicate "
                                 "or unavailable shortcut. Press Ctrl+Z (with no shortcut box focused, or it records "
                                 "the keys instead) to undo the last change anywhere in Settings. Changes take effect "
                                 "after Save.")));
    addClipboardRows(group);
    page->addStretch();
    validate();

    connect(qApp, &QApplication::focusChanged, this, [this](const QWidget *, const QWidget *now) {
        setCaptureActive(std::ranges::any_of(m_rows, [now](const Row &row) { return row.box == now; }));
    });
}

void HotkeysPage::apply(SettingsStore &draft) const
{
    draft.setClipboardRestoreSeconds(m_clipboardSeconds->value());
    for (const Row &row : m_rows) {
        (draft.*row.setEnabled)(row.enabled->isChecked());
        (draft.*row.setCombination)(row.box->portableText());
    }
}

void HotkeysPage::markSaved()
{
    for (const Row &row : std::as_const(m_rows))
        row.box->markSaved();
}

void HotkeysPage::endCapture()
{
    setCaptureActive(false);
}

void HotkeysPage::hideSwitchVerdict()
{
    m_verdictRow->hide();
}

void HotkeysPage::addShortcutRows(QVBoxLayout *group)
{
    const QList<HotkeyCoordinator::Binding> bindings = HotkeyCoordinator::bindingsFromSettings(context().settings());
    for (const Hotkey &hotkey : hotkeys) {
        const auto binding = std::ranges::find(bindings, hotkey.action, &HotkeyCoordinator::Binding::action);
        const QString name = tr(hotkey.name);
        Switch *enabled = makeSwitch(tr(hotkey.switchText), binding->enabled, tr(hotkey.toolTip));
        enabled->setAccessibleName(name);
        auto *box = new ShortcutBox(binding->sequence, tr(hotkey.toolTip));
        box->setAccessibleName(tr("%1 shortcut").arg(name));
        connect(box, &ShortcutBox::keySequenceChanged, this, [this, action = hotkey.action] { noteChange(action); });
        connect(box, &ShortcutBox::editingFinished, this, &HotkeysPage::validate);
        m_rows.append(
            {hotkey.action, name, enabled, box, box->keySequence(), hotkey.setEnabled, hotkey.setCombination});

        auto *row = makeLayout<QHBoxLayout>(nullptr, {}, 12);
        row->addWidget(enabled, 1);
        row->addWidget(box);
        group->addLayout(row);
        if (hotkey.action == Action::SwitchLayout)
            addVerdictRow(group);
    }
}

void HotkeysPage::addVerdictRow(QVBoxLayout *group)
{
    auto *tryAgain = new TryAgainButton(context().settings());
    connect(tryAgain, &TryAgainButton::verdictCleared, this, &HotkeysPage::hideSwitchVerdict);
    connect(tryAgain, &TryAgainButton::verdictCleared, this, &HotkeysPage::switchVerdictCleared);

    m_verdictRow = new QWidget;
    auto *row = makeLayout<QHBoxLayout>(m_verdictRow, {}, 6);
    row->addWidget(makeHint(tr("This desktop does not allow switching layouts.")), 1);
    row->addWidget(tryAgain);
    group->addWidget(m_verdictRow);
    m_verdictRow->setVisible(LayoutSwitcher::isSwitchingOverridden());
}

void HotkeysPage::addClipboardRows(QVBoxLayout *group)
{
    constexpr SettingsKeys::Integer seconds = SettingsKeys::clipboardRestoreSeconds;
    m_clipboardSeconds = makeSlider({
        .objectName = u"clipboardSeconds"_s,
        .accessibleName = tr("Clipboard hold in seconds"),
        .minimum = seconds.minimum,
        .maximum = seconds.maximum,
        .value = context().settings().clipboardRestoreSeconds(),
        .toolTip = tr("How long Convert keeps the conversion on the clipboard before your own content comes back. "
                      "Copying anything yourself ends the wait at once."),
    });
    m_clipboardSeconds->setPageStep(5);
    QWidget *hint = makeHint(tr("Convert borrows the clipboard: after this long (between %1 and %2 seconds), whatever "
                                "you had copied before comes back. Copying anything yourself cancels that.")
                                 .arg(seconds.minimum)
                                 .arg(seconds.maximum));

    group->addSpacing(8);
    group->addWidget(makeHeading(tr("Clipboard restore")));
    QWidget *row = addLabelledRow(group, tr("Duration:"), makeSliderField(m_clipboardSeconds, tr("%1s"))).widget;
    group->addWidget(hint);

    const Switch *convert = findRow(Action::Convert).enabled;
    for (QWidget *widget : {row, hint}) {
        widget->setEnabled(convert->isChecked());
        connect(convert, &Switch::toggled, widget, &QWidget::setEnabled);
    }
}

HotkeysPage::Row &HotkeysPage::findRow(Action action)
{
    return *std::ranges::find(m_rows, action, &Row::action);
}

void HotkeysPage::setCaptureActive(bool active)
{
    if (std::exchange(m_captureActive, active) != active)
        Q_EMIT captureModeChanged(active);
}

void HotkeysPage::noteChange(Action action)
{
    Row &row = findRow(action);
    const QKeySequence previous = std::exchange(row.lastKnown, row.box->keySequence());
    if (previous != row.lastKnown) {
        const QString description =
            previous.isEmpty()
                ? tr("Cleared the %1 shortcut.").arg(row.name)
                : tr("Restored the %1 shortcut to %2.").arg(row.name, previous.toString(QKeySequence::NativeText));
        context().pushUndo(description, [this, action, previous] {
            // Known beforehand, so that going back is not itself a change to undo.
            findRow(action).lastKnown = previous;
            findRow(action).box->setKeySequence(previous);
        });
    }
    validate();
}

QSet<QString> HotkeysPage::claimedCombos() const
{
    QSet<QString> combos;
    for (const QString &combo : context().mainWindow()->claimedHotkeyCombos())
        combos.insert(QKeySequence(combo, QKeySequence::PortableText).toString(QKeySequence::PortableText));
    return combos;
}

void HotkeysPage::validate()
{
    QList<HotkeyCoordinator::Candidate> candidates;
    for (const Row &row : std::as_const(m_rows))
        candidates.append({row.action, row.box->portableText()});
    for (const ShortcutProblem &problem : HotkeyCoordinator(nullptr).validateBindings(candidates, claimedCombos()))
        mark(problem);
}

void HotkeysPage::mark(const ShortcutProblem &problem)
{
    using Kind = ShortcutProblem::Kind;
    using State = ShortcutBox::State;

    ShortcutBox *box = findRow(problem.action).box;
    const QString keys = box->keySequence().toString(QKeySequence::NativeText);
    switch (problem.kind) {
    case Kind::Ok:
        box->setState(State::Ok);
        break;
    case Kind::Invalid:
        box->setState(State::Invalid, ShortcutBox::rule());
        break;
    case Kind::Duplicate:
        box->setState(State::Duplicate,
                      QObject::tr("%1 is already used by “%2”.").arg(keys, findRow(problem.otherAction).name));
        break;
    case Kind::LayoutSwitchKeys:
        box->setState(State::Unavailable,
                      QObject::tr("%1 cannot work: this system switches keyboard layout with %2, so those two keys are "
                                  "never held together. Use a shortcut without one of them.")
                          .arg(keys, HotkeyCoordinator::modifierText(GlobalHotkeyManager::layoutSwitchModifiers())));
        break;
    case Kind::SystemReserved:
        box->setState(State::Unavailable,
                      QObject::tr("%1 cannot work: the system claims it before any application sees it.").arg(keys));
        break;
    case Kind::InUse:
        box->setState(State::Unavailable, QObject::tr("%1 is already used by another application.").arg(keys));
        break;
    }
}
