#pragma once

#include <QString>

#include <limits>

/// The keys of config.json with their types, defaults and ranges. Only SettingsStore needs them.
namespace SettingsKeys {

using namespace Qt::StringLiterals;

struct Flag
{
    QLatin1StringView name;
    bool fallback;
};

struct Text
{
    QLatin1StringView name;
    QLatin1StringView fallback;
};

/// A text that reads as its fallback unless it is exactly the one alternative.
struct Choice : Text
{
    QLatin1StringView alternative;
};

struct Integer
{
    QLatin1StringView name;
    int fallback;
    int minimum;
    int maximum;
};

/// An integer whose fallback only the caller knows.
struct Threshold
{
    QLatin1StringView name;
    int minimum;
    int maximum;
};

/// A number from 0 to 1.
struct Volume
{
    QLatin1StringView name;
    double fallback;
};

inline constexpr Text theme{"theme"_L1, "system"_L1};

inline constexpr Flag soundsAllowed{"sounds_allowed"_L1, true};
inline constexpr Flag soundEnabled{"sound_enabled"_L1, true};
inline constexpr Flag useSystemSound{"use_system_sound"_L1, false};
inline constexpr Text soundName{"sound_name"_L1, "typewriter"_L1};
inline constexpr Volume soundVolume{"sound_volume"_L1, 0.35};
inline constexpr Flag successSoundEnabled{"success_sound_enabled"_L1, true};
inline constexpr Text successSoundName{"success_sound_name"_L1, "confirmation_chime"_L1};
inline constexpr Volume successSoundVolume{"success_sound_volume"_L1, 0.35};

inline constexpr Flag popupEnabled{"popup_enabled"_L1, true};
inline constexpr Choice toastScreen{{"toast_screen"_L1, "typing"_L1}, "primary"_L1};
inline constexpr Choice toastPosition{{"toast_position"_L1, "bottom"_L1}, "top"_L1};
inline constexpr Integer toastSeconds{"toast_seconds"_L1, 5, 1, 20};
inline constexpr Integer warningRepeatSeconds{"warning_repeat_seconds"_L1, 5, 1, 15};

inline constexpr Flag autoSwitchLayout{"auto_switch_layout"_L1, false};
inline constexpr Text sensitivity{"sensitivity"_L1, "balanced"_L1};
inline constexpr Threshold sensitivityStrongLen{"sensitivity_strong_len"_L1, 2, 6};
inline constexpr Threshold sensitivityMinRun{"sensitivity_min_run"_L1, 1, 4};
inline constexpr Flag restoreAccents{"restore_accents"_L1, true};
inline constexpr Flag convertFollowsMajority{"convert_follows_majority"_L1, false};
inline constexpr Integer clipboardRestoreSeconds{"clipboard_restore_seconds"_L1, 10, 5, 30};
inline constexpr auto excludedApps = "excluded_apps"_L1;

inline constexpr Flag hotkeyLearnEnabled{"hotkey_learn_enabled"_L1, false};
inline constexpr Flag hotkeyConvertEnabled{"hotkey_convert_enabled"_L1, true};
inline constexpr Flag hotkeyReplaceEnabled{"hotkey_replace_enabled"_L1, true};
inline constexpr Flag hotkeySwitchEnabled{"hotkey_switch_enabled"_L1, false};
inline constexpr Flag hotkeyNotmistakeEnabled{"hotkey_notmistake_enabled"_L1, true};
inline constexpr Flag hotkeyPauseEnabled{"hotkey_pause_enabled"_L1, true};
inline constexpr Text hotkeyLearn{"hotkey_learn"_L1, "Ctrl+Alt+Shift+L"_L1};
inline constexpr Text hotkeyConvert{"hotkey_convert"_L1, "Ctrl+Alt+Shift+C"_L1};
inline constexpr Text hotkeyReplace{"hotkey_replace"_L1, "Ctrl+Alt+Shift+R"_L1};
inline constexpr Text hotkeySwitch{"hotkey_switch"_L1, "Ctrl+Alt+Shift+K"_L1};
inline constexpr Text hotkeyNotmistake{"hotkey_notmistake"_L1, "Ctrl+Alt+Shift+N"_L1};
inline constexpr Text hotkeyPause{"hotkey_pause"_L1, "Ctrl+Alt+Shift+P"_L1};

inline constexpr Text lastLearnedLanguage{"last_learned_language"_L1, ""_L1};
inline constexpr Integer lastSettingsPage{"last_settings_page"_L1, 0, 0, std::numeric_limits<int>::max()};
inline constexpr Text eulaAcceptedVersion{"eula_accepted_version"_L1, ""_L1};
inline constexpr Text eulaAcceptedAt{"eula_accepted_at"_L1, ""_L1};
inline constexpr Text layoutSwitchingOverriddenIn{"layout_switching_overridden_in"_L1, ""_L1};
inline constexpr Flag fcitx5SetupOffered{"fcitx5_setup_offered"_L1, false};
inline constexpr Flag fcitx5SetupDeclined{"fcitx5_setup_declined"_L1, false};
inline constexpr Flag logDebug{"log_debug"_L1, false};

/// Written by earlier versions, and removed when a file is loaded.
inline constexpr auto layoutSwitchingOverriddenBySystem = "layout_switching_overridden_by_system"_L1;

} // namespace SettingsKeys
