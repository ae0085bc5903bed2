#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/bridge/fcitx5keylistener.h"
#include "fcitx5/bridge/fcitx5platform.h"
#include "fcitx5/bridge/x11fcitx5keylistener.h"
#include "fcitx5/bridge/x11fcitx5platform.h"
#include "hotkeys/globalhotkeymanager.h"
#include "input/desktopplatform.h"
#include "input/keylistener.h"
#include "input/layoutswitcher.h"
#include "testing/testdesktop.h"

#include <QSignalSpy>

class TestKeyListenerFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutADisplayEverythingIsEmpty()
    {
        QTest::ignoreMessage(QtDebugMsg, "Platform \"X11\" is not supported here");
        QVERIFY(!KeyListener::create());
        QCOMPARE(KeyListener::supportedPlatforms(), QStringList());

        DesktopPlatform &platform = DesktopPlatform::instance();
        QPoint center;
        QVERIFY(!platform.isAvailable());
        QCOMPARE(platform.activeWindow(), 0U);
        QCOMPARE(platform.exeNameForWindow(1), "");
        QVERIFY(!platform.windowCenter(1, &center));
        QCOMPARE(platform.currentLayout(), 0U);
        QVERIFY(platform.installedLayoutCodes().isEmpty() && platform.installedLayouts().isEmpty());
        QVERIFY(platform.layoutKeymaps().isEmpty());
        QVERIFY(!platform.activateLayout(0x409) && !platform.isLayoutActive(0x409));
        QVERIFY(!LayoutSwitcher::switchTo("us"));

        QTest::ignoreMessage(QtWarningMsg, "Global hotkeys unavailable: cannot open the X display.");
        QVERIFY(!GlobalHotkeyManager().registerHotkey(1, 7, 'L'));
        QCOMPARE(GlobalHotkeyManager::probeX11(7, 'L'), HotkeyAvailability::InUse);
    }

    void displayThatDoesNotAnswer()
    {
        const ScopedEnvironment environment("DISPLAY", "/nowhere:0");
        const std::unique_ptr<KeyListener> listener(KeyListener::create());
        const QSignalSpy errors(listener.get(), &KeyListener::error);
        QVERIFY(!listener->start() && !listener->isRunning());
        QCOMPARE(QList<QVariantList>(errors), QList<QVariantList>({{"Cannot open the X display."}}));
    }

    void x11Session()
    {
        TestDesktop desktop(TestDesktop::Tray::Absent);
        QCOMPARE(KeyListener::sessionPlatform(), "X11");
        QCOMPARE(KeyListener::supportedPlatforms(), {"X11"});

        QObject owner;
        KeyListener *listener = KeyListener::create(&owner);
        QCOMPARE(listener->parent(), &owner);
        const QSignalSpy health(listener, &KeyListener::hookHealthChanged);
        const QSignalSpy keys(listener, &KeyListener::keyPressed);
        QVERIFY(listener->start() && listener->start());
        QCOMPARE(QList<QVariantList>(health), QList<QVariantList>({{true, 0, 0}}));

        desktop.keyboard().tap("a");
        COMPARE_EVENTUALLY(QList<QVariantList>(keys), QList<QVariantList>({{38, "a", 0x409}}));
    }

    void waylandSessionListensThroughFcitx5()
    {
        const ScopedEnvironment environment("WAYLAND_DISPLAY", "wayland-0"); // Nothing of X is touched.
        QCOMPARE(KeyListener::sessionPlatform(), "Fcitx5");
        QCOMPARE(KeyListener::supportedPlatforms(), {"Fcitx5"});

        QObject owner;
        QTest::ignoreMessage(QtInfoMsg, "Fcitx5 bridge: listening for the addon");
        auto *listener = qobject_cast<Fcitx5KeyListener *>(KeyListener::create(&owner));
        QVERIFY(listener && listener->parent() == &owner && listener->isSupported());
        QCOMPARE(listener->bridge()->parent(), listener);
        QVERIFY(listener->bridge()->isListening());
        QVERIFY(dynamic_cast<Fcitx5Platform *>(&DesktopPlatform::instance()));
        QVERIFY(!DesktopPlatform::instance().isAvailable());
        DesktopPlatform::replace(nullptr);
    }

    void x11SessionHasBothRoutes()
    {
        TestDesktop desktop(TestDesktop::Tray::Absent);
        const std::unique_ptr<KeyListener> listener(KeyListener::create());
        auto *combined = qobject_cast<X11Fcitx5KeyListener *>(listener.get());
        QVERIFY(combined && combined->bridge() && combined->bridge()->isListening());
        QVERIFY(dynamic_cast<X11Fcitx5Platform *>(&DesktopPlatform::instance()));
        DesktopPlatform::replace(nullptr);
    }

    void x11ListenerRefusesWayland()
    {
        const XServer server;
        const ScopedEnvironment environment("XDG_SESSION_TYPE", "Wayland");
        QTest::ignoreMessage(
            QtInfoMsg, "Refusing to monitor: Wayland session (environment says true , the X server says false ).");
        QVERIFY(!KeyListener::create());
    }
};

QTEST_GUILESS_MAIN(TestKeyListenerFactory)
#include "tst_keylistenerfactory.moc"
