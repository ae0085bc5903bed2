#pragma once

#include "detection/mismatchdetector.h"
#include "support/settingsstore.h"
#include "testing/files.h"
#include "ui/settings/settingsdialog.h"
#include "ui/settings/settingshost.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

/// The part of the running program that the settings window talks to: it saves as the program does, and takes what it
/// is told in place of the rest.
class TestHost : public SettingsHost
{
public:
    explicit TestHost(SettingsStore &live)
        : m_live(live)
    {
    }

    QSet<QString> claimed;

    bool applySettings(SettingsStore &draft, QString *error) override
    {
        if (!draft.save(error))
            return false;
        m_live = draft;
        return true;
    }
    int mismatchStrongLen() const override
    {
        return m_live.sensitivityStrongLen(MismatchDetector::thresholdsForSensitivity(m_live.sensitivity()).strongLen);
    }
    int mismatchMinRun() const override
    {
        return m_live.sensitivityMinRun(MismatchDetector::thresholdsForSensitivity(m_live.sensitivity()).minRun);
    }
    QSet<QString> claimedHotkeyCombos() const override { return claimed; }

    void applyTheme() override {}
    void previewTheme(const QString & /*name*/) override {}
    void endThemePreview(bool /*reapply*/) override {}
    void clearThemePreview() override {}
    bool systemSoundAvailable() const override { return false; }
    QList<SoundChoice> errorSoundChoices() const override { return {}; }
    QList<SoundChoice> successSoundChoices() const override { return {}; }
    void setErrorSound(const QString & /*id*/, double /*volume*/) override {}
    void setSuccessSound(const QString & /*id*/, double /*volume*/) override {}
    void testErrorSound(bool /*useSystemSound*/, const QString & /*id*/, double /*volume*/) override {}
    void testSuccessSound(bool /*useSystemSound*/, const QString & /*id*/, double /*volume*/) override {}
    void openManual() override {}
    void openThirdPartyLicenses() const override {}

private:
    SettingsStore &m_live;
};

/// Files in the present home, a store and a detector read from them, and the window open on them.
struct SettingsWindow
{
    static QString dataFile(const QString &name) { return qEnvironmentVariable("XDG_DATA_HOME") + '/' + name; }

    explicit SettingsWindow(const QJsonObject &settings = {}, const QJsonObject &learnedWords = {})
    {
        writeFile(dataFile("config.json"), QJsonDocument(settings).toJson());
        store.load(dataFile("config.json"));
        writeFile(dataFile("learned_words.json"), QJsonDocument(learnedWords).toJson());
        detector.emplace(dataFile("learned_words.json"));
        dialog = new SettingsDialog(&store, &*detector, &host, {}, {});
    }
    ~SettingsWindow() { delete dialog; }
    Q_DISABLE_COPY_MOVE(SettingsWindow)

    template<typename Widget = QWidget>
    /// By its object name, accessible name or text.
    Widget *find(const QString &name) const
    {
        for (Widget *widget : dialog->findChildren<Widget *>()) {
            if (widget->objectName() == name || widget->accessibleName() == name || widget->property("text") == name)
                return widget;
        }
        qFatal("The window has no %s", qPrintable(name));
    }

    SettingsStore store;
    TestHost host{store};
    std::optional<MismatchDetector> detector;
    QPointer<SettingsDialog> dialog;
};
