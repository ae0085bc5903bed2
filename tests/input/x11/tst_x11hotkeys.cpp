#include "input/hotkeyencoding.h"
#include "input/x11/x11desktop.h"
#include "input/x11/x11hotkeys.h"
#include "testing/keyboard.h"
#include "testing/testdesktop.h"
#include "testing/textfield.h"

namespace {

using HotkeyFlag::alt, HotkeyFlag::ctrl, HotkeyFlag::shift, HotkeyFlag::win;

// X's modifier bits.
constexpr uint capsLock = 0x02;
constexpr uint numLock = 0x10;
constexpr uint ctrlAlt = 0x0C;

constexpr int endId = 99;

} // namespace

class TestX11Hotkeys : public QObject
{
    Q_OBJECT

private:
    static PhysicalKeyboard &keyboard() { return desktop().keyboard(); }

    /// The hotkeys that have fired. They arrive in order, so a last one shows that none is still on its way.
    QList<int> fired()
    {
        keyboard().tap("Ctrl+F9");
        if (!eventually([&] { return m_fired.endsWith(endId); }))
            return {-endId};
        m_fired.removeLast();
        return std::exchange(m_fired, {});
    }

    std::unique_ptr<X11Hotkeys> m_hotkeys;
    QList<int> m_fired;

private Q_SLOTS:
    void init()
    {
        desktop().setLayouts({"us", "ru"});
        X11Desktop::invalidateRulesNames();
        m_fired.clear();
        m_hotkeys = std::make_unique<X11Hotkeys>();
        connect(m_hotkeys.get(), &X11Hotkeys::pressed, this, [this](int id) { m_fired.append(id); });
        QVERIFY(m_hotkeys->registerHotkey(endId, ctrl, functionVirtualKey(9)));
        QVERIFY(m_hotkeys->registerHotkey(1, ctrl | alt | shift | HotkeyFlag::noRepeat, 'L'));
    }

    void cleanup() { m_hotkeys.reset(); }

    void firesInEveryLockStateOnEveryLayout()
    {
        for (const int layout : {0, 1}) {
            for (const uint locks : {0U, capsLock, numLock, capsLock | numLock}) {
                desktop().lockLayout(layout);
                desktop().lockModifiers(locks);
                keyboard().tap("Ctrl+Alt+Shift+L");
                keyboard().tap("Ctrl+Alt+L");
                keyboard().tap("Ctrl+Alt+Shift+Meta+L");
                QCOMPARE(fired(), QList{1});
            }
        }
    }

    void firesOnceOnReleaseAndTypesNothing()
    {
        TextField field;
        QVERIFY(m_hotkeys->registerHotkey(2, win, '7'));
        keyboard().type("a");
        keyboard().press("Meta+7");
        keyboard().press("7"); // As auto-repeat does.
        keyboard().release("Meta");
        QCOMPARE(fired(), QList<int>());

        keyboard().release("7");
        QCOMPARE(fired(), QList{2});
        keyboard().type("b");
        QCOMPARE(field.finish(), "ab");
    }

    void registersUnderANonLatinFirstLayout()
    {
        desktop().setLayouts({"gr", "he", "ar", "us"});
        QVERIFY(m_hotkeys->registerHotkey(2, ctrl | alt, 'R'));
        keyboard().tap("Ctrl+Alt+R");
        QCOMPARE(fired(), QList{2});
    }

    void survivesAKeymapChange()
    {
        desktop().setLayouts({"gr", "ru"});
        keyboard().tap("Ctrl+Alt+Shift+L");
        QCOMPARE(fired(), QList{1});

        constexpr int mod3 = 5;
        constexpr uint ctrlAltShift = ctrlAlt | 1;
        for (const char *lock : {"Num_Lock", "Scroll_Lock"}) {
            desktop().setLayouts({"us"});
            VERIFY_EVENTUALLY(!X11Hotkeys::isRegisteredCombination(keyCodeOf("L"), ctrlAltShift | 1 << mod3));
            desktop().assignModifier(keyCodeOf(lock), mod3);
            VERIFY_EVENTUALLY(X11Hotkeys::isRegisteredCombination(keyCodeOf("L"), ctrlAltShift | 1 << mod3));
            desktop().lockModifiers(1 << mod3);
            keyboard().tap("Ctrl+Alt+Shift+L");
            QCOMPARE(fired(), QList{1});
        }

        desktop().setLayouts({"us"});
        VERIFY_EVENTUALLY(XClient().grabKey(XClient::Protocol::XInput2, keyCodeOf("L"), ctrlAltShift | 1 << mod3));
    }

