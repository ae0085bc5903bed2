// Takes the manual's pictures from the built program, as a new user meets it, on a desktop and in a home of its own.
//
// usage: manualpictures FOLDER [FOLDER FOR THE DARK THEME]

#include "support/eulaconsent.h"
#include "testing/childprocess.h"
#include "testing/files.h"
#include "testing/runningprogram.h"
#include "testing/testdesktop.h"
#include "testing/textfield.h"
#include "testing/waiting.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <X11/Xlib.h>

namespace {

constexpr QSize screenSize(1280, 800);
/// Light, as the pictures are, and seen only in the corners of a card.
constexpr unsigned long desktopColour = 0xe4e7eb;

/// Each page of the settings window, by the line under its title, in the window's order.
struct SettingsPicture
{
    const char *name;
    const char *description;
    /// Typed into the page's first field, whose answer comes in the lower half of the window.
    const char *typed = nullptr;
};

constexpr SettingsPicture settingsPages[] = {
    {"settings-status", "Live language, keyboard layout and hook health."},
    {"settings-general", "Choose how Tolvane starts, looks and behaves with your system."},
    {"settings-detection", "Tune when warnings appear and how corrections are applied."},
    {"settings-convert", "Fix text that was typed on the wrong layout, on demand.", "ghbdtn vbh"},
    {"settings-sounds", "Control warning sounds, confirmations and toast placement."},
    {"settings-hotkeys", "Configure every system-wide Tolvane shortcut."},
    {"settings-applications", "Pause detection automatically in selected applications."},
    // This page has no line under its title.
    {"settings-about", "Open full manual"},
};

class Camera
{
public:
    explicit Camera(QString folder)
        : m_folder(std::move(folder))
    {
        QDir().mkpath(m_folder);
    }

    /// Once the area has stopped changing: cards fade in, and windows lay themselves out.
    void take(const QString &name, const QRect &area)
    {
        const QRect inside = area.intersected(QRect({}, screenSize));
        QImage picture;
        waitUntil("the picture stands still", [&] {
            QTest::qWait(100);
            const QImage before = std::exchange(picture, desktop().screenshot().copy(inside));
            return picture == before;
        });
        const QString path = m_folder + '/' + name + ".png";
        if (!picture.convertToFormat(QImage::Format_RGB32).save(path, "PNG", 0))
            qFatal("Cannot save %s", qPrintable(path));
        QTextStream(stdout) << path << Qt::endl;
    }

    /// With its frame and title bar.
    void takeWindow(const QString &name, quintptr window)
    {
        const QList<quintptr> frame = desktop().numbersOf(window, "_NET_FRAME_EXTENTS");
        const QRect client = desktop().geometryOf(window);
        if (frame.size() != 4)
            return take(name, client);
        take(name, client.adjusted(-int(frame[0]), -int(frame[2]), int(frame[1]), int(frame[3])));
    }

private:
    QString m_folder;
};

QString builtAgreement()
{
    return QFileInfo(RunningProgram::path()).path() + "/licenses/EULA.txt";
}

/// As one who has accepted the agreement beside the built program, if there is one.
void writeSettingsOfOneWhoAgreed(QJsonObject settings)
{
    settings.insert("eula_accepted_version", EulaConsent::versionOf(QString::fromUtf8(readFile(builtAgreement()))));
    RunningProgram::writeSettings(settings);
}

/// The settings window must have the focus.
void takeSettingsPages(Camera &camera, RunningProgram &program, quintptr window)
{
    for (const SettingsPicture &page : settingsPages) {
        if (&page != settingsPages)
            desktop().keyboard().tap("Next");
        if (!program.shows(page.description))
            qFatal("The settings window did not turn to the page for %s", page.name);
        if (page.typed) {
            QRect lowerHalf = desktop().geometryOf(window);
            lowerHalf.setTop(lowerHalf.center().y());
            const QImage before = desktop().screenshot().copy(lowerHalf);
            desktop().keyboard().tap("Tab");
            desktop().keyboard().type(page.typed);
            waitUntil("the page answers", [&] { return desktop().screenshot().copy(lowerHalf) != before; });
        }
        camera.takeWindow(page.name, window);
        // Back to the list of pages, which turns them.
        if (page.typed)
            desktop().keyboard().tap("Shift+Tab");
    }
}

/// The tray icon is the only coloured thing in the tray's strip along the bottom.
QPoint trayIconPosition()
{
    constexpr int trayHeight = 28;
    QPoint found;
    waitUntil("the tray shows the icon", [&] {
        const QImage screen = desktop().screenshot();
        for (int y = screen.height() - trayHeight; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                if (screen.pixelColor(x, y).hsvSaturation() > 120) {
                    found = {x + 4, y + 4};
                    return true;
                }
            }
        }
        return false;
    });
    return found;
}

void rightClick(QPoint position)
{
    ChildProcess("xdotool", {"mousemove", QString::number(position.x()), QString::number(position.y()), "click", "3"})
        .exitCode();
}

QRect openTrayMenu()
{
    constexpr int lowestMenuHeight = 100;
    const QPoint icon = trayIconPosition();
    const QImage before = desktop().screenshot();
    rightClick(icon);
    QRect menu;
    waitUntil("the tray menu is open", [&] {
        QTest::qWait(200);
        const QRect previous = std::exchange(menu, changedArea(before, desktop().screenshot()));
        return menu.height() > lowestMenuHeight && menu == previous;
    });
    return menu;
}

