#pragma once

#include "support/settingskeys.h"

#include <QJsonArray>
#include <QJsonObject>

/// The user's settings: one JSON object, kept in config.json.
///
/// A plain value, so a copy serves as a draft that saves to the same file. Getters never fail: what is absent or of
/// the wrong type reads as the default, and numbers are clamped to their range both ways. No setter saves.
class SettingsStore
{
public:
    enum class LoadResult {
        Missing, ///< There is no file yet.
        Loaded,
        SetAside, ///< The file was unusable and is now at setAsidePath().
        ReadOnly, ///< The file could be neither used nor moved aside, so save() refuses to write over it.
    };

    /// Replaces the whole state. Whatever the result, the store is usable afterwards.
    LoadResult load(const QString &path);
    /// On failure the file is as it was, and \a error holds a plain English text.
    bool save(QString *error = nullptr) const;

    QString path() const { return m_path; }
    QString setAsidePath() const { return m_setAsidePath; }
    bool readOnly() const { return m_readOnly; }
    QJsonObject json() const { return m_json; }

    /// Adds the defaults that every file should show, and drops what is obsolete.
    static void applyDefaults(QJsonObject &json);

    /// Reads one text from the file, before a store exists. Never writes, moves or creates anything.
    static QString peekString(const QString &path, const QString &key, const QString &fallback);
    static QString peekTheme(const QString &path);
    static QString peekEulaAcceptedVersion(const QString &path);

    QString theme() const { return read(SettingsKeys::theme); }
    void setTheme(const QString &text) { write(SettingsKeys::theme, text); }

    bool soundsAllowed() const { return read(SettingsKeys::soundsAllowed); }
    void setSoundsAllowed(bool on) { write(SettingsKeys::soundsAllowed, on); }
    bool soundEnabled() const { return read(SettingsKeys::soundEnabled); }
    void setSoundEnabled(bool on) { write(SettingsKeys::soundEnabled, on); }
    bool useSystemSound() const { return read(SettingsKeys::useSystemSound); }
    void setUseSystemSound(bool on) { write(SettingsKeys::useSystemSound, on); }
    QString soundName() const { return read(SettingsKeys::soundName); }
    void setSoundName(const QString &text) { write(SettingsKeys::soundName, text); }
    double soundVolume() const { return read(SettingsKeys::soundVolume); }
    void setSoundVolume(double volume) { write(SettingsKeys::soundVolume, volume); }
    bool successSoundEnabled() const { return read(SettingsKeys::successSoundEnabled); }
    void setSuccessSoundEnabled(bool on) { write(SettingsKeys::successSoundEnabled, on); }
    QString successSoundName() const { return read(SettingsKeys::successSoundName); }
    void setSuccessSoundName(const QString &text) { write(SettingsKeys::successSoundName, text); }
    double successSoundVolume() const { return read(SettingsKeys::successSoundVolume); }
    void setSuccessSoundVolume(double volume) { write(SettingsKeys::successSoundVolume, volume); }

    bool popupEnabled() const { return read(SettingsKeys::popupEnabled); }
    void setPopupEnabled(bool on) { write(SettingsKeys::popupEnabled, on); }
    QString toastScreen() const { return read(SettingsKeys::toastScreen); }
    void setToastScreen(const QString &text) { write(SettingsKeys::toastScreen, text); }
    QString toastPosition() const { return read(SettingsKeys::toastPosition); }
    void setToastPosition(const QString &text) { write(SettingsKeys::toastPosition, text); }
    int toastSeconds() const { return read(SettingsKeys::toastSeconds); }
    void setToastSeconds(int value) { write(SettingsKeys::toastSeconds, value); }
    int warningRepeatSeconds() const { return read(SettingsKeys::warningRepeatSeconds); }
    void setWarningRepeatSeconds(int value) { write(SettingsKeys::warningRepeatSeconds, value); }

    bool autoSwitchLayout() const { return read(SettingsKeys::autoSwitchLayout); }
    void setAutoSwitchLayout(bool on) { write(SettingsKeys::autoSwitchLayout, on); }
    QString sensitivity() const { return read(SettingsKeys::sensitivity); }
    void setSensitivity(const QString &text) { write(SettingsKeys::sensitivity, text); }
    int sensitivityStrongLen(int fallback) const { return read(SettingsKeys::sensitivityStrongLen, fallback); }
    void setSensitivityStrongLen(int value) { write(SettingsKeys::sensitivityStrongLen, value); }
    int sensitivityMinRun(int fallback) const { return read(SettingsKeys::sensitivityMinRun, fallback); }
    void setSensitivityMinRun(int value) { write(SettingsKeys::sensitivityMinRun, value); }
    bool restoreAccents() const { return read(SettingsKeys::restoreAccents); }
    void setRestoreAccents(bool on) { write(SettingsKeys::restoreAccents, on); }
    bool convertFollowsMajority() const { return read(SettingsKeys::convertFollowsMajority); }
    void setConvertFollowsMajority(bool on) { write(SettingsKeys::convertFollowsMajority, on); }
    int clipboardRestoreSeconds() const { return read(SettingsKeys::clipboardRestoreSeconds); }
    void setClipboardRestoreSeconds(int value) { write(SettingsKeys::clipboardRestoreSeconds, value); }

