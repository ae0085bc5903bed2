#include "addonclient.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/bridge/fcitx5layouts.h"
#include "fcitx5/bridge/fcitx5platform.h"
#include "testing/environment.h"
#include "testing/waiting.h"

#include <xkbcommon/xkbcommon-keysyms.h>

/// Layouts as Fcitx5 names them, and the platform that answers from the addon's reports.
class TestFcitx5Layouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("variant");
        QTest::newRow("layout") << "keyboard-us" << true << "us"
                                << "";
        QTest::newRow("variant") << "keyboard-de-nodeadkeys" << true << "de"
                                 << "nodeadkeys";
        QTest::newRow("variant with a hyphen") << "keyboard-us-alt-intl" << true << "us"
                                               << "alt-intl";
        QTest::newRow("trailing hyphen") << "keyboard-us-" << true << "us"
                                         << "";
        QTest::newRow("prefix alone") << "keyboard-" << false << ""
                                      << "";
        QTest::newRow("no layout") << "keyboard--x" << false << ""
                                   << "";
        QTest::newRow("case") << "Keyboard-us" << false << ""
                              << "";
        QTest::newRow("other input method") << "pinyin" << false << ""
                                            << "";
    }

    void parsesNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, keyboard);
        QFETCH(QString, layout);
        QFETCH(QString, variant);
        QString parsedLayout = "untouched";
        QString parsedVariant = "untouched";
        QCOMPARE(parseKeyboardInputMethod(name, &parsedLayout, &parsedVariant), keyboard);
        QCOMPARE(parsedLayout, keyboard ? layout : "untouched");
        QCOMPARE(parsedVariant, keyboard ? variant : "untouched");
        if (!keyboard) {
            QCOMPARE(layoutCodeForInputMethod(name), "");
            QCOMPARE(layoutHandleForInputMethod(name, {name}), 0U);
            LayoutKeymap keymap;
            QVERIFY(!keymapForInputMethod(name, 0x409, &keymap));
        }
    }

    void handlesIndexTheList()
    {
        const QStringList list = {"keyboard-us", "keyboard-gr", "pinyin", "keyboard-ua", "keyboard-cz"};
        QCOMPARE(layoutHandleForInputMethod("keyboard-gr", list), (1U << 16) | 1032);
        QCOMPARE(layoutHandleForInputMethod("keyboard-ua", list), (3U << 16) | 1058);
        QCOMPARE(layoutCodeForInputMethod("keyboard-ua"), "uk");
        QCOMPARE(layoutHandleForInputMethod("keyboard-cz", list), 0U);
        QCOMPARE(layoutHandleForInputMethod("keyboard-ru", list), 1049U); // Not in the list.
        QCOMPARE(layoutCodesForInputMethods(list), QStringList({"us", "gr", "uk", "cz"}));

        QCOMPARE(inputMethodForLayoutHandle((1U << 16) | 1032, list), "keyboard-gr");
        QCOMPARE(inputMethodForLayoutHandle(0, list), "");
        QCOMPARE(inputMethodForLayoutHandle((9U << 16) | 1032, list), "");
        const QStringList twice = {"keyboard-us", "keyboard-us"};
        QCOMPARE(layoutHandleForInputMethod("keyboard-us", twice), 1033U);
        QCOMPARE(inputMethodForLayoutHandle(1033, twice), "keyboard-us");
    }

    void buildsKeymaps()
    {
        LayoutKeymap keymap;
        QVERIFY(keymapForInputMethod("keyboard-ru", (1U << 16) | 1049, &keymap));
        QCOMPARE(keymap.layoutCode, "ru");
        QCOMPARE(keymap.handle, (1U << 16) | 1049);
        QCOMPARE(keymap.charToKey.value(u'ф'), packKeyStroke(38, 0));
        QCOMPARE(keymap.charToKey.value(u'Ф'), packKeyStroke(38, 1));
        QCOMPARE(keymap.keyToChar.value(packKeyStroke(65, 0)), u' ');
        QVERIFY(!keymap.charToKey.contains(u'a'));

        LayoutKeymap untouched;
        QVERIFY(!keymapForInputMethod("keyboard-ru", 0, &untouched));
        QVERIFY(!keymapForInputMethod("keyboard-cz", 0, &untouched));
        QVERIFY(untouched.charToKey.isEmpty());
    }

    void keysOfAUsKeyboard()
    {
        QCOMPARE(keycodeForKeysym(XKB_KEY_a), 38);
        QCOMPARE(keycodeForKeysym(XKB_KEY_l), 46);
        QCOMPARE(keycodeForKeysym(XKB_KEY_1), 10);
        QCOMPARE(keycodeForKeysym(XKB_KEY_F12), 96);
        QCOMPARE(keycodeForKeysym(XKB_KEY_A), 0);
    }

    void platformAnswersFromTheAddon()
    {
        const TemporaryHome home;
        Fcitx5Bridge bridge;
        bridge.setPeerCheck([](qint64) { return true; });
        QVERIFY(bridge.listen(Fcitx5Bridge::socketPath()));
        Fcitx5Platform platform(&bridge);
        QVERIFY(!platform.isAvailable());
        QCOMPARE(platform.installedLayouts(), QList<LayoutHandle>());

        AddonClient addon(Fcitx5Bridge::socketPath());
        addon.sayHello();
        addon.send("FOCUS", {{"ctx", "7"}, {"program", "gedit"}});
        addon.send("IM", {{"ctx", "7"}, {"im", "keyboard-gr"}, {"items", "keyboard-us,keyboard-gr,pinyin"}});
        QVERIFY(eventually([&] { return platform.currentLayout() != 0; }));
        QVERIFY(platform.isAvailable());
        QCOMPARE(platform.activeWindow(), 7U);
        QCOMPARE(platform.exeNameForWindow(7), "gedit");
        QCOMPARE(platform.currentLayout(), (1U << 16) | 1032);
        QVERIFY(platform.isLayoutActive((1U << 16) | 1032));
        QCOMPARE(platform.installedLayouts(), QList<LayoutHandle>({1033, (1U << 16) | 1032, 0}));
        QCOMPARE(platform.installedLayoutCodes(), QStringList({"us", "gr"}));
        QCOMPARE(platform.layoutKeymaps().size(), 2);
        QVERIFY(!platform.desktopMayRevertLayout());
        QPoint center(1, 2);
        QVERIFY(!platform.windowCenter(7, &center) && center == QPoint(1, 2));

        QVERIFY(!platform.activateLayout((5U << 16) | 1049)); // No such entry: nothing is sent.
        QVERIFY(platform.activateLayout(1033));
        const tolvane_bridge::Message request = addon.next();
        QCOMPARE(request.type, "SWITCH");
        QCOMPARE(request.get("im", {}), "keyboard-us");
        QCOMPARE(request.get("ctx", {}), "0000000000000007");

        // Once the whole list is known, positions count in it.
        addon.send("IM", {{"ctx", "7"},
                          {"im", "keyboard-gr"},
                          {"items", "keyboard-us,keyboard-gr"},
                          {"all", "keyboard-ru,keyboard-us,keyboard-gr"}});
        QVERIFY(eventually([&] { return platform.currentLayout() == ((2U << 16) | 1032); }));

        addon.send("FOCUS", {{"ctx", "8"}, {"program", "gnome-shell"}});
        QVERIFY(eventually([&] { return platform.activeWindow() == 8; }));
        QCOMPARE(platform.exeNameForWindow(8), "");
    }

    void platformWithoutBridge()
    {
        auto bridge = std::make_unique<Fcitx5Bridge>();
        Fcitx5Platform platform(bridge.get());
        bridge.reset();
        QVERIFY(!platform.isAvailable() && platform.activeWindow() == 0 && platform.currentLayout() == 0);
        QVERIFY(!platform.activateLayout(1033) && platform.layoutKeymaps().isEmpty());
    }

    void foregroundApplicationIsHiddenOnGnome_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("knows");
        QTest::newRow("GNOME") << "GNOME" << false;
        QTest::newRow("ubuntu:GNOME") << "ubuntu:GNOME" << false;
        QTest::newRow("gnome") << "gnome" << false;
        QTest::newRow("KDE") << "KDE" << true;
        QTest::newRow("unset") << "" << true;
    }

    void foregroundApplicationIsHiddenOnGnome()
    {
        QFETCH(QString, desktop);
        QFETCH(bool, knows);
        const ScopedEnvironment environment("XDG_CURRENT_DESKTOP", desktop);
        QCOMPARE(Fcitx5Platform(nullptr).knowsForegroundApplication(), knows);
    }
};

QTEST_GUILESS_MAIN(TestFcitx5Layouts)
#include "tst_fcitx5layouts.moc"
