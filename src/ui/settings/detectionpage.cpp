#include "ui/settings/detectionpage.h"

#include "detection/mismatchdetector.h"
#include "input/desktopplatform.h"
#include "input/layoutswitcher.h"
#include "support/settingsstore.h"
#include "ui/kit/switch.h"
#include "ui/settings/learnedwordseditor.h"
#include "ui/settings/settingschrome.h"
#include "ui/settings/settingshost.h"
#include "ui/settings/tryagainbutton.h"

using namespace Qt::StringLiterals;
using namespace SettingsChrome;

namespace {

constexpr auto customPreset = "custom"_L1;

QString autoSwitchTip()
{
    return DetectionPage::tr(
        "Off by default. Switches the keyboard layout as soon as a wrong-layout word is detected, without waiting for "
        "you to click the warning. Some apps running as administrator refuse the switch (see Troubleshooting). Tolvane "
        "stops switching in an app that has shown it will not accept a switch, so this setting never freezes the same "
        "app twice.");
}

} // namespace

DetectionPage::DetectionPage(SettingsContext &context, QObject *parent)
    : SettingsPage(context, parent)
{
    QVBoxLayout *page =
        context.addPage(tr("Detection"), tr("Tune when warnings appear and how corrections are applied."),
                        tr("How soon a warning appears, automatic layout switching, accents in "
                           "corrections, and the words each language should never warn about."));
    QFormLayout *form = addFormGroup(page, tr("Warning behavior"));
    addSensitivityRows(form);
    addSwitchingRows(form);
    addConversionRows(form);
    m_learnedWordsEditor = new LearnedWordsEditor(context, addGroup(page, tr("Learned dictionaries"), 1), this);

    // The two groups' editors start at one edge. Only the labels of fields have buddies.
    QList<QWidget *> fieldLabels;
    for (QLabel *label : page->parentWidget()->findChildren<QLabel *>()) {
        if (label->buddy())
            fieldLabels.append(label);
    }
    equalizeMinimumWidths(fieldLabels);
}

void DetectionPage::apply(SettingsStore &draft) const
{
    draft.setAutoSwitchLayout(m_autoSwitch->isChecked());
    draft.setRestoreAccents(restoreAccents());
    draft.setConvertFollowsMajority(convertFollowsMajority());
    draft.setSensitivity(sensitivityName());
    draft.setSensitivityStrongLen(strongLen());
    draft.setSensitivityMinRun(minRun());
}

bool DetectionPage::restoreAccents() const
{
    return m_restoreAccents->isChecked();
}

bool DetectionPage::convertFollowsMajority() const
{
    return m_followMajority->isChecked();
}

int DetectionPage::strongLen() const
{
    return m_strongLen->value();
}

int DetectionPage::minRun() const
{
    return m_minRun->value();
}

void DetectionPage::onSwitchVerdictCleared()
{
    m_autoSwitch->setEnabled(true);
    m_autoSwitch->setToolTip(autoSwitchTip());
    if (m_verdictRow)
        m_verdictRow->hide();
}

void DetectionPage::addSensitivityRows(QFormLayout *form)
{
    m_strongLen = makeSlider({
        .accessibleName = tr("Letters for a single-word warning"),
        .minimum = SettingsKeys::sensitivityStrongLen.minimum,
        .maximum = SettingsKeys::sensitivityStrongLen.maximum,
        .value = context().mainWindow()->mismatchStrongLen(),
        .toolTip = tr("Fewer letters warn sooner, on weaker evidence, because short words are often real words in both "
                      "languages."),
    });
    m_minRun = makeSlider({
        .accessibleName = tr("Wrong words in a row before warning"),
        .minimum = SettingsKeys::sensitivityMinRun.minimum,
        .maximum = SettingsKeys::sensitivityMinRun.maximum,
        .value = context().mainWindow()->mismatchMinRun(),
        .toolTip = tr("The other way to be sure: several wrong-layout words in a row, even if none of them is long."),
    });
    const QList<Choice> presets = {
        {tr("Aggressive: warn on the first word"), u"aggressive"_s},
        {tr("Balanced: one clear word or two in a row"), u"balanced"_s},
        {tr("Conservative: only after several words"), u"conservative"_s},
        {tr("Custom"), customPreset},
    };
    m_preset = makeCombo(presets, sensitivityName(),
                         tr("Pick a preset for how soon warnings appear, or set the sliders below yourself."));

    addFormRow(form, tr("Sensitivity:"), makeComboField(m_preset));
    addFormRow(form, tr("One word:"), makeSliderField(m_strongLen, u"%1"_s));
    addFormRow(form, tr("Or words in a row:"), makeSliderField(m_minRun, u"%1"_s));

    // Only the user's choice activates the combo box, so the two directions cannot chase each other.
    connect(m_preset, &QComboBox::activated, this, &DetectionPage::moveSlidersToPreset);
    for (QSlider *slider : {m_strongLen, m_minRun}) {
        connect(slider, &QSlider::valueChanged, this,
                [this] { m_preset->setCurrentIndex(m_preset->findData(sensitivityName())); });
    }
}

