#pragma once

#include <QList>
#include <QSet>
#include <QString>

class SettingsStore;

/// One sound that the user can choose.
struct SoundChoice
{
    QString id;    ///< What the settings store.
    QString label; ///< Translated.
    QString resource;
};

/// What the Status page shows, ready for display.
struct StatusSnapshot
{
    QString language;
    int confidencePercent = 0;
    QString layout;
    QString statusLine;
    QString hookState;
    QString lastHookEvent;
    QString hookReinstalls;
    QString layoutMaps;
};

/// What the settings window needs of the running program. The host outlives the window.
class SettingsHost
{
public:
    virtual ~SettingsHost() = default;

    /// Saves `draft` and, only if that worked, makes it the live settings. `error` may be null.
    virtual bool applySettings(SettingsStore &draft, QString *error) = 0;

    /// The thresholds in force: the stored ones, or else those of the stored preset.
    virtual int mismatchStrongLen() const = 0;
    virtual int mismatchMinRun() const = 0;

    /// The key combinations that the program's own hotkeys hold.
    virtual QSet<QString> claimedHotkeyCombos() const = 0;

    /// Applies the theme being previewed, or else the stored one.
    virtual void applyTheme() = 0;
    /// Shows a theme in every window without storing it.
    virtual void previewTheme(const QString &name) = 0;
    /// Ends a preview. With `reapply` the stored theme comes back at once, if another was being shown.
    virtual void endThemePreview(bool reapply) = 0;
    /// Forgets a preview and changes nothing on screen.
    virtual void clearThemePreview() = 0;

    /// Whether the desktop has a notification sound of its own for programs to play.
    virtual bool systemSoundAvailable() const = 0;
    virtual QList<SoundChoice> errorSoundChoices() const = 0;
    virtual QList<SoundChoice> successSoundChoices() const = 0;
    /// Loads the sound that is played from now on, without storing the choice. Volumes run from 0 to 1.
    virtual void setErrorSound(const QString &id, double volume) = 0;
    virtual void setSuccessSound(const QString &id, double volume) = 0;
    /// Loads the sound and plays it, whatever the stored switches say.
    virtual void testErrorSound(bool useSystemSound, const QString &id, double volume) = 0;
    virtual void testSuccessSound(bool useSystemSound, const QString &id, double volume) = 0;

    /// Both tell the user themselves when there is nothing to open.
    virtual void openManual() = 0;
    virtual void openThirdPartyLicenses() const = 0;
};
