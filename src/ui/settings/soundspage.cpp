#include "ui/settings/soundspage.h"

#include "support/settingsstore.h"
#include "ui/kit/switch.h"
#include "ui/settings/settingshost.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;
using namespace SettingsChrome;

namespace {

constexpr int fullVolumePercent = 100;

QList<Choice> asChoices(const QList<SoundChoice> &sounds)
{
    QList<Choice> choices;
    for (const SoundChoice &sound : sounds)
        choices.append({sound.label, sound.id});
    return choices;
}

QWidget *makeSeparator()
{
    auto *line = new QFrame;
    line->setObjectName("settingsSeparator"_L1);
    line->setFrameStyle(int(QFrame::HLine) | QFrame::Sunken);
    return line;
}

} // namespace

struct SoundsPage::SoundSpec
{
    QString heading;
    QString switchText;
    QString switchTip;
    bool enabled;

    QString comboName;
    QList<SoundChoice> choices;
    QString id;

    QString sliderName;
    QString sliderAccessibleName;
    QString sliderTip;
    double volume;

    void (SettingsHost::*load)(const QString &, double);
    void (SettingsHost::*test)(bool, const QString &, double);
};

QString SoundsPage::Sound::id() const
{
    return chosenValue(name);
}

double SoundsPage::Sound::level() const
{
    return double(volume->value()) / fullVolumePercent;
}

SoundsPage::SoundsPage(SettingsContext &context, QObject *parent)
    : SettingsPage(context, parent)
{
    QVBoxLayout *page =
        context.addPage(tr("Sounds & pop-ups"), tr("Control warning sounds, confirmations and toast placement."),
                        tr("The sounds for warnings and confirmations, and how long and where the pop-ups appear."));
    addSoundRows(addGroup(page, tr("Sound")));
    addPopupRows(addGroup(page, tr("Pop-ups")));
    page->addStretch();
    equalizeMinimumWidths(m_rowLabels);

    for (Switch *option : {m_soundsAllowed, m_warning.enabled, m_confirmation.enabled, m_popupEnabled})
        connect(option, &Switch::toggled, this, &SoundsPage::updateAvailability);
    updateAvailability();
}

void SoundsPage::apply(SettingsStore &draft) const
{
    draft.setSoundsAllowed(m_soundsAllowed->isChecked());
    draft.setUseSystemSound(m_useSystemSound->isChecked());
    draft.setSoundEnabled(m_warning.enabled->isChecked());
    draft.setSoundName(m_warning.id());
    draft.setSoundVolume(m_warning.level());
    draft.setSuccessSoundEnabled(m_confirmation.enabled->isChecked());
    draft.setSuccessSoundName(m_confirmation.id());
    draft.setSuccessSoundVolume(m_confirmation.level());
    draft.setPopupEnabled(m_popupEnabled->isChecked());
    draft.setToastSeconds(m_toastSeconds->value());
    draft.setWarningRepeatSeconds(m_repeatSeconds->value());
    draft.setToastScreen(chosenValue(m_toastScreen));
    draft.setToastPosition(chosenValue(m_toastPosition));
}

