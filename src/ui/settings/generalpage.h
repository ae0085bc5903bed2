#pragma once

#include "ui/settings/settingspage.h"

class QComboBox;
class Switch;

/// Starting at sign-in, and the theme. A theme shows as soon as it is chosen.
class GeneralPage : public SettingsPage
{
    Q_OBJECT

public:
    GeneralPage(SettingsContext &context, QObject *parent);

    void apply(SettingsStore &draft) const override;

    /// Not among the settings: the autostart entry is its only record.
    bool autostartChecked() const;
    void setAutostartChecked(bool checked);

private:
    Switch *m_autostart;
    QComboBox *m_theme;
};
