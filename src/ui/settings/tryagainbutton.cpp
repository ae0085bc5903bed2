#include "ui/settings/tryagainbutton.h"

#include "input/layoutswitcher.h"
#include "support/settingsstore.h"

TryAgainButton::TryAgainButton(SettingsStore &liveSettings)
    : QPushButton(tr("Try again"))
{
    setAutoDefault(false);
    setToolTip(tr("Forgets that switching failed and lets Tolvane try again the next time a warning offers a switch."));
    connect(this, &QPushButton::clicked, this, [this, &liveSettings] {
        // Should this save fail, the next one that works takes the change along.
        liveSettings.setLayoutSwitchingOverriddenIn({});
        liveSettings.save();
        qInfo("Layout switching: the desktop's verdict was cleared (Try again).");
        LayoutSwitcher::clearSwitchingOverridden();
        Q_EMIT verdictCleared();
    });
}