    /// Objects with the members "exe", "display" and "enabled".
    QJsonArray excludedApps() const;
    void setExcludedApps(const QJsonArray &entries);
    /// Also true for this program and the desktop. Of several entries for one name, the first decides.
    bool isAppExcluded(const QString &exe) const;

    bool hotkeyLearnEnabled() const { return read(SettingsKeys::hotkeyLearnEnabled); }
    void setHotkeyLearnEnabled(bool on) { write(SettingsKeys::hotkeyLearnEnabled, on); }
    bool hotkeyConvertEnabled() const { return read(SettingsKeys::hotkeyConvertEnabled); }
    void setHotkeyConvertEnabled(bool on) { write(SettingsKeys::hotkeyConvertEnabled, on); }
    bool hotkeyReplaceEnabled() const { return read(SettingsKeys::hotkeyReplaceEnabled); }
    void setHotkeyReplaceEnabled(bool on) { write(SettingsKeys::hotkeyReplaceEnabled, on); }
    bool hotkeySwitchEnabled() const { return read(SettingsKeys::hotkeySwitchEnabled); }
    void setHotkeySwitchEnabled(bool on) { write(SettingsKeys::hotkeySwitchEnabled, on); }
    bool hotkeyNotmistakeEnabled() const { return read(SettingsKeys::hotkeyNotmistakeEnabled); }
    void setHotkeyNotmistakeEnabled(bool on) { write(SettingsKeys::hotkeyNotmistakeEnabled, on); }
    bool hotkeyPauseEnabled() const { return read(SettingsKeys::hotkeyPauseEnabled); }
    void setHotkeyPauseEnabled(bool on) { write(SettingsKeys::hotkeyPauseEnabled, on); }
    QString hotkeyLearn() const { return read(SettingsKeys::hotkeyLearn); }
    void setHotkeyLearn(const QString &text) { write(SettingsKeys::hotkeyLearn, text); }
    QString hotkeyConvert() const { return read(SettingsKeys::hotkeyConvert); }
    void setHotkeyConvert(const QString &text) { write(SettingsKeys::hotkeyConvert, text); }
    QString hotkeyReplace() const { return read(SettingsKeys::hotkeyReplace); }
    void setHotkeyReplace(const QString &text) { write(SettingsKeys::hotkeyReplace, text); }
    QString hotkeySwitch() const { return read(SettingsKeys::hotkeySwitch); }
    void setHotkeySwitch(const QString &text) { write(SettingsKeys::hotkeySwitch, text); }
    QString hotkeyNotmistake() const { return read(SettingsKeys::hotkeyNotmistake); }
    void setHotkeyNotmistake(const QString &text) { write(SettingsKeys::hotkeyNotmistake, text); }
    QString hotkeyPause() const { return read(SettingsKeys::hotkeyPause); }
    void setHotkeyPause(const QString &text) { write(SettingsKeys::hotkeyPause, text); }

    QString lastLearnedLanguage() const { return read(SettingsKeys::lastLearnedLanguage); }
    void setLastLearnedLanguage(const QString &text) { write(SettingsKeys::lastLearnedLanguage, text); }
    int lastSettingsPage() const { return read(SettingsKeys::lastSettingsPage); }
    void setLastSettingsPage(int value) { write(SettingsKeys::lastSettingsPage, value); }
    QString eulaAcceptedVersion() const { return read(SettingsKeys::eulaAcceptedVersion); }
    QString eulaAcceptedAt() const { return read(SettingsKeys::eulaAcceptedAt); }
    void setEulaAccepted(const QString &version, const QString &acceptedAt);
    QString layoutSwitchingOverriddenIn() const { return read(SettingsKeys::layoutSwitchingOverriddenIn); }
    void setLayoutSwitchingOverriddenIn(const QString &text) { write(SettingsKeys::layoutSwitchingOverriddenIn, text); }
    bool fcitx5SetupOffered() const { return read(SettingsKeys::fcitx5SetupOffered); }
    void setFcitx5SetupOffered(bool on) { write(SettingsKeys::fcitx5SetupOffered, on); }
    bool fcitx5SetupDeclined() const { return read(SettingsKeys::fcitx5SetupDeclined); }
    void setFcitx5SetupDeclined(bool on) { write(SettingsKeys::fcitx5SetupDeclined, on); }
    bool logDebug() const { return read(SettingsKeys::logDebug); }

private:
    bool read(const SettingsKeys::Flag &key) const;
    QString read(const SettingsKeys::Text &key) const;
    QString read(const SettingsKeys::Choice &key) const;
    int read(const SettingsKeys::Integer &key) const;
    int read(const SettingsKeys::Threshold &key, int fallback) const;
    double read(const SettingsKeys::Volume &key) const;

    void write(const SettingsKeys::Flag &key, bool on);
    void write(const SettingsKeys::Text &key, const QString &text);
    void write(const SettingsKeys::Integer &key, int value);
    void write(const SettingsKeys::Threshold &key, int value);
    void write(const SettingsKeys::Volume &key, double volume);

    QString m_path;
    QJsonObject m_json;
    QString m_setAsidePath;
    bool m_readOnly = false;
};
