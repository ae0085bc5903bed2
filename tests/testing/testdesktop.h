#pragma once

#include "testing/physicalkeyboard.h"
#include "testing/sessionbus.h"
#include "testing/waiting.h"
#include "testing/xserver.h"

/// A real desktop of the test's own: an X server, a window manager, a tray and a session bus. The environment names
/// them meanwhile, and any number of desktops can run side by side.
class TestDesktop : private XServer, public XClient
{
public:
    enum class Tray { Present, Absent };

    explicit TestDesktop(Tray tray = Tray::Present, QSize screenSize = {1280, 800});
    ~TestDesktop();

    PhysicalKeyboard &keyboard() { return m_keyboard; }

    /// Takes layout codes and XKB options. Afterwards the first layout is active and no modifier is locked.
    void setLayouts(const QStringList &layoutCodes, const QString &options = {});

    /// Waits until the process has a window, and that has the focus.
    quintptr waitForWindowOf(qint64 processId);
    void activate(quintptr window);
    /// As the button in the title bar does.
    void requestClose(quintptr window);
    void switchWorkspace(int number);
    /// The picture of the area once it has not changed for a while: windows fade and slide in and out, and two frames
    /// alike are not yet rest.
    QImage restingScreenshot(const QRect &area);

private:
    ScopedEnvironment m_environment;
    SessionBus m_bus;
    PhysicalKeyboard m_keyboard;
    std::optional<ChildProcess> m_windowManager;
    std::optional<ChildProcess> m_tray;
};

/// Where two pictures of the same size differ.
QRect changedArea(const QImage &before, const QImage &after);

/// The desktop that this process runs on.
TestDesktop &desktop();

/// The main() of a test that runs on a desktop itself. Qt and the shared X connection cannot move to another, so one
/// serves all the functions of the test.
#define DESKTOP_TEST_MAIN(TestClass, Application)                                                                      \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        const TestDesktop ownDesktop;                                                                                  \
        const Application application(argc, argv);                                                                     \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
