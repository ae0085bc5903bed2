#include "fcitx5/bridge/addonclient.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "hotkeys/globalhotkeymanager.h"
#include "input/hotkeyencoding.h"
#include "input/x11/x11desktop.h"
#include "testing/keyboard.h"
#include "testing/testdesktop.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWindow>

/// The hotkeys of a session whose keys go through the Fcitx5 addon.
class TestGlobalHotkeyManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fcitx5Bridge> m_bridge;
    std::unique_ptr<AddonClient> m_addon;

    std::string sentList()
    {
        const tolvane_bridge::Message message = m_addon->next();
        if (message.type != "HOTKEYS")
            qFatal("Expected HOTKEYS, got %s", message.type.c_str());
        return message.get("list", {});
    }

private Q_SLOTS:
    void init()
    {
        m_bridge = std::make_unique<Fcitx5Bridge>();
        m_bridge->setPeerCheck([](qint64) { return true; });
        QVERIFY(m_bridge->listen(Fcitx5Bridge::socketPath()));
        m_addon = std::make_unique<AddonClient>(Fcitx5Bridge::socketPath());
        m_addon->sayHello();
        VERIFY_EVENTUALLY(m_bridge->isConnected());
    }

    void cleanup()
    {
        m_addon.reset();
        m_bridge.reset();
    }

    /// First: once a bridge has been used, the process never probes grabs again.
    void grabsNoLongerMatter()
    {
        desktop().setLayouts({"us", "ru"}, "grp:alt_shift_toggle");
        X11Desktop::invalidateRulesNames();
        XClient other;
        QVERIFY(other.grabKey(XClient::Protocol::Core, keyCodeOf("T"), 0x0C));
        QCOMPARE(GlobalHotkeyManager::probeX11(3, 'T'), HotkeyAvailability::InUse);

        GlobalHotkeyManager manager;
        manager.useFcitx5Bridge(m_bridge.get());
        QCOMPARE(GlobalHotkeyManager::probeX11(3, 'T'), HotkeyAvailability::Available);
        QCOMPARE(GlobalHotkeyManager::probeX11(5, 'T'), HotkeyAvailability::LayoutSwitchKeys);
        desktop().setLayouts({"us", "ru"});
        X11Desktop::invalidateRulesNames();
    }

    void theAddonGetsTheTable()
    {
        GlobalHotkeyManager manager;
        manager.useFcitx5Bridge(m_bridge.get());
        manager.unregisterAll();
        QVERIFY(!m_addon->receivesWithin(50)); // Nothing to clear.

        QTest::ignoreMessage(QtInfoMsg, "Global hotkey registered with the Fcitx5 bridge; id= 3");
        QVERIFY(manager.registerHotkey(3, 7, 'L'));
        QCOMPARE(sentList(), "3:46:13");
        QVERIFY(manager.registerHotkey(3, 7 | 0x4000, 'L')); // The same, without auto-repeat.
        QCOMPARE(sentList(), "3:46:13");
        QVERIFY(manager.registerHotkey(1, 2, 'C'));
        QCOMPARE(sentList(), "1:54:4,3:46:13");
        QVERIFY(manager.registerHotkey(2, 8, functionVirtualKey(5)));
        QCOMPARE(sentList(), "1:54:4,2:71:64,3:46:13");

        for (const uint key : {0x20U, 0xBAU}) {
            QTest::ignoreMessage(QtWarningMsg, "Global hotkey registration failed; id= 4 (unmappable)");
            QVERIFY(!manager.registerHotkey(4, 2, key));
        }

        const QSignalSpy pressed(&manager, &GlobalHotkeyManager::hotkeyPressed);
        m_addon->send("HOTKEY", {{"id", "9"}});
        m_addon->send("HOTKEY", {{"id", "3"}});
        VERIFY_EVENTUALLY(!pressed.isEmpty());
        QCOMPARE(QList<QVariantList>(pressed), QList<QVariantList>({{3}}));

        // A new connection is told the table at once.
        m_addon = std::make_unique<AddonClient>(Fcitx5Bridge::socketPath());
        QCOMPARE(m_addon->sayHello().second.get("list", {}), "1:54:4,2:71:64,3:46:13");

        manager.unregisterHotkey(2);
        QCOMPARE(sentList(), "1:54:4,3:46:13");
        manager.unregisterAll();
        QCOMPARE(sentList(), "");
    }

    void ownWindowsKeepTheirHotkeys()
    {
        GlobalHotkeyManager manager;
        manager.useFcitx5Bridge(m_bridge.get());
        QVERIFY(manager.registerHotkey(6, 7, 'C'));
        sentList();
        const QSignalSpy pressed(&manager, &GlobalHotkeyManager::hotkeyPressed);
        QWindow window;
        const auto press = [&](Qt::KeyboardModifiers modifiers, bool repeat = false) {
            QKeyEvent event(QEvent::KeyPress, Qt::Key_C, modifiers, keyCodeOf("C"), 'c', 0, "c", repeat);
            QCoreApplication::sendEvent(&window, &event);
            return event.isAccepted() && !pressed.isEmpty();
        };

        QTest::ignoreMessage(QtInfoMsg,
                             "Wayland: a key chord reached Tolvane's own window; hotkey 6 scan code known true");
        QTest::ignoreMessage(QtInfoMsg, "Global hotkey pressed in Tolvane's own window; id= 6");
        QVERIFY(press(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
        QCOMPARE(QList<QVariantList>(pressed), QList<QVariantList>({{6}}));

        QTest::failOnWarning(QRegularExpression("."));
        press(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, true);
        press(Qt::ShiftModifier);
        QCOMPARE(pressed.size(), 1);
    }
};

DESKTOP_TEST_MAIN(TestGlobalHotkeyManager, QGuiApplication)
#include "tst_globalhotkeymanager.moc"
