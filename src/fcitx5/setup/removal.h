#pragma once

#include "fcitx5/setup/environment.h"

#include <QString>

namespace Fcitx5Integration {

/// What kwinrc names as KWin's input method once a removal is over, for the words that tell the user.
enum class KWinInputMethodLeft {
    NotFcitx5, ///< Not Fcitx5 when the removal began, or no kwinrc at all: nothing to tell.
    SetToNone, ///< Set back to none, as it was when KDE's settings were first noted; KWin was told, and ends Fcitx5.
    Fcitx5,    ///< Still Fcitx5: chosen before the set-up, or kept by a lock.
};

/// Undoes everything that the change record names, and what the set-up always puts in place, touching only paths
/// inside the home, configuration and data folders. Deletes the record when every step succeeded; a damaged record
/// is set aside as a backup instead.
///
/// False with a one-line reason (the last failure) otherwise; the record then stays, so that the next removal works
/// from the same list. What is already gone is no error.
///
/// Fcitx5 writes kxkbrc while KWin runs it: where kwinrc goes back to none in a Wayland session, KDE's layouts are
/// given back only once KWin has ended Fcitx5 (or a few seconds have passed), and Fcitx5 is asked to reload its
/// settings only while it still runs after that.
bool removeIntegration(const Environment &env, QString *error = nullptr, KWinInputMethodLeft *kwinLeft = nullptr);

} // namespace Fcitx5Integration
