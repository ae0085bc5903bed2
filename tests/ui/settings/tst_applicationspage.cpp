#include "settingswindow.h"
#include "testing/testdesktop.h"
#include "ui/kit/theme.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

constexpr auto listName = "Excluded applications";
/// Where a row keeps whether its switch is on.
constexpr int enabledRole = Qt::UserRole + 3;

QJsonObject exclusion(const QString &exe, const QString &display, bool enabled = true)
{
    return {{"exe", exe}, {"display", display}, {"enabled", enabled}};
}

/// Each row as the user sees it: its text, and whether its switch is on.
QStringList rowsOf(const QListWidget *list)
{
    QStringList rows;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        rows.append(item->text() + (item->data(enabledRole).toBool() ? " on" : " off"));
    }
    return rows;
}

/// The page's button of that text.
QPushButton *buttonOf(const SettingsWindow &window, const QString &text)
{
    for (QPushButton *button : pageOf(window.find(listName))->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    qFatal("The page has no button %s", qPrintable(text));
}

/// Chooses the file in the next file dialog, or cancels that dialog when \a path is empty.
void chooseInFileDialog(const QString &path)
{
    const auto shown = [] {
        const auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible();
    };
    whenTrue("a file dialog is shown", shown, [path] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (path.isEmpty())
            return dialog->reject();
        // As typed into its name field; a file picked from the list needs the list read first.
        dialog->findChild<QLineEdit *>("fileNameEdit")->setText(path);
        static_cast<QDialog *>(dialog)->accept(); // What its Open button does.
    });
}

/// Shows the window on this page and waits until it has the focus, so that its question boxes come in front.
void showPage(const SettingsWindow &window)
{
    window.dialog->selectPage(SettingsDialog::ApplicationsRow);
    window.dialog->show();
    window.dialog->activateWindow();
    waitUntil("the window is in front", [&] { return desktop().focusedWindow() == window.dialog->winId(); });
}

} // namespace

class TestApplicationsPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Theme::apply(qApp, Theme::Palette::Light); }

    void browseTakesTheFileName()
    {
        const QTemporaryDir folder;
        for (const char *name : {"My.App.bin", "MY.APP.BIN"})
            writeFile(folder.filePath(name), "#!/bin/sh\n");
        const SettingsWindow window;
        auto *list = window.find<QListWidget>(listName);

        chooseInFileDialog({});
        buttonOf(window, "Browse…")->click();
        QCOMPARE(list->count(), 0);

        chooseInFileDialog(folder.filePath("My.App.bin"));
        buttonOf(window, "Browse…")->click();
        QCOMPARE(rowsOf(list), QStringList{"My.App (My.App.bin) on"});

        // The same name in other capitals is the same program.
        chooseInFileDialog(folder.filePath("MY.APP.BIN"));
        buttonOf(window, "Browse…")->click();
        QCOMPARE(rowsOf(list), QStringList{"My.App (My.App.bin) on"});
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(window.dialog->pendingSettings().excludedApps(), QJsonArray{exclusion("My.App.bin", "My.App")});
    }

    void excludesTheApplicationUsedBefore_data()
    {
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("added");
        const QString nothing = "Nothing to add: the window that had focus before this one is Tolvane's own, the "
                                "desktop, or could not be identified.";
        const QString offer = "Adds %1, the application you were using before this window opened.";
        QTest::newRow("named") << "gedit"
                               << "Text Editor"
                               << "" << offer.arg("Text Editor") << "Text Editor (gedit)";
        QTest::newRow("without a name") << "gedit"
                                        << ""
                                        << "" << offer.arg("gedit") << "gedit";
        QTest::newRow("listed, in other capitals") << "GEDIT"
                                                   << "Text Editor"
                                                   << "gedit"
                                                   << "This application is already in the list."
                                                   << "";
        QTest::newRow("unknown") << ""
                                 << ""
                                 << "" << nothing << "";
        QTest::newRow("this program") << QFileInfo(QCoreApplication::applicationFilePath()).fileName() << "Tolvane"
                                      << "" << nothing << "";
        QTest::newRow("the desktop") << "__windows_desktop__"
                                     << ""
                                     << "" << nothing << "";
    }

    void excludesTheApplicationUsedBefore()
    {
        QFETCH(QString, exe);
        QFETCH(QString, display);
        QFETCH(QString, listed);
        QFETCH(QString, added);
        const QJsonArray stored = listed.isEmpty() ? QJsonArray() : QJsonArray{exclusion(listed, {})};
        const SettingsWindow window({{"excluded_apps", stored}}, {}, exe, display);
        QPushButton *button = buttonOf(window, "Exclude current app");
        QTEST(button->toolTip(), "toolTip");
        QCOMPARE(button->isEnabled(), !added.isEmpty());
        if (added.isEmpty())
            return;

        button->click();
        QCOMPARE(rowsOf(window.find<QListWidget>(listName)), QStringList{added + " on"});
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->toolTip(), "This application is already in the list.");
    }

    void removesAfterAskingAndUndoes()
    {
        const QJsonArray stored = {exclusion("alpha", "Alpha"), exclusion("bravo", "Bravo", false),
                                   exclusion("charlie", "Charlie"), exclusion("delta", ""),
                                   exclusion("echo", "Echo", false)};
        const SettingsWindow window({{"excluded_apps", stored}}, {}, "delta", "");
        auto *list = window.find<QListWidget>(listName);
        QPushButton *exclude = buttonOf(window, "Exclude current app");
        const QStringList before = rowsOf(list);
        QCOMPARE(before, QStringList({"Alpha (alpha) on", "Bravo (bravo) off", "Charlie (charlie) on", "delta on",
                                      "Echo (echo) off"}));
        QVERIFY(!exclude->isEnabled());
        showPage(window);

        QString question;
        list->item(0)->setSelected(true);
        answer("Cancel", &question);
        buttonOf(window, "Remove selected")->click();
        QCOMPARE(question, "Remove Alpha (alpha) from the excluded applications list?");
        QCOMPARE(rowsOf(list), before);
        QVERIFY(!window.dialog->canUndo());
        waitUntil("the window is in front again", [&] { return desktop().focusedWindow() == window.dialog->winId(); });

        list->clearSelection();
        for (const int row : {1, 3})
            list->item(row)->setSelected(true);
        answer("Remove", &question);
        buttonOf(window, "Remove selected")->click();
        QCOMPARE(question, "Remove the selected applications from the excluded applications list?");
        QCOMPARE(rowsOf(list), QStringList({"Alpha (alpha) on", "Charlie (charlie) on", "Echo (echo) off"}));
        // The application used before is no longer listed, so it can be added again.
        QVERIFY(exclude->isEnabled());
        QCOMPARE(exclude->toolTip(), "Adds delta, the application you were using before this window opened.");

        QVERIFY(window.dialog->undo());
        QCOMPARE(rowsOf(list), before);
        QCOMPARE(status(window), "Restored 2 excluded applications.");
        QVERIFY(!exclude->isEnabled());
        QCOMPARE(window.dialog->pendingSettings().excludedApps(), stored);
    }
};

DESKTOP_TEST_MAIN(TestApplicationsPage, QApplication)
#include "tst_applicationspage.moc"
