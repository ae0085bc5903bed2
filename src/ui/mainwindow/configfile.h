#pragma once

#include "support/settingsstore.h"

#include <QCoreApplication>

/// The live settings with their file, config.json in the data folder. Every failure is logged.
class ConfigFile
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    /// For the user.
    struct Problem
    {
        QString title;
        QString message;
    };

    /// Loads the file and writes it back with all the defaults, unless that would destroy it.
    ConfigFile();

    static QString configPath();

    SettingsStore &settings() { return m_settings; }
    const SettingsStore &settings() const { return m_settings; }
    /// There was no file.
    bool isFirstRun() const { return m_isFirstRun; }
    /// Of loading, the gravest last.
    const QList<Problem> &problems() const { return m_problems; }

    /// \a error may be null.
    bool saveConfig(QString *error = nullptr) const;
    /// Saves the draft and, only if that worked, adopts it.
    bool applySettings(const SettingsStore &draft, QString *error);

private:
    void loadConfig();
    void placeCardsAtPanel();

    SettingsStore m_settings;
    bool m_isFirstRun = false;
    QList<Problem> m_problems;
};