/// A pointer that rests on a card holds its countdown, so that the picture stands still.
void takeCard(Camera &camera, const QString &name, RunningProgram &program, const QString &text)
{
    if (!program.shows(text))
        qFatal("No card says %s", qPrintable(text));
    const QRect card = program.placeOf(text);
    desktop().movePointer(card.bottomLeft() + QPoint(card.width() / 2, -4));
    camera.take(name, card);
    desktop().movePointer({0, 0});
}

void takeFirstStart(Camera &camera)
{
    // A copy, so that the agreement beside it is asked for as it is beside an installed program.
    const QTemporaryDir folder;
    const QString program = folder.filePath("tolvane");
    QFile::copy(RunningProgram::path(), program);
    if (QFile::exists(builtAgreement())) {
        for (const QString name : {"EULA.txt", "PRIVACY_POLICY.txt"})
            writeFile(folder.filePath("licenses/" + name), readFile(QFileInfo(builtAgreement()).dir().filePath(name)));
    } else {
        writeFile(folder.filePath("licenses/EULA.txt"),
                  "EULA version 1\n\n" + readFile(PROJECT_SOURCE_DIR "/LICENSE.md").replace("**", ""));
    }

    RunningProgram firstStart({}, RunningProgram::Wait::No, program);
    camera.takeWindow("consent", desktop().waitForWindowOf(firstStart.process().id()));
    firstStart.click("I have read and agree");
    firstStart.click("I agree");
    takeCard(camera, "welcome", firstStart, "Welcome to zemto Tolvane");
    firstStart.terminate();
}

/// The program listens again once a window of another program has the focus.
void typeIntoAField(RunningProgram &program, const TextField &, const QString &text)
{
    waitUntil("the program listens", [&] {
        return program.log().count("X11 keyboard listener started") > program.log().count("listener stopped");
    });
    desktop().keyboard().type(text, "ru");
}

/// Each in a run of its own, since one warning holds back the next for a while.
void takeWarnings(Camera &camera)
{
    {
        RunningProgram program;
        const TextField field;
        typeIntoAField(program, field, "привет ");
        takeCard(camera, "warning", program, "Possible correction");
        program.terminate();
    }
    // The settings window then opens on the page with the dictionaries, and shows that one first.
    writeSettingsOfOneWhoAgreed(
        {{"theme", "light"}, {"toast_seconds", 30}, {"last_settings_page", 2}, {"last_learned_language", "ru"}});
    RunningProgram program;
    {
        const TextField field;
        typeIntoAField(program, field, "пельмени ");
        takeCard(camera, "warning-unlisted", program, "Reads as Russian");
    }

    // The word that a warning names but a conversion does not put in: a selection, the Convert shortcut, and then
    // what the card offers.
    const TextField field;
    typeIntoAField(program, field, "пельмени");
    desktop().keyboard().tap("Ctrl+A");
    desktop().keyboard().tap("Ctrl+Alt+Shift+C");
    takeCard(camera, "not-in-dictionary", program, "Not in the dictionary");
    program.click(QString(R"(Learn ")") + QChar(0x2068));
    if (!program.shows("Learned"))
        qFatal("The word was not learned");
    desktop().keyboard().tap("Ctrl+Alt+Shift+C");
    takeCard(camera, "converted", program, "Converted");

    // Where the word now is.
    program.click("Close");
    ChildProcess(RunningProgram::path(), {"--settings"}).exitCode();
    const quintptr settings = desktop().waitForWindowOf(program.process().id());
    if (!program.shows(settingsPages[2].description))
        qFatal("The settings window did not open on its page for %s", settingsPages[2].name);
    camera.takeWindow("settings-learned", settings);
    program.terminate();
}

void takeTrayAndSetUp(Camera &camera, RunningProgram &program)
{
    camera.take("tray-menu", openTrayMenu());

    // The entry of the set-up is the second.
    desktop().keyboard().tap("Down");
    desktop().keyboard().tap("Down");
    desktop().keyboard().tap("Return");
    camera.takeWindow("setup", desktop().waitForWindowOf(program.process().id()));
    desktop().keyboard().tap("Escape");
}

} // namespace

int main(int argc, char **argv)
{
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        QTextStream(stderr) << "usage: manualpictures FOLDER [FOLDER FOR THE DARK THEME]" << Qt::endl;
        return EXIT_FAILURE;
    }

    TestDesktop throwaway(TestDesktop::Tray::Present, screenSize);
    throwaway.setLayouts({"us", "ru"});
    XSetWindowBackground(throwaway.display(), throwaway.rootWindow(), desktopColour);
    XClearWindow(throwaway.display(), throwaway.rootWindow());
    XSync(throwaway.display(), False);
    Camera light(arguments[1]);
    takeFirstStart(light);

    writeSettingsOfOneWhoAgreed({{"theme", "light"}, {"toast_seconds", 30}});
    {
        RunningProgram program({"--settings"});
        const quintptr settings = throwaway.waitForWindowOf(program.process().id());
        takeSettingsPages(light, program, settings);
        throwaway.requestClose(settings);
        waitUntil("the settings window has closed", [&] { return !program.screenText().contains("Settings"); });
        takeTrayAndSetUp(light, program);
        program.terminate();
    }
    takeWarnings(light);

    if (arguments.size() > 2) {
        Camera dark(arguments[2]);
        writeSettingsOfOneWhoAgreed({{"theme", "dark"}});
        RunningProgram program({"--settings"});
        takeSettingsPages(dark, program, throwaway.waitForWindowOf(program.process().id()));
        program.terminate();
    }
    return EXIT_SUCCESS;
}
