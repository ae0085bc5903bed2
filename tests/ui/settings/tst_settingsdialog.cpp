#include "detection/mismatchdetector.h"
#include "testing/environment.h"
#include "testing/files.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"
#include "ui/kit/theme.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/settings/settingsdialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

namespace {

QString dataFile(const QString &name)
{
    return qEnvironmentVariable("XDG_DATA_HOME") + "/zemto/Tolvane/" + name;
}

void writeSettings(const QJsonObject &settings)
{
    writeFile(dataFile("config.json"), QJsonDocument(settings).toJson());
}

QJsonObject readSettings()
{
    return QJsonDocument::fromJson(readFile(dataFile("config.json"))).object();
}

/// Puts a folder where the file is, so that the next write of it fails.
void blockFile(const QString &name)
{
    QVERIFY(QFile::remove(dataFile(name)));
    QVERIFY(QDir().mkpath(dataFile(name)));
}

/// The main window, with a record of the warning sounds that the settings window loads into it.
class Host : public MainWindow
{
public:
    void setErrorSound(const QString &id, double volume) override
    {
        loadedSounds.append(id);
        MainWindow::setErrorSound(id, volume);
    }

    QStringList loadedSounds;
};

/// Answers every message box that opens meanwhile with the button of that text, and keeps the boxes' texts. A box
/// without that button fails the test and is closed, so that a box that was not to come ends the test rather than
/// waits for good.
class Answerer
{
public:
    explicit Answerer(const QString &button = {})
        : m_button(button)
    {
        m_timer.callOnTimeout([this] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || m_seen.contains(box))
                return;
            m_seen.append(box);
            QStringList texts;
            for (const QLabel *label : box->findChildren<QLabel *>())
                texts.append(label->text());
            asked.append(texts.join('|'));
            const QList<QAbstractButton *> choices = box->findChildren<QAbstractButton *>();
            const auto choice = std::ranges::find(choices, m_button, &QAbstractButton::text);
            if (choice != choices.end())
                QTimer::singleShot(0, *choice, &QAbstractButton::click);
            else
                failAndClose(box);
        });
        m_timer.start(20);
    }

    QStringList asked;

private:
    void failAndClose(QWidget *box) const
    {
        const QString missing = m_button.isEmpty() ? "No box was to ask" : "The box has no " + m_button;
        QTest::qFail(qPrintable(missing + ": " + asked.last()), __FILE__, __LINE__);
        QTimer::singleShot(0, box, &QWidget::close);
    }

    QString m_button;
    QTimer m_timer;
    QList<QPointer<QWidget>> m_seen;
};

SettingsDialog *openSettings(MainWindow &window)
{
    window.showSettings();
    SettingsDialog *dialog = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<SettingsDialog *>(widget))
            dialog = found;
    }
    waitUntil("the settings window is in front",
              [&] { return dialog->isActiveWindow() && desktop().focusedWindow() == dialog->winId(); });
    return dialog;
}

template<typename Widget>
Widget *child(const QWidget *dialog, const QString &objectName)
{
    auto *widget = dialog->findChild<Widget *>(objectName);
    if (!widget)
        qFatal("The settings window has no %s", qPrintable(objectName));
    return widget;
}

QAbstractButton *button(const QWidget *dialog, const QString &text)
{
    for (QAbstractButton *found : dialog->findChildren<QAbstractButton *>()) {
        if (found->text() == text)
            return found;
    }
    qFatal("The settings window has no button %s", qPrintable(text));
}

QComboBox *themeCombo(const QWidget *dialog)
{
    for (QComboBox *combo : dialog->findChildren<QComboBox *>()) {
        if (combo->findData("light") >= 0)
            return combo;
    }
    qFatal("The settings window has no theme");
}

void choose(QComboBox *combo, const QString &value)
{
    combo->setCurrentIndex(combo->findData(value));
}

/// As a user of the mouse does.
void clickSwitchOfRow(QListWidget *list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, {rect.left() + 20, rect.center().y()});
}

