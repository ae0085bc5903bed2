#include "testing/testdesktop.h"

#include "testing/files.h"
#include "testing/keyboard.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr long fromPager = 2;

/// No key bindings, which would take keys from the tests.
constexpr auto windowManagerSettings = R"(<openbox_config xmlns="http://openbox.org/3.4/rc">
  <desktops><number>2</number><popupTime>0</popupTime></desktops>
  <theme><name>Clearlooks</name><animateIconify>no</animateIconify></theme>
  <mouse><context name="Client">
    <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
  </context></mouse>
</openbox_config>)";

TestDesktop *currentDesktop = nullptr;

} // namespace

TestDesktop::TestDesktop(Tray tray, QSize screenSize)
    : XServer(screenSize)
{
    m_environment.set("NO_AT_BRIDGE", "1");
    m_environment.set("GTK_A11Y", "none");
    // GTK 4 draws with the GPU by default, and on a server without one its windows stay blank and take no input.
    m_environment.set("GSK_RENDERER", "cairo");
    setLayouts({"us"});
    movePointer({0, 0});

    // The window manager announces itself on the root window well before it manages anything.
    const QTemporaryDir folder;
    writeFile(folder.filePath("rc.xml"), windowManagerSettings);
    m_windowManager.emplace("openbox", QStringList{"--sm-disable", "--config-file", folder.filePath("rc.xml"),
                                                   "--startup", "touch " + folder.filePath("ready")});
    waitUntil("the window manager runs", [&] { return QFile::exists(folder.filePath("ready")); });

    if (tray == Tray::Present) {
        m_tray.emplace("trayer", QStringList{"--edge", "bottom", "--height", "28", "--SetPartialStrut", "true"});
        waitUntil("the tray has taken its place", [&] {
            const int freeHeight = int(numbersOf(rootWindow(), "_NET_WORKAREA").value(3));
            return selectionOwner("_NET_SYSTEM_TRAY_S0") != 0 && freeHeight < screenSize.height();
        });
    }
    currentDesktop = this;
}

TestDesktop::~TestDesktop()
{
    currentDesktop = nullptr;
}

void TestDesktop::setLayouts(const QStringList &layoutCodes, const QString &options)
{
    QStringList names;
    for (const QString &code : layoutCodes)
        names.append(xkbNameOf(code));
    runProgram("setxkbmap", {"-model", "pc105", "-layout", names.join(','), "-option", "", "-option", options});
    lockLayout(0);
    lockModifiers(0);
}

quintptr TestDesktop::waitForWindowOf(qint64 processId)
{
    quintptr window = 0;
    waitUntil("the program shows a window", [&] {
        window = focusedWindow();
        return window != 0 && numbersOf(window, "_NET_WM_PID").value(0) == quintptr(processId);
    });
    return window;
}

void TestDesktop::activate(quintptr window)
{
    askWindowManager(window, "_NET_ACTIVE_WINDOW", fromPager);
    waitUntil("the window has the focus", [&] { return focusedWindow() == window; });
}

void TestDesktop::requestClose(quintptr window)
{
    askWindowManager(window, "_NET_CLOSE_WINDOW", 0);
}

void TestDesktop::switchWorkspace(int number)
{
    askWindowManager(rootWindow(), "_NET_CURRENT_DESKTOP", number);
    waitUntil("the workspace shows",
              [&] { return numbersOf(rootWindow(), "_NET_CURRENT_DESKTOP") == QList{quintptr(number)}; });
}

QImage TestDesktop::restingScreenshot(const QRect &area)
{
    constexpr auto restingTime = 300ms;
    QImage resting;
    auto since = std::chrono::steady_clock::now();
    waitUntil("the picture comes to rest", [&] {
        const QImage now = screenshot().copy(area);
        if (std::exchange(resting, now) != now)
            since = std::chrono::steady_clock::now();
        return std::chrono::steady_clock::now() - since >= restingTime;
    });
    return resting;
}

QRect changedArea(const QImage &before, const QImage &after)
{
    QRect area;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

TestDesktop &desktop()
{
    if (!currentDesktop)
        qFatal("There is no test desktop");
    return *currentDesktop;
}
