#include "support/autostart.h"
#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/files.h"

#include <QFile>
#include <QTest>

class TestAutostart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switchesOnAndOff()
    {
        const TemporaryHome home;
        const ScopedEnvironment program("APPIMAGE", "/opt/a b/prog");
        QVERIFY(!Autostart::isEnabled());
        QVERIFY(Autostart::setEnabled(false));

        QVERIFY(Autostart::setEnabled(true));
        QVERIFY(Autostart::isEnabled());
        QCOMPARE(readFile(home.filePath(".config/autostart/zemto-tolvane.desktop")),
                 "[Desktop Entry]\n"
                 "Type=Application\n"
                 "Name=zemto Tolvane\n"
                 "Comment=Wrong keyboard layout detection\n"
                 "Exec=\"/opt/a b/prog\" --autostart\n"
                 "Icon=zemto-tolvane\n"
                 "Terminal=false\n"
                 "NoDisplay=true\n"
                 "X-GNOME-Autostart-enabled=true\n");

        QVERIFY(Autostart::setEnabled(false));
        QVERIFY(!QFile::exists(Autostart::entryPath()));
    }

    void awkwardPathMakesAValidEntry()
    {
        const TemporaryHome home;
        const ScopedEnvironment program("APPIMAGE", R"(/a b/$c/100%1/"d"/e\f/`g`)");
        QCOMPARE(Autostart::execValue(), "\"/a b/\\\\$c/100%%1/\\\\\"d\\\\\"/e\\\\\\\\f/\\\\`g\\\\`\" --autostart");
        QVERIFY(Autostart::setEnabled(true));

        ChildProcess validator("desktop-file-validate", {Autostart::entryPath()});
        QCOMPARE(validator.output(), QString());
        QCOMPARE(validator.exitCode(), 0);
    }

    void desktopStartsExactlyThatProgram()
    {
        const TemporaryHome home;
        // No percent sign: GLib looks for the program before it has undone "%%", and gives up.
        const QString path = home.filePath("a b/$HOME/\"c'/d\\n/`true`/tab\there");
        const ScopedEnvironment program("APPIMAGE", path);
        writeScript(path, "echo \"$@\" >\"$HOME/started\"");
        QVERIFY(Autostart::setEnabled(true));

        ChildProcess desktop("gio", {"launch", Autostart::entryPath()});
        QCOMPARE(desktop.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(readFile(home.filePath("started")), "--autostart\n", 60'000);
    }

    void failureLeavesTheEntryAsItWas()
    {
        const TemporaryHome home;
        const Unprivileged user(home);
        ScopedEnvironment program("APPIMAGE", "/opt/prog");
        QVERIFY(Autostart::setEnabled(true));
        const QByteArray entry = readFile(Autostart::entryPath());

        for (const char *path : {"/opt/a\nExec=evil", "/opt/a\rb"}) {
            program.set("APPIMAGE", path);
            QVERIFY(!Autostart::setEnabled(true));
            QVERIFY(!Autostart::repairIfOutdated());
        }

        program.set("APPIMAGE", "/opt/moved");
        setFileMode(home.filePath(".config/autostart"), 0500);
        const bool changed = Autostart::setEnabled(true) || Autostart::setEnabled(false);
        setFileMode(home.filePath(".config/autostart"), 0700);
        QVERIFY(!changed);
        QCOMPARE(readFile(Autostart::entryPath()), entry);
    }

    void repair_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("current") << "Exec=\"/opt/prog\" --autostart  \r\n" << true << false;
        QTest::newRow("moved") << "Exec=\"/old/prog\" --autostart\n" << true << true;
        QTest::newRow("no command") << "[Desktop Entry]\n" << true << true;
        QTest::newRow("hidden") << "Exec=old\n Hidden = TRUE\n" << false << false;
        QTest::newRow("off in GNOME") << "Exec=old\nX-GNOME-Autostart-enabled=False\n" << false << false;
        QTest::newRow("commented out") << "Exec=old\n#Hidden=true\n" << true << true;
    }

    void repair()
    {
        QFETCH(QString, entry);
        QFETCH(bool, enabled);
        QFETCH(bool, rewritten);
        const TemporaryHome home;
        const ScopedEnvironment program("APPIMAGE", "/opt/prog");
        QVERIFY(Autostart::repairIfOutdated());
        QVERIFY(!QFile::exists(Autostart::entryPath()));

        writeFile(Autostart::entryPath(), entry.toUtf8());
        QCOMPARE(Autostart::isEnabled(), enabled);
        QVERIFY(Autostart::repairIfOutdated());
        if (rewritten)
            QVERIFY(readFile(Autostart::entryPath()).contains("\nExec=\"/opt/prog\" --autostart\n"));
        else
            QCOMPARE(readFile(Autostart::entryPath()), entry);
    }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