const QJsonObject storedSettings = {
    {"theme", "dark"},
    {"sounds_allowed", true},
    {"sound_enabled", true},
    {"sound_name", "chime"},
    {"sound_volume", 0.5},
    {"success_sound_enabled", true},
    {"success_sound_volume", 0.5},
    {"popup_enabled", true},
    {"toast_seconds", 8},
    {"warning_repeat_seconds", 5},
    {"toast_screen", "primary"},
    {"toast_position", "bottom"},
    {"excluded_apps", QJsonArray{QJsonObject{{"exe", "code"}, {"display", "Editor"}, {"enabled", true}}}},
};

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_home.emplace();
        writeSettings(storedSettings);
    }

    void sizeFollowsTheScreen_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("size");
        QTest::newRow("large") << QSize(1920, 1080) << QSize(960, 760);
        QTest::newRow("laptop") << QSize(1280, 800) << QSize(960, 752);
        QTest::newRow("netbook") << QSize(1024, 600) << QSize(960, 552);
        QTest::newRow("just room") << QSize(429, 349) << QSize(381, 301);
        QTest::newRow("no room") << QSize(428, 348) << QSize(380, 300);
        QTest::newRow("tiny") << QSize(300, 200) << QSize(300, 200);
    }

    void sizeFollowsTheScreen()
    {
        QFETCH(QSize, available);
        QTEST(SettingsDialog::fixedSizeFor(available), "size");
    }

    void closesWithoutAskingWhenNothingChanged_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("Close") << "Close";
        QTest::newRow("title bar") << "title bar";
    }

    void closesWithoutAskingWhenNothingChanged()
    {
        QFETCH(QString, how);
        Host window;
        const QByteArray file = readFile(dataFile("config.json"));
        const QSignalSpy saves(&window, &MainWindow::excludedAppsChanged);
        QPointer<SettingsDialog> dialog = openSettings(window);
        const Answerer answerer;
        // Looking around changes nothing.
        desktop().keyboard().tap("Next");
        QTRY_COMPARE(child<QListWidget>(dialog, "settingsNavigation")->currentRow(), 1);
        QTRY_COMPARE(child<QAbstractButton>(dialog, "settingsCancelButton")->text(), "Close");
        QVERIFY(!child<QAbstractButton>(dialog, "settingsSaveButton")->isEnabled());

        if (how == "Escape")
            desktop().keyboard().tap("Escape");
        else if (how == "Close")
            child<QAbstractButton>(dialog, "settingsCancelButton")->click();
        else
            desktop().requestClose(dialog->winId());
        QTRY_VERIFY(!dialog);
        QCOMPARE(answerer.asked, QStringList());
        QCOMPARE(saves.count(), 0);
        QCOMPARE(Theme::currentPalette(), Theme::Palette::Dark);
        QCOMPARE(readFile(dataFile("config.json")), file);
    }

    void saveReachesTheFileAndTheProgram()
    {
        Host window;
        const QSignalSpy repeats(&window, &MainWindow::warningRepeatChanged);
        const QSignalSpy exclusions(&window, &MainWindow::excludedAppsChanged);
        QPointer<SettingsDialog> dialog = openSettings(window);
        QCOMPARE(Theme::currentPalette(), Theme::Palette::Dark);

        choose(themeCombo(dialog), "light");
        button(dialog, "Enable warning sounds")->click();
        button(dialog, "Enable confirmation sounds")->click();
        button(dialog, "Show in-app pop-up warnings")->click();
        child<QAbstractButton>(dialog, "soundsAllowed")->click();
        choose(child<QComboBox>(dialog, "warningSoundName"), "marimba");
        choose(child<QComboBox>(dialog, "confirmationSoundName"), "glass_ping");
        child<QSlider>(dialog, "warningVolume")->setValue(36);
        child<QSlider>(dialog, "confirmationVolume")->setValue(0);
        child<QSlider>(dialog, "toastSeconds")->setValue(13);
        child<QSlider>(dialog, "warningRepeatSeconds")->setValue(9);
        choose(child<QComboBox>(dialog, "toastScreen"), "typing");
        choose(child<QComboBox>(dialog, "toastPosition"), "top");
        QListWidget *applications = nullptr;
        for (QListWidget *list : dialog->findChildren<QListWidget *>("applicationsList"))
            applications = list->accessibleName() == "Excluded applications" ? list : applications;
        dialog->selectPage(SettingsDialog::ApplicationsRow);
        clickSwitchOfRow(applications, 0);
        QCOMPARE(window.loadedSounds.last(), "marimba");

        save(dialog);
        QTRY_VERIFY(!dialog);

        const QJsonObject saved = readSettings();
        const QJsonObject expected = {
            {"theme", "light"},
            {"sounds_allowed", false},
            {"sound_enabled", false},
            {"sound_name", "marimba"},
            {"sound_volume", 0.36},
            {"success_sound_enabled", false},
            {"success_sound_name", "glass_ping"},
            {"success_sound_volume", 0},
            {"popup_enabled", false},
            {"toast_seconds", 13},
            {"warning_repeat_seconds", 9},
            {"toast_screen", "typing"},
            {"toast_position", "top"},
            {"excluded_apps", QJsonArray{QJsonObject{{"exe", "code"}, {"display", "Editor"}, {"enabled", false}}}},
        };
        for (const QString &key : expected.keys())
            QVERIFY2(saved[key] == expected[key], qPrintable(key));

        // In force at once.
        QCOMPARE(Theme::currentPalette(), Theme::Palette::Light);
        QCOMPARE(window.loadedSounds.last(), "marimba");
        QCOMPARE(window.warningRepeatSeconds(), 9);
        QCOMPARE(repeats.count(), 1);
        QCOMPARE(exclusions.count(), 1);
        QVERIFY(!window.isAppExcluded("code"));
    }

    void cancelPutsBackWhatWasTried_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("discard") << "Discard";
        QTest::newRow("keep editing") << "Keep editing";
    }

    void cancelPutsBackWhatWasTried()
    {
        QFETCH(QString, answer);
        Host window;
        const QByteArray file = readFile(dataFile("config.json"));
        QPointer<SettingsDialog> dialog = openSettings(window);
        choose(themeCombo(dialog), "light");
        choose(child<QComboBox>(dialog, "warningSoundName"), "marimba");
        QCOMPARE(Theme::currentPalette(), Theme::Palette::Light);
        QCOMPARE(window.loadedSounds.last(), "marimba");

        const Answerer answerer(answer);
        QTRY_COMPARE(child<QAbstractButton>(dialog, "settingsCancelButton")->text(), "Cancel");
        desktop().keyboard().tap("Escape");
        QTRY_COMPARE(answerer.asked.size(), 1);
        QVERIFY(answerer.asked.first().contains("Discard changes?"));
        if (answer == "Discard") {
            QTRY_VERIFY(!dialog);
            QCOMPARE(Theme::currentPalette(), Theme::Palette::Dark);
            QCOMPARE(window.loadedSounds.last(), "chime");
        } else {
            QTest::qWait(100);
            QVERIFY(dialog && dialog->isVisible());
            QVERIFY(dialog->hasUnsavedChanges());
            QCOMPARE(Theme::currentPalette(), Theme::Palette::Light);
        }
        QCOMPARE(readFile(dataFile("config.json")), file);
    }

    void failedSaveLosesNothing_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("message");
        QTest::newRow("settings") << "config.json"
                                  << "Settings were not saved";
        QTest::newRow("learned words") << "learned_words.json"
                                       << "Learned words were not saved";
    }

    void failedSaveLosesNothing()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, message);
        writeFile(dataFile("learned_words.json"), R"({"english": ["tolvane"]})");
        Host window;
        MismatchDetector detector;
        window.setMismatchDetector(&detector);
        QPointer<SettingsDialog> dialog = openSettings(window);
        choose(themeCombo(dialog), "light");
        addLearnedWord(dialog, "zemto");
        blockFile(blocked);

        const Answerer answerer("OK");
        save(dialog);
        QTRY_COMPARE(answerer.asked.size(), 1);
        QVERIFY2(answerer.asked.first().contains(message), qPrintable(answerer.asked.first()));

        // Still there to be saved again.
        QTest::qWait(100);
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->hasUnsavedChanges());
        QCOMPARE(dialog->pendingSettings().theme(), "light");
        QCOMPARE(detector.model().learnedDictionary().sortedWords("en"), QStringList("tolvane"));
        QVERIFY(!readFile(dataFile("learned_words.json")).contains("zemto"));
        if (blocked != "config.json")
            QCOMPARE(readSettings()["theme"], "dark");
    }

    void keepsWordsLearnedMeanwhile()
    {
        Host window;
        MismatchDetector detector;
        window.setMismatchDetector(&detector);
        QPointer<SettingsDialog> dialog = openSettings(window);
        addLearnedWord(dialog, "zemto");
        // As the Learn hotkey does.
        detector.model().learnWordIn("en", "tolvane");

        save(dialog);
        QTRY_VERIFY(!dialog);
        QCOMPARE(detector.model().learnedDictionary().sortedWords("en"), QStringList({"tolvane", "zemto"}));
        const QByteArray file = readFile(dataFile("learned_words.json"));
        QVERIFY(file.contains("tolvane") && file.contains("zemto"));
    }

    void worksFromTheKeyboard()
    {
        Host window;
        MismatchDetector detector;
        window.setMismatchDetector(&detector);
        QPointer<SettingsDialog> dialog = openSettings(window);
        auto *navigation = child<QListWidget>(dialog, "settingsNavigation");
        QCOMPARE(navigation->currentRow(), 0);
        desktop().keyboard().tap("Prior");
        QTRY_COMPARE(navigation->currentRow(), 7);
        QVERIFY(navigation->hasFocus());
        desktop().keyboard().tap("Ctrl+Next");
        QTRY_COMPARE(navigation->currentRow(), 0);
        desktop().keyboard().tap("Down");
        QTRY_COMPARE(navigation->currentRow(), 1);

        // To the theme, past the start-up switch.
        QComboBox *theme = themeCombo(dialog);
        tabTo(dialog, theme);
        desktop().keyboard().tap("Return");
        QTRY_VERIFY(theme->view()->isVisible());
        desktop().keyboard().tap("Down");
        desktop().keyboard().tap("Return");
        QTRY_COMPARE(theme->currentData().toString(), "light");
        QTRY_COMPARE(Theme::currentPalette(), Theme::Palette::Light);

        // Return in a text field closes nothing.
        dialog->selectPage(SettingsDialog::ConvertRow);
        auto *input = child<QPlainTextEdit>(dialog, "convertInput");
        navigation->setFocus();
        tabTo(dialog, input);
        desktop().keyboard().tap("Return");
        QTRY_COMPARE(input->toPlainText(), "\n");
        QVERIFY(dialog->isVisible());

        auto *save = child<QAbstractButton>(dialog, "settingsSaveButton");
        tabTo(dialog, save);
        desktop().keyboard().tap("Return");
        QTRY_VERIFY(!dialog);
        QCOMPARE(readSettings()["theme"], "light");
    }

private:
    /// Once the window has seen that there is something to save.
    static void save(const SettingsDialog *dialog)
    {
        auto *button = child<QAbstractButton>(dialog, "settingsSaveButton");
        QTRY_VERIFY(button->isEnabled());
        button->click();
    }

    static void addLearnedWord(const SettingsDialog *dialog, const QString &word)
    {
        auto *field = child<QLineEdit>(dialog, "newLearnedWord");
        field->setText(word);
        Q_EMIT field->returnPressed();
        QVERIFY(dialog->hasUnsavedChanges());
    }

    /// Presses Tab until the widget has the focus.
    static void tabTo(const QWidget *dialog, const QWidget *target)
    {
        for (int presses = 0; presses < 40 && !target->hasFocus(); ++presses) {
            const QWidget *before = QApplication::focusWidget();
            desktop().keyboard().tap("Tab");
            waitUntil("the focus moves", [before] { return QApplication::focusWidget() != before; });
        }
        QVERIFY2(target->hasFocus(), qPrintable(dialog->focusWidget()->metaObject()->className()));
    }

    std::optional<TemporaryHome> m_home;
};

DESKTOP_TEST_MAIN(TestSettingsDialog, QApplication)

#include "tst_settingsdialog.moc"
