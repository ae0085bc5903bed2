#include "testing/environment.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"
#include "ui/kit/uibusy.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

enum class Look { Coloured, Grey, Crossed };

template<typename Widget>
Widget *findWindow(const std::function<bool(Widget *)> &matches)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *widget = qobject_cast<Widget *>(window); widget && matches(widget))
            return widget;
    }
    qFatal("There is no such window");
}

QWidget *iconWindow()
{
    return findWindow<QWidget>([](QWidget *window) { return window->inherits("QSystemTrayIconSys"); });
}

QMenu *trayMenu()
{
    return findWindow<QMenu>([](QMenu *menu) { return menu->objectName() == "tolvaneTrayMenu" && !menu->parent(); });
}

QStringList usableEntries()
{
    QStringList texts;
    for (const QAction *action : trayMenu()->actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator())
            texts.append(action->text());
    }
    return texts;
}

Look iconLook()
{
    const QImage image = iconWindow()->grab().toImage();
    const QPoint center = image.rect().center();
    for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x) {
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
            if (image.pixelColor(x, y).hsvSaturation() > 60)
                return Look::Coloured;
        }
    }
    const auto isWhite = [&](int dx, int dy) { return image.pixelColor(center + QPoint(dx, dy)).lightness() > 235; };
    return isWhite(0, 0) && isWhite(-2, -2) && isWhite(3, 3) && isWhite(3, -2) ? Look::Crossed : Look::Grey;
}

bool settingsSay(const QString &text)
{
    const auto *dialog = findWindow<QWidget>([](QWidget *window) { return window->inherits("SettingsDialog"); });
    return std::ranges::count(dialog->findChildren<QLabel *>(), text, &QLabel::text) > 0;
}

} // namespace

