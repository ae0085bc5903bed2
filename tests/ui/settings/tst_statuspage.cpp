#include "testing/runningprogram.h"
#include "testing/testdesktop.h"
#include "testing/textfield.h"

#include <QCoreApplication>
#include <QTest>

/// The Status page of the running program, read as a screen reader reads it while the user works elsewhere.
class TestStatusPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tellsWhatDetectionDoes()
    {
        RunningProgram::writeSettings();
        RunningProgram program({"--settings"});
        const quintptr settings = desktop().waitForWindowOf(program.process().id());
        QVERIFY(program.shows("Detection status: Detection paused while Settings is open."));

        const TextField field;
        QVERIFY(program.shows("Detection status: Waiting for text"));
        QVERIFY(program.shows("Keyboard hook: Alive"));
        desktop().keyboard().type("the weather is very nice today and we are going out ");
        QVERIFY(program.shows("Current language: English"));

        desktop().activate(settings);
        QVERIFY(program.shows("Detection status: Detection paused while Settings is open."));
    }
};

DESKTOP_TEST_MAIN(TestStatusPage, QCoreApplication)

#include "tst_statuspage.moc"
