// Shows the program's main job on a desktop of its own, for scripts/run where there is no display.
//
// usage: demonstration SCREENSHOT [PROGRAM]    PROGRAM is the built one unless named, say an installed copy

#include "testing/runningprogram.h"
#include "testing/testdesktop.h"
#include "testing/textfield.h"
#include "testing/waiting.h"

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <QTextStream>

int main(int argc, char **argv)
{
    const QCoreApplication application(argc, argv);
    const QString screenshotPath = QCoreApplication::arguments().value(1);
    const QString programPath = QCoreApplication::arguments().value(2, RunningProgram::path());
    QTextStream out(stdout);

    TestDesktop throwaway(TestDesktop::Tray::Present, {960, 540});
    throwaway.setLayouts({"us", "ru"});
    RunningProgram::writeSettings({{"eula_accepted_version", RunningProgram::agreementVersion(programPath)}});
    RunningProgram program({}, RunningProgram::Wait::UntilStarted, programPath);
    const TextField field;

    out << "Typing the Russian word \"привет\" into a text field while the layout is English." << Qt::endl;
    throwaway.keyboard().type("привет ", "ru");
    if (!program.shows("Possible correction"))
        return EXIT_FAILURE;
    out << "\nThe card says:\n" << program.screenText() << Qt::endl;

    // Until the card has faded in.
    QImage screenshot;
    waitUntil("the picture stands still", [&] {
        QTest::qWait(50);
        const QImage before = std::exchange(screenshot, throwaway.screenshot());
        const QRect lowerEdge(screenshot.width() / 2, screenshot.height() - 100, screenshot.width() / 2, 100);
        return before.copy(lowerEdge) == screenshot.copy(lowerEdge);
    });
    if (!screenshot.save(screenshotPath)) {
        out << "Cannot save a screenshot as \"" << screenshotPath << '"' << Qt::endl;
        return EXIT_FAILURE;
    }
    out << "A screenshot is in " << screenshotPath << Qt::endl;
    return program.terminate();
}
