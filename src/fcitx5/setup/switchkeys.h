#pragma once

#include "fcitx5/setup/environment.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The desktop's layout switch keys, given to Fcitx5 as trigger keys so that the same keys switch layouts there.
namespace Fcitx5Integration {

/// A desktop's layout switch keys in Fcitx5's terms. Empty keys: none that this knows.
struct SwitchKeys
{
    QString label;    ///< As the user knows them, such as "Alt+Shift".
    QStringList keys; ///< Fcitx5 key strings, in table order.

    bool operator==(const SwitchKeys &) const = default;
};

/// The desktop's xkb options as it stores them.
QStringList desktopSwitchOptions(const Environment &env);
/// The keys of the first known switch option in the desktop's order; empty when none is known.
SwitchKeys switchKeysFor(const QStringList &xkbOptions);

/// Whether every key is already one of Fcitx5's trigger keys.
bool hasSwitchKeys(const Environment &env, const SwitchKeys &keys);
/// Adds the keys that Fcitx5 lacks, recorded before Fcitx5's configuration changes, and makes Fcitx5 reload.
bool addSwitchKeys(const Environment &env, const SwitchKeys &keys, QString *error = nullptr);

/// The trigger keys that a configuration lists; Fcitx5's defaults when it has no trigger-key section.
QStringList triggerKeysIn(const QByteArray &config);
/// The configuration with every trigger-key section replaced by one that lists the keys; all else stays in place.
QByteArray withTriggerKeys(const QByteArray &config, const QStringList &keys);
/// Replaces Fcitx5's configuration file in one step.
bool writeFcitx5Config(const Environment &env, const QByteArray &bytes);

} // namespace Fcitx5Integration
