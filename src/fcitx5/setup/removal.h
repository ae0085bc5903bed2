#pragma once

#include "fcitx5/setup/environment.h"

#include <QString>

namespace Fcitx5Integration {

/// Undoes everything that the change record names, and what the set-up always puts in place, touching only paths
/// inside the home, configuration and data folders. Deletes the record when every step succeeded; a damaged record
/// is set aside as a backup instead.
///
/// False with a one-line reason (the last failure) otherwise; the record then stays, so that the next removal works
/// from the same list. What is already gone is no error.
bool removeIntegration(const Environment &env, QString *error = nullptr);

} // namespace Fcitx5Integration
