#pragma once

#include "detection/mismatchdetector.h"
#include "support/settingsstore.h"
#include "testing/files.h"
#include "testing/testdesktop.h"
#include "ui/settings/settingsdialog.h"
#include "ui/settings/settingshost.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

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

    /// \a previousExe and \a previousDisplay: the application that had the focus before the window opened.
    explicit SettingsWindow(const QJsonObject &settings = {}, const QJsonObject &learnedWords = {},
                            const QString &previousExe = {}, const QString &previousDisplay = {})
    {
        writeFile(dataFile("config.json"), QJsonDocument(settings).toJson());
        store.load(dataFile("config.json"));
        writeFile(dataFile("learned_words.json"), QJsonDocument(learnedWords).toJson());
        detector.emplace(dataFile("learned_words.json"));
        dialog = new SettingsDialog(&store, &*detector, &host, previousExe, previousDisplay);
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

/// The page that holds the widget.
inline QWidget *pageOf(QWidget *widget)
{
    while (widget->objectName() != "settingsPage")
        widget = widget->parentWidget();
    return widget;
}

/// What the status line says, in full.
inline QString status(const SettingsWindow &window)
{
    const auto *line = window.find<QLabel>("settingsStatus");
    return line->toolTip().isEmpty() ? line->text() : line->toolTip();
}

/// Presses the keys, or clicks the button, in the next box that asks, once it is in front and on the screen as Qt drew
/// it, and notes its question. The box must be gone by the deadline.
inline void answer(const QString &keysOrButton, QString *question)
{
    question->clear();
    const auto inFront = [] {
        QWidget *box = QApplication::activeModalWidget();
        return box && desktop().focusedWindow() == box->winId()
               && desktop().screenshot().copy(box->geometry())
                      == box->grab().toImage().convertToFormat(QImage::Format_RGB888);
    };
    whenTrue("a box asks, has the focus and shows", inFront, [keysOrButton, question] {
        const QPointer<QWidget> box = QApplication::activeModalWidget();
        for (const QLabel *label : box->findChildren<QLabel *>()) {
            if (label->objectName() == "messageDialogText")
                *question = label->text();
        }
        whenTrue(QString("%1 has closed the box").arg(keysOrButton), [box] { return !box || !box->isVisible(); });
        for (const QPushButton *button : box->findChildren<QPushButton *>()) {
            if (button->text() == keysOrButton)
                return desktop().click(button->mapToGlobal(button->rect().center()));
        }
        for (const QString &key : keysOrButton.split(' '))
            desktop().keyboard().tap(key);
    });
}
