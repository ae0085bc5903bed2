#pragma once

/// Whether the desktop wants animations. Where that cannot be told, it does. GUI thread only.
namespace SystemMotion {

/// Asks the desktop at most once in ten seconds.
bool animationsEnabled();

/// Answers in the desktop's place: 0 for no, more for yes. -1 gives the word back to the desktop.
void setOverride(int value);

/// Asks now. A desktop that is slow to answer blocks the caller for up to half a second a query.
bool askTheSystem();

} // namespace SystemMotion
