#pragma once

#include <QPushButton>

class SettingsStore;

/// Forgets that the desktop took a layout switch back: at once, whether the window is then saved or not.
class TryAgainButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TryAgainButton(SettingsStore &liveSettings);

Q_SIGNALS:
    void verdictCleared();
};