void SoundsPage::addSoundRows(QVBoxLayout *group)
{
    const SettingsStore &settings = context().settings();
    const SettingsHost *host = context().mainWindow();

    m_soundsAllowed =
        makeSwitch(tr("Play sounds"), settings.soundsAllowed(),
                   tr("Turn this off to silence every sound: warnings, confirmations and the click of a "
                      "message in this window. The choices below are kept for when you turn it back on."));
    m_soundsAllowed->setObjectName("soundsAllowed"_L1);
    group->addWidget(m_soundsAllowed);

    m_useSystemSound = makeSwitch(tr("Use the system sound for warnings and confirmations"), settings.useSystemSound(),
                                  tr("Not available on Linux, which has no desktop-wide notification sound for an "
                                     "application to play. Tolvane uses its own sounds below instead."));
    m_useSystemSound->setEnabled(host->systemSoundAvailable());
    group->addWidget(m_useSystemSound);
    group->addWidget(makeWarningRow(tr("This option is currently unavailable on Linux, so Tolvane's own sounds below "
                                       "are used whatever it says. It is kept visible because the same settings file "
                                       "is read on Windows, where it works.")));

    const SoundSpec warning = {
        .heading = tr("Warning sounds"),
        .switchText = tr("Enable warning sounds"),
        .switchTip = tr("Plays a sound with each wrong-layout warning. The pop-up has its own setting, below."),
        .enabled = settings.soundEnabled(),
        .comboName = u"warningSoundName"_s,
        .choices = host->errorSoundChoices(),
        .id = settings.soundName(),
        .sliderName = u"warningVolume"_s,
        .sliderAccessibleName = tr("Warning volume"),
        .sliderTip = tr("How loud the warning sound is. Test plays it at this volume, so you can set it by ear."),
        .volume = settings.soundVolume(),
        .load = &SettingsHost::setErrorSound,
        .test = &SettingsHost::testErrorSound,
    };
    const SoundSpec confirmation = {
        .heading = tr("Confirmation sounds"),
        .switchText = tr("Enable confirmation sounds"),
        .switchTip = tr("A short sound when Convert, Learn or Not a mistake has worked."),
        .enabled = settings.successSoundEnabled(),
        .comboName = u"confirmationSoundName"_s,
        .choices = host->successSoundChoices(),
        .id = settings.successSoundName(),
        .sliderName = u"confirmationVolume"_s,
        .sliderAccessibleName = tr("Confirmation volume"),
        .sliderTip =
            tr("How loud the confirmation sound is. It has its own slider, so it can stay quieter than the warning."),
        .volume = settings.successSoundVolume(),
        .load = &SettingsHost::setSuccessSound,
        .test = &SettingsHost::testSuccessSound,
    };
    m_warning = addSound(group, warning);
    group->addWidget(makeSeparator());
    m_confirmation = addSound(group, confirmation);
}

SoundsPage::Sound SoundsPage::addSound(QVBoxLayout *group, const SoundSpec &spec)
{
    Sound sound;
    sound.enabled = makeSwitch(spec.switchText, spec.enabled, spec.switchTip);
    sound.name = makeCombo(asChoices(spec.choices), spec.id,
                           tr("The sound you pick is loaded at once, so Test can play it straight away."));
    sound.name->setObjectName(spec.comboName);
    sound.volume = makeSlider({spec.sliderName, spec.sliderAccessibleName, 0, fullVolumePercent,
                               qRound(spec.volume * fullVolumePercent), spec.sliderTip});
    QPushButton *testButton = makeButton(tr("Test sound"), tr("Plays the selected sound without saving it."));
    QHBoxLayout *nameField = makeComboField(sound.name);
    QHBoxLayout *volumeField = makeSliderField(sound.volume, u"%1%"_s, testButton);
    sound.fields = {nameField, volumeField};

    auto *form = new QFormLayout;
    styleForm(form);
    form->setContentsMargins(0, 2, 0, 0);
    group->addWidget(makeHeading(spec.heading));
    group->addWidget(sound.enabled);
    group->addLayout(form);
    m_rowLabels.append(addFormRow(form, tr("Sound:"), nameField));
    m_rowLabels.append(addFormRow(form, tr("Volume:"), volumeField));

    SettingsHost *host = context().mainWindow();
    const auto load = [host, sound, load = spec.load] { (host->*load)(sound.id(), sound.level()); };
    connect(sound.name, &QComboBox::currentIndexChanged, this, load);
    connect(sound.volume, &QSlider::valueChanged, this, load);
    connect(testButton, &QPushButton::clicked, this, [this, host, sound, test = spec.test] {
        (host->*test)(m_useSystemSound->isChecked(), sound.id(), sound.level());
    });
    return sound;
}

