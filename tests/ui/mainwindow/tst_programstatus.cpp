#include "support/settingsstore.h"
#include "ui/mainwindow/programstatus.h"

#include <QFileInfo>
#include <QTest>

using Capture = ProgramStatus::Capture;

Q_DECLARE_METATYPE(ProgramStatus)

class TestProgramStatus : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void saysTheMostPressingFirst_data()
    {
        QTest::addColumn<ProgramStatus>("status");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<QString>("hookState");

        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        const auto status = [](Capture capture, const QString &foreground = {}, const QString &language = {}) {
            ProgramStatus status;
            status.capture = capture;
            status.hookAlive = true;
            status.foregroundExe = foreground;
            if (!language.isEmpty())
                status.language = language;
            return status;
        };
        const auto paused = [&](int minutes) {
            ProgramStatus pause = status(Capture::Failed, self);
            pause.paused = true;
            pause.minutesRemaining = minutes;
            return pause;
        };
        ProgramStatus automated = status(Capture::Running);
        automated.injectedKeystrokes = 12;
        ProgramStatus automatedWhileDetecting = automated;
        automatedWhileDetecting.language = "ru";

        const auto row = [](const char *name, const ProgramStatus &status, const char *line, const char *hook) {
            QTest::newRow(name) << status << QString(line) << QString(hook);
        };
        row("paused for a while", paused(15), "Paused. Resumes in 15 minutes.", "Paused");
        row("paused for a minute", paused(1), "Paused. Resumes in a minute.", "Paused");
        row("paused for good", paused(0), "Paused until you resume it from the tray menu.", "Paused");
        row("failed", status(Capture::Failed, self, "ru"), "Detection inactive: key capture failed to start (see log).",
            "Inactive");
        row("own window", status(Capture::Stopped, self, "ru"), "Detection paused while Settings is open.", "Inactive");
        row("excluded", status(Capture::Stopped, "__windows_desktop__"), "Detection paused for this application.",
            "Inactive");
        row("automation", automated,
            "Ignoring 12 keystrokes from remote-control or automation software. Only physical typing on this machine "
            "is detected.",
            "Alive");
        row("automation while detecting", automatedWhileDetecting, "Detecting ru", "Alive");
        row("spelt otherwise", status(Capture::Running, {}, "Unknown"), "Detecting Unknown", "Alive");
        row("waiting", status(Capture::Running), "Waiting for text…", "Alive");
    }

    void saysTheMostPressingFirst()
    {
        QFETCH(ProgramStatus, status);
        const StatusSnapshot snapshot = describeStatus(status, SettingsStore());
        QTEST(snapshot.statusLine, "statusLine");
        QTEST(snapshot.hookState, "hookState");
    }

    void showsTheNumbers()
    {
        ProgramStatus status;
        status.language = "ru";
        status.confidence = 0.876;
        status.lastHookEventAgeMs = 2999;
        status.layoutMapsBuilt = true;
        StatusSnapshot snapshot = describeStatus(status, SettingsStore());
        QCOMPARE(snapshot.language, "Ru");
        QCOMPARE(snapshot.confidencePercent, 87);
        QCOMPARE(snapshot.lastHookEvent, "2 seconds");
        QCOMPARE(snapshot.layoutMaps, "Generated from installed layouts");

        status.lastHookEventAgeMs = -1;
        status.layoutMapsBuilt = false;
        snapshot = describeStatus(status, SettingsStore());
        QCOMPARE(snapshot.lastHookEvent, "No event observed yet");
        QCOMPARE(snapshot.layoutMaps, "Unavailable (static tables only, see log)");
        status.layoutMapsEnabled = false;
        QCOMPARE(describeStatus(status, SettingsStore()).layoutMaps, "Disabled (static tables only)");
    }
};

QTEST_GUILESS_MAIN(TestProgramStatus)

#include "tst_programstatus.moc"