class TestTray : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pausesFromTheMenu()
    {
        const TemporaryHome home;
        MainWindow window;
        const QSignalSpy pauses(&window, &MainWindow::pauseRequested);
        window.offerWaylandSetup(true);
        window.offerWaylandSetup(false);
        QCOMPARE(usableEntries().join('|'), "Pause detection|Fcitx5 setup|Settings|Help|Quit Tolvane");

        trayMenu()->actions().first()->menu()->actions().first()->trigger();
        QCOMPARE(pauses.value(0).value(0), 15);
        window.setDetectionPaused(true, 15);
        window.setDetectionActive(false);
        QCOMPARE(usableEntries().first(), "Resume detection (15 min left)");
        QCOMPARE(iconWindow()->toolTip(), "zemto Tolvane: paused, 15 min left");
        COMPARE_EVENTUALLY(iconLook(), Look::Grey);
        window.setDetectionPaused(true, 0);
        QCOMPARE(usableEntries().first(), "Resume detection");
        QCOMPARE(iconWindow()->toolTip(), "zemto Tolvane: paused");

        UiBusy::begin();
        QCOMPARE(usableEntries(), QStringList());
        UiBusy::end();
        COMPARE_EVENTUALLY(usableEntries().size(), 5);
    }

    void aSetUpThatDoesNotApplyIsShownOff()
    {
        const TemporaryHome home;
        MainWindow window;
        window.offerWaylandSetup(true, false);
        window.offerWaylandSetup(true, true);
        QStringList entries;
        for (const QAction *action : trayMenu()->actions()) {
            if (action->isVisible() && !action->isSeparator())
                entries.append(action->text() + (action->isEnabled() ? "" : " (off)"));
        }
        QCOMPARE(entries.join('|'), "Pause detection|Fcitx5 setup (not available on this desktop) (off)|Settings|Help|"
                                    "Quit Tolvane");
    }

    /// Opened by the user after "Not now", the set-up may open by itself again, and the log says where it was opened.
    void openingTheSetUpAgainSaysFromWhere_data()
    {
        QTest::addColumn<bool>("fromCard");
        QTest::addColumn<QString>("line");
        QTest::newRow("tray") << false << "Fcitx5 setup: opened from the tray; it may open by itself again.";
        QTest::newRow("card") << true << "Fcitx5 setup: opened from the card; it may open by itself again.";
    }

    void openingTheSetUpAgainSaysFromWhere()
    {
        QFETCH(bool, fromCard);
        QFETCH(QString, line);
        const TemporaryHome home;
        MainWindow window;
        window.offerWaylandSetup(true);
        QTest::ignoreMessage(QtInfoMsg, "Fcitx5 setup: \"Not now\"; it opens from the tray menu only.");
        window.setFcitx5SetupDeclined(true);
        const QSignalSpy requests(&window, &MainWindow::waylandSetupRequested);

        QTest::ignoreMessage(QtInfoMsg, qPrintable(line));
        if (fromCard) {
            window.offerDesktopLayouts("English (US), Russian");
            QPushButton *setUp = nullptr;
            waitUntil("the card offers the set-up", [&] {
                for (const QWidget *card : QApplication::topLevelWidgets()) {
                    auto *button = card->findChild<QPushButton *>("toastActionButton");
                    if (card->inherits("Notification") && button && button->isVisible() && button->text() == "Set up…")
                        setUp = button;
                }
                return setUp != nullptr;
            });
            setUp->click();
        } else {
            const QList<QAction *> entries = trayMenu()->actions();
            (*std::ranges::find(entries, QString("Fcitx5 setup"), &QAction::text))->trigger();
        }
        QCOMPARE(requests.size(), 1);
        QVERIFY(!window.fcitx5SetupDeclined());
    }

    void tellsAFailureFromAStopOnPurpose()
    {
        const TemporaryHome home;
        MainWindow window;
        window.showSettings();
        const auto focusSettings = [&] {
            window.updateForegroundApp("tst_tray", {});
            window.setDetectionActive(false, true);
        };

        focusSettings();
        QVERIFY(settingsSay("Detection paused while Settings is open."));
        window.updateForegroundApp("__windows_desktop__", {});
        window.setDetectionActive(false);
        QVERIFY(settingsSay("Detection paused for this application."));
        QCOMPARE(iconWindow()->toolTip(), "zemto Tolvane");
        COMPARE_EVENTUALLY(iconLook(), Look::Coloured);

        window.updateForegroundApp("editor", {});
        window.setDetectionActive(false);
        focusSettings();
        QVERIFY(settingsSay("Detection inactive: key capture failed to start (see log)."));
        QCOMPARE(iconWindow()->toolTip(), "zemto Tolvane: detection inactive (see log)");
        window.setDetectionPaused(true, 1);
        QVERIFY(settingsSay("Paused. Resumes in a minute."));
        COMPARE_EVENTUALLY(iconLook(), Look::Crossed);
    }

    void settingsOpenOnceAndLearnOfThePause()
    {
        const TemporaryHome home;
        MainWindow window;
        window.setDetectionPaused(true, 0);
        const QSignalSpy asked(&window, &MainWindow::pauseStatusRequested);
        window.showSettings();
        window.showSettings();
        QCOMPARE(asked.size(), 2);
        const auto isSettings = [](const QWidget *widget) { return widget->inherits("SettingsDialog"); };
        QCOMPARE(std::ranges::count_if(QApplication::topLevelWidgets(), isSettings), 1);
    }

    void toolTipFollowsTheWarning()
    {
        const TemporaryHome home;
        MainWindow window;
        window.notifyMismatch("ru", "en", "ru", "ghbdtn", "привет");
        window.setDetectionActive(true);
        QCOMPARE(iconWindow()->toolTip(), "zemto Tolvane: you seem to be typing Russian on the wrong layout");

        int runs = 0;
        window.afterCurrentCard([&] { ++runs; });
        QCOMPARE(runs, 0);
        window.handleWorkspaceChanged();
        // Once the hiding is over.
        COMPARE_EVENTUALLY(runs, 1);
        QCOMPARE(iconWindow()->toolTip(), "zemto Tolvane");
    }
};

DESKTOP_TEST_MAIN(TestTray, QApplication)

#include "tst_tray.moc"