    void hotkeyWhoseReleaseWentUnseenDoesNotFireLater()
    {
        QVERIFY(m_hotkeys->registerHotkey(2, ctrl | alt | shift, 'K'));
        keyboard().press("Ctrl+Alt+Shift+L+K");
        keyboard().release("Ctrl+Alt+Shift+K+L");

        keyboard().press("Ctrl+Alt+Shift+L");
        keyboard().release("Ctrl+Alt+Shift");
        keyboard().tap("K");
        keyboard().release("L");
        QCOMPARE(fired(), QList({1, 1}));
    }

    void isNotLostWhenTypingPassesFromAnotherKeyboard()
    {
        // That change of keyboards is announced as a change of the mapping, just ahead of the hotkey.
        runProgram("xdotool", {"key", "Shift_L"});
        keyboard().press("Ctrl+Alt+Shift+L");
        QCoreApplication::processEvents();
        runProgram("xdotool", {"key", "Shift_R"});
        keyboard().release("Ctrl+Alt+Shift+L");
        QCOMPARE(fired(), QList{1});
    }

    void pressReadDuringARegistrationDoesNotWaitForTheNext()
    {
        keyboard().tap("Ctrl+Alt+Shift+L");
        QVERIFY(m_hotkeys->registerHotkey(2, ctrl, 'K'));
        QCOMPARE(m_fired, QList<int>());
        COMPARE_EVENTUALLY(m_fired, QList{1});

        keyboard().tap("Ctrl+Alt+Shift+L");
        m_hotkeys->unregisterHotkey(2);
        COMPARE_EVENTUALLY(m_fired, QList({1, 1}));
    }

    void anIdStandsForOneHotkey()
    {
        QVERIFY(m_hotkeys->registerHotkey(1, ctrl | alt, 'K'));
        keyboard().tap("Ctrl+Alt+Shift+L");
        keyboard().tap("Ctrl+Alt+K");
        QCOMPARE(fired(), QList{1});

        QVERIFY(!m_hotkeys->registerHotkey(1, ctrl | alt, ' '));
        QVERIFY(XClient().grabKey(XClient::Protocol::XInput2, keyCodeOf("K"), ctrlAlt));
    }

    void leavesAnotherClientsCombinationAlone_data()
    {
        QTest::addColumn<XClient::Protocol>("protocol");
        QTest::newRow("core") << XClient::Protocol::Core;
        QTest::newRow("XInput 2") << XClient::Protocol::XInput2;
    }

    void leavesAnotherClientsCombinationAlone()
    {
        QFETCH(XClient::Protocol, protocol);
        XClient other;
        QVERIFY(m_hotkeys->canRegister(ctrl | alt, 'T'));
        QVERIFY(other.grabKey(protocol, keyCodeOf("T"), ctrlAlt | numLock));

        QVERIFY(!m_hotkeys->canRegister(ctrl | alt, 'T'));
        QVERIFY(!m_hotkeys->registerHotkey(2, ctrl | alt, 'T'));

        for (const uint locks : {0U, capsLock, numLock, capsLock | numLock}) {
            QVERIFY(other.grabKey(XClient::Protocol::Core, keyCodeOf("T"), ctrlAlt | locks));
            QVERIFY(other.grabKey(XClient::Protocol::XInput2, keyCodeOf("T"), ctrlAlt | locks));
        }
    }

    void reservedCombinations_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<uint>("key");
        QTest::addColumn<bool>("reserved");
        QTest::newRow("virtual terminal") << "" << (ctrl | alt | shift) << functionVirtualKey(12) << true;
        QTest::newRow("beyond the terminals") << "" << (ctrl | alt) << functionVirtualKey(13) << false;
        QTest::newRow("without Alt") << "" << ctrl << functionVirtualKey(1) << false;
        QTest::newRow("holds the toggle")
            << "caps:none,grp:alt_shift_toggle" << (ctrl | alt | shift) << uint('K') << true;
        QTest::newRow("holds half of it") << "grp:alt_shift_toggle" << (ctrl | shift) << uint('K') << false;
        QTest::newRow("another kind of toggle") << "grp:caps_toggle" << (alt | shift) << uint('K') << false;
    }

    void reservedCombinations()
    {
        QFETCH(QString, options);
        QFETCH(uint, flags);
        QFETCH(uint, key);
        desktop().setLayouts({"us", "ru"}, options);
        X11Desktop::invalidateRulesNames();
        QTEST(isReservedCombination(flags, key), "reserved");
    }
};

DESKTOP_TEST_MAIN(TestX11Hotkeys, QCoreApplication)
#include "tst_x11hotkeys.moc"
