#pragma once

#include "ui/settings/settingschrome.h"
#include "ui/settings/settingspage.h"

/// The sounds and the pop-ups. A sound is loaded as soon as it is chosen, so that it can be tried before it is saved.
class SoundsPage : public SettingsPage
{
    Q_OBJECT

public:
    SoundsPage(SettingsContext &context, QObject *parent);

    void apply(SettingsStore &draft) const override;

private:
    struct SoundSpec;

    /// The editors of the warning sound, or of the confirmation sound.
    struct Sound
    {
        Switch *enabled = nullptr;
        QComboBox *name = nullptr;
        QSlider *volume = nullptr;
        QList<QLayout *> fields;

        QString id() const;
        double level() const;
    };

    void addSoundRows(QVBoxLayout *group);
    Sound addSound(QVBoxLayout *group, const SoundSpec &spec);
    void addPopupRows(QVBoxLayout *group);
    QWidget *addPopupRow(QVBoxLayout *group, const QString &text, QHBoxLayout *field);
    void updateAvailability();

    Switch *m_soundsAllowed = nullptr;
    Switch *m_useSystemSound = nullptr;
    Sound m_warning;
    Sound m_confirmation;

    Switch *m_popupEnabled = nullptr;
    QSlider *m_toastSeconds = nullptr;
    QSlider *m_repeatSeconds = nullptr;
    QComboBox *m_toastScreen = nullptr;
    QComboBox *m_toastPosition = nullptr;
    QList<QWidget *> m_rowsNeedingPopups;
    QWidget *m_silenceWarning = nullptr;

    QList<QWidget *> m_rowLabels;
};
