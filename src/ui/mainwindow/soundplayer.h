#pragma once

#include "ui/settings/settingshost.h"

#include <QMediaDevices>

#include <memory>

/// The warning sound and the confirmation sound. A sound that cannot be played is logged and holds nothing up.
class SoundPlayer
{
public:
    /// Loads the stored choices. The store must outlive it.
    explicit SoundPlayer(const SettingsStore &settings);
    ~SoundPlayer();

    /// The first of each is the default.
    static QList<SoundChoice> errorSoundChoices();
    static QList<SoundChoice> successSoundChoices();

    /// These two heed the master switch of all sounds. Only the second also heeds its own.
    void playErrorSound();
    void playSuccessSound();

    /// Without storing anything. An unknown id stands for the default.
    void setErrorSound(const QString &id, double volume);
    void setSuccessSound(const QString &id, double volume);

    /// The same, and plays it whatever the settings say.
    void testErrorSound(const QString &id, double volume);
    void testSuccessSound(const QString &id, double volume);

private:
    class Sound;

    void logAudioOutput();

    const SettingsStore &m_settings;
    const std::unique_ptr<Sound> m_errorSound;
    const std::unique_ptr<Sound> m_successSound;
    QMediaDevices m_audioDevices;
    QByteArray m_audioOutputId; ///< As last logged.
};
