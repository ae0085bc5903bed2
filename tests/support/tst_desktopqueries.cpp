#include "support/applicationnames.h"
#include "support/desktopsession.h"
#include "support/hostlaunch.h"
#include "support/systemmotion.h"
#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/files.h"

#include <QTest>

class TestDesktopQueries : public QObject
{
    Q_OBJECT

    /// A child process's view of the three variables.
    static QString childEnvironment()
    {
        const QString script = "echo ${LD_LIBRARY_PATH-unset},${QT_PLUGIN_PATH-unset},${QT_QPA_PLATFORM-unset}";
        return ChildProcess("sh", {"-c", script}).readLine();
    }

    static QString hostChildEnvironment()
    {
        QString seen;
        const bool result = HostLaunch::withHostEnvironment([&seen] {
            seen = childEnvironment();
            return true;
        });
        return result ? seen : "result lost";
    }

private Q_SLOTS:
    void hostProgramsGetTheHostsEnvironment()
    {
        ScopedEnvironment environment("LD_LIBRARY_PATH", "/image/lib");
        environment.set("QT_PLUGIN_PATH", "/image/plugins");
        environment.unset("QT_QPA_PLATFORM");
        environment.set("TOLVANE_HOST_LD_LIBRARY_PATH", "/host/lib");
        environment.set("TOLVANE_HOST_LD_LIBRARY_PATH_SET", "1");
        environment.set("TOLVANE_HOST_QT_PLUGIN_PATH", "/host/plugins");
        environment.set("TOLVANE_HOST_QT_PLUGIN_PATH_SET", "yes");
        environment.set("TOLVANE_HOST_QT_QPA_PLATFORM_SET", "1");
        const QString own = "/image/lib,/image/plugins,unset";
        QCOMPARE(hostChildEnvironment(), own);

        environment.set("APPIMAGE", "/opt/Tolvane.AppImage");
        environment.set("APPDIR", QCoreApplication::applicationDirPath());
        QCOMPARE(hostChildEnvironment(), "unset,unset,unset");

        environment.set("TOLVANE_APPRUN", "1");
        QCOMPARE(hostChildEnvironment(), "/host/lib,unset,");
        QCOMPARE(childEnvironment(), own);
    }

    void animationsOnKde()
    {
        const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", "kde");
        QVERIFY(SystemMotion::askTheSystem());

        const std::pair<QByteArray, bool> factors[] = {{"0", false}, {"0.5", true}, {"slow", true}, {"nan", true}};
        for (const auto &[factor, wanted] : factors) {
            const TemporaryHome home;
            const ScopedEnvironment stillKde("XDG_CURRENT_DESKTOP", "KDE");
            writeFile(home.filePath(".config/kdeglobals"), "[KDE]\nAnimationDurationFactor=" + factor + '\n');
            QCOMPARE(SystemMotion::askTheSystem(), wanted);
        }
    }

    void animationsOnGnome()
    {
        const TemporaryHome home;
        QVERIFY(SystemMotion::askTheSystem());

        ChildProcess user("gsettings", {"set", "org.gnome.desktop.interface", "enable-animations", "false"});
        QCOMPARE(user.exitCode(), 0);
        // On a loaded machine a query may run out of time, which counts as yes.
        QTRY_VERIFY_WITH_TIMEOUT(!SystemMotion::askTheSystem(), 60'000);
    }

    void animationsWithOtherAnswers()
    {
        const TemporaryHome home;
        ScopedEnvironment environment("PATH", home.path());
        environment.set("XDG_CURRENT_DESKTOP", "X-Cinnamon");
        QVERIFY(SystemMotion::askTheSystem());

        for (const char *failure : {"echo false; exit 1", "echo false; exec /bin/sleep 600"}) {
            writeScript(home.filePath("gsettings"), failure);
            QVERIFY(SystemMotion::askTheSystem());
        }
        writeScript(home.filePath("gsettings"), "[ $2 = org.cinnamon.desktop.interface ] && echo false || echo true");
        QTRY_VERIFY_WITH_TIMEOUT(!SystemMotion::askTheSystem(), 60'000);
    }

    void animationAnswerIsCachedOrOverridden()
    {
        const TemporaryHome home;
        const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", "KDE");
        QVERIFY(SystemMotion::animationsEnabled());
        writeFile(home.filePath(".config/kdeglobals"), "[KDE]\nAnimationDurationFactor=0\n");
        QVERIFY(SystemMotion::animationsEnabled());

        SystemMotion::setOverride(0);
        QVERIFY(!SystemMotion::animationsEnabled());
        SystemMotion::setOverride(-1);
        QVERIFY(SystemMotion::animationsEnabled());
    }

    void executableNames()
    {
        QCOMPARE(exeNameFromLinkTarget("/opt/my apps/editor (deleted)"), "editor");
        QCOMPARE(exeNameFromLinkTarget("/opt/old (deleted)/editor.bin"), "editor.bin");
    }

    void terminals()
    {
        for (const char *name : {"org.gnome.Terminal.desktop", "/usr/bin/Alacritty", "org.kde.konsole", " st "})
            QVERIFY2(isTerminalApp(name), name);
        for (const char *name : {"code", "xterm/", "", "/opt/a.kitty/steam"})
            QVERIFY2(!isTerminalApp(name), name);
    }

    void panelEdge()
    {
        const QRect screen(1920, 0, 1920, 1080);
        QCOMPARE(detectPanelEdge(screen, screen.adjusted(0, 32, 0, 0)), "top");
        QCOMPARE(detectPanelEdge(screen, screen.adjusted(0, 32, 0, -40)), "bottom");
        QCOMPARE(detectPanelEdge(screen, screen.adjusted(48, 0, 0, 0)), "");
        QCOMPARE(detectPanelEdge(screen, screen.translated(0, 32)), "");
        QCOMPARE(detectPanelEdge(screen, {}), "");
    }

    void sessionKind()
    {
        QVERIFY(sessionLooksLikeWayland("wayland", ""));
        QVERIFY(sessionLooksLikeWayland("x11", "wayland-0"));
        QVERIFY(!sessionLooksLikeWayland("Wayland", ""));

        using namespace Fcitx5Integration;
        const std::pair<const char *, Desktop> desktops[] = {
            {"ubuntu:GNOME", Desktop::Gnome},  {"::kde", Desktop::Kde}, {"GNOME:KDE", Desktop::Gnome},
            {"X-Cinnamon", Desktop::Cinnamon}, {"", Desktop::Other},    {"GNOME-Flashback", Desktop::Other},
        };
        for (const auto &[text, family] : desktops)
            QVERIFY2(classifyDesktop(text) == family, text);
    }
};

QTEST_GUILESS_MAIN(TestDesktopQueries)
#include "tst_desktopqueries.moc"