void SoundsPage::addPopupRows(QVBoxLayout *group)
{
    const SettingsStore &settings = context().settings();
    m_popupEnabled = makeSwitch(tr("Show in-app pop-up warnings"), settings.popupEnabled(),
                                tr("The pop-up shows the correction and lets you apply it. Without it you hear a "
                                   "warning but cannot act on it."));
    m_toastSeconds = makeSlider({
        .objectName = u"toastSeconds"_s,
        .accessibleName = tr("Pop-up duration in seconds"),
        .minimum = SettingsKeys::toastSeconds.minimum,
        .maximum = SettingsKeys::toastSeconds.maximum,
        .value = settings.toastSeconds(),
        .toolTip = tr("How long the pop-up waits for your click before it closes."),
    });
    m_repeatSeconds = makeSlider({
        .objectName = u"warningRepeatSeconds"_s,
        .accessibleName = tr("Seconds before the same warning can appear again"),
        .minimum = SettingsKeys::warningRepeatSeconds.minimum,
        .maximum = SettingsKeys::warningRepeatSeconds.maximum,
        .value = settings.warningRepeatSeconds(),
        .toolTip = tr("After a warning, the same mistake is not warned about again for this long, so finishing the "
                      "sentence you were typing does not bring up another one."),
    });
    m_toastScreen = makeCombo(
        {{tr("The screen I'm typing on"), u"typing"_s}, {tr("The main screen (with the clock)"), u"primary"_s}},
        settings.toastScreen(),
        tr("The screen you are typing on is the one with the focused window, which is where you are looking when a "
           "warning arrives."));
    m_toastScreen->setObjectName("toastScreen"_L1);
    m_toastPosition = makeCombo({{tr("Bottom of the screen"), u"bottom"_s}, {tr("Top of the screen"), u"top"_s}},
                                settings.toastPosition(),
                                tr("Pop-ups always appear on the right, where they are read from. This chooses the top "
                                   "or the bottom, so they can stay clear of a panel on that edge."));
    m_toastPosition->setObjectName("toastPosition"_L1);
    m_silenceWarning = makeWarningRow(tr("With both the warning sound and the pop-up turned off, nothing announces a "
                                         "wrong-layout word. The tray icon's tooltip still names it, but only while "
                                         "you hover over the icon."));

    group->addWidget(m_popupEnabled);
    QWidget *durationRow = addPopupRow(group, tr("Duration:"), makeSliderField(m_toastSeconds, tr("%1s")));
    addPopupRow(group, tr("Repeat after:"), makeSliderField(m_repeatSeconds, tr("%1s")));
    QWidget *screenRow = addPopupRow(group, tr("Screen:"), makeComboField(m_toastScreen));
    QWidget *positionRow = addPopupRow(group, tr("Position:"), makeComboField(m_toastPosition));
    group->addWidget(m_silenceWarning);

    screenRow->setVisible(QGuiApplication::screens().size() > 1);
    m_rowsNeedingPopups = {durationRow, screenRow, positionRow};
}

QWidget *SoundsPage::addPopupRow(QVBoxLayout *group, const QString &text, QHBoxLayout *field)
{
    const LabelledRow row = addLabelledRow(group, text, field);
    m_rowLabels.append(row.label);
    return row.widget;
}

void SoundsPage::updateAvailability()
{
    const bool allowed = m_soundsAllowed->isChecked();
    for (const Sound *sound : {&m_warning, &m_confirmation}) {
        sound->enabled->setEnabled(allowed);
        for (const QLayout *field : sound->fields)
            setFieldEnabled(field, allowed && sound->enabled->isChecked());
    }

    const bool popups = m_popupEnabled->isChecked();
    for (QWidget *row : std::as_const(m_rowsNeedingPopups))
        row->setEnabled(popups);
    m_silenceWarning->setVisible(!popups && !m_warning.enabled->isChecked());
}