void DetectionPage::addSwitchingRows(QFormLayout *form)
{
    m_autoSwitch = makeSwitch(tr("Automatically switch layout on a wrong-layout word"),
                              context().settings().autoSwitchLayout(), autoSwitchTip());
    form->addRow(m_autoSwitch);

    if (LayoutSwitcher::isSwitchingOverridden()) {
        m_autoSwitch->setEnabled(false);
        m_autoSwitch->setToolTip(tr("Not available here: your desktop manages keyboard layouts itself and changes them "
                                    "back immediately, so Tolvane cannot switch the layout."));
        m_verdictRow = makeWarningRow(tr("Unavailable: your desktop changed the keyboard layout back after Tolvane "
                                         "switched it. Converting the text still works."));
        auto *tryAgain = new TryAgainButton(context().settings());
        m_verdictRow->layout()->addWidget(tryAgain);
        m_verdictRow->layout()->setAlignment(tryAgain, Qt::AlignTop);
        form->addRow(m_verdictRow);
        connect(tryAgain, &TryAgainButton::verdictCleared, this, &DetectionPage::onSwitchVerdictCleared);
        connect(tryAgain, &TryAgainButton::verdictCleared, this, &DetectionPage::switchVerdictCleared);
    } else if (DesktopPlatform::instance().desktopMayRevertLayout()) {
        form->addRow(makeHint(tr("Some desktops manage keyboard layouts themselves and will change them back. Tolvane "
                                 "tells you if that happens rather than reporting a switch that did not hold.")));
    }
}

void DetectionPage::addConversionRows(QFormLayout *form)
{
    m_restoreAccents = makeSwitch(
        tr("Restore Greek accents in corrections and conversions"), context().settings().restoreAccents(),
        tr("On by default. Converted words take the dictionary's spelling, so a Greek word comes back accented "
           "(\"καλημέρα\", not \"καλημερα\") in the warning's suggestion and on the Convert page. Accents you type "
           "yourself are always kept. Turn this off to leave words unaccented."));
    m_followMajority = makeSwitch(
        tr("When converting, let the rest of the selection decide the leftovers"),
        context().settings().convertFollowsMajority(),
        tr("Off by default, and used only by Convert and Replace, never by the live warning. Some words are real words "
           "in the layout they were typed on, so only the language around them shows they were a mistake. With this "
           "on, such a word is converted when the rest of the selection agrees and the result is a real word. A word "
           "that means nothing in that language is always left as typed."));
    form->addRow(m_restoreAccents);
    form->addRow(m_followMajority);
}

QString DetectionPage::sensitivityName() const
{
    return MismatchDetector::sensitivityName(strongLen(), minRun());
}

void DetectionPage::moveSlidersToPreset()
{
    const QString preset = chosenValue(m_preset);
    if (preset == customPreset)
        return;
    const MismatchDetector::Thresholds thresholds = MismatchDetector::thresholdsForSensitivity(preset);
    m_strongLen->setValue(thresholds.strongLen);
    m_minRun->setValue(thresholds.minRun);
}
