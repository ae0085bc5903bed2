#pragma once

#include <QString>

/// The XDG autostart entry that starts the program at sign-in.
namespace Autostart {

bool launchedByAutostart();

QString entryPath();
/// The entry's command for this copy of the program. Empty if its path holds a line break.
QString execValue();

/// Whether the desktop has switched the entry off in place.
bool entryDisabled();
bool isEnabled();
/// Writes or removes the entry. On failure it is as it was.
bool setEnabled(bool on);
/// Points an enabled entry at this copy of the program. False only if that was needed and failed.
bool repairIfOutdated();

} // namespace Autostart
