#include "hotkeys/hotkeycoordinator.h"
#include "input/x11/x11desktop.h"
#include "support/settingsstore.h"
#include "testing/keyboard.h"
#include "testing/testdesktop.h"

using Action = HotkeyCoordinator::Action;
using Kind = ShortcutProblem::Kind;

class TestHotkeyCoordinator : public QObject
{
    Q_OBJECT

private:
    static void setToggle(const QString &option)
    {
        desktop().setLayouts({"us", "ru"}, option);
        X11Desktop::invalidateRulesNames();
    }

    /// Takes Ctrl+Alt+T and Ctrl+Alt+U, as a desktop does for its own shortcuts.
    static void takeKeys(XClient &client)
    {
        for (const char *key : {"T", "U"})
            QVERIFY(client.grabKey(XClient::Protocol::Core, keyCodeOf(key), 0x0C));
    }

private Q_SLOTS:
    void init() { setToggle({}); }

    void pressesBecomeActions()
    {
        GlobalHotkeyManager manager;
        const HotkeyCoordinator coordinator(&manager);
        QList<Action> actions;
        connect(&manager, &GlobalHotkeyManager::hotkeyPressed, this,
                [&](int id) { QVERIFY(HotkeyCoordinator::actionForHotkeyId(id, &actions.emplace_back())); });
        const auto pressAll = [&] {
            actions.clear();
            for (const QChar key : QString("LCKNRP"))
                desktop().keyboard().tap(QString("Ctrl+Alt+Shift+") + key);
            return eventually([&] { return actions.endsWith(Action::Pause); });
        };

        SettingsStore settings;
        const auto result = coordinator.apply({}, HotkeyCoordinator::bindingsFromSettings(settings));
        QCOMPARE(result.claimed, QStringList({"Pause detection", "Convert selected text",
                                              "Convert and replace selected text", "Not a mistake"}));
        QVERIFY(result.claimedCombos.contains("Ctrl+Alt+Shift+R"));
        QVERIFY(pressAll());
        QCOMPARE(actions, QList({Action::Convert, Action::NotMistake, Action::Replace, Action::Pause}));

        settings.setHotkeyLearnEnabled(true);
        settings.setHotkeySwitchEnabled(true);
        const auto bindings = HotkeyCoordinator::bindingsFromSettings(settings);
        coordinator.apply({}, bindings);
        QVERIFY(pressAll());
        QCOMPARE(actions.first(3), QList({Action::Learn, Action::Convert, Action::SwitchLayout}));

        coordinator.apply({.paused = true}, bindings);
        QVERIFY(pressAll());
        QCOMPARE(actions, QList{Action::Pause});

        QCOMPARE(coordinator.apply({.captureMode = true}, bindings).claimed, QStringList());
        QCOMPARE(GlobalHotkeyManager::probeX11(7, 'P'), HotkeyAvailability::Available);
    }

    void parseSequence_data()
    {
        QTest::addColumn<uint>("flags");
        QTest::addColumn<uint>("key");
        for (const char *invalid : {"", "L", "F5", "Shift+L", "Shift+1", "Ctrl+Alt+Space", "Ctrl+F25", "Ctrl+Ж", "x+y"})
            QTest::newRow(invalid) << 0U << 0U;
        QTest::newRow("Shift+F5") << 0x4004U << 0x74U;
        QTest::newRow("Meta+l") << 0x4008U << uint('L');
        QTest::newRow("Ctrl+Alt+Num+1") << 0x4003U << uint('1');
        QTest::newRow("Alt+F24, Ctrl+A") << 0x4001U << 0x87U;
    }

    void parseSequence()
    {
        uint flags = 0;
        uint key = 0;
        const bool valid = HotkeyCoordinator::parseSequence(QTest::currentDataTag(), &flags, &key);
        QTEST(flags, "flags");
        QTEST(key, "key");
        QCOMPARE(valid, key != 0);
    }

    void notices_data()
    {
        QTest::addColumn<QString>("toggle");
        QTest::addColumn<QStringList>("sequences"); // Of Learn, Convert and so on.
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("inWelcome");
        QTest::newRow("none") << "" << QStringList{"Ctrl+Alt+L"} << ": "
                              << "The settings are open; the tray icon brings them back.";
        QTest::newRow("duplicate")
            << "" << QStringList{"Ctrl+Alt+L", "alt+ctrl+l"}
            << "Shortcut cannot work: Convert selected text (Ctrl+Alt+L): Learn selected text is already set to the "
               "same keys. Click here to change it."
            << "Convert selected text (Ctrl+Alt+L) cannot be used as set. Click here to change it; the tray icon "
               "brings the settings back.";
        QTest::newRow("duplicates of Pause, which comes first")
            << "" << QStringList(6, "Meta+P")
            << "Shortcuts cannot work: Learn selected text (Meta+P), Convert selected text (Meta+P) and 3 more: each "
               "is set to the same keys as another Tolvane shortcut. Click here to change them."
            << "3 more cannot be used as set. Click here to change them; the tray icon brings the settings back.";
        QTest::newRow("invalid") << "" << QStringList{"Shift+L"}
                                 << "Shortcut cannot work: Learn selected text: set to keys that are not a valid "
                                    "shortcut. Click here to change it."
                                 << "cannot be used as set.";
        QTest::newRow("in use") << "" << QStringList{"Ctrl+Alt+T", "Ctrl+Alt+U"}
                                << "Shortcuts unavailable: Learn selected text (Ctrl+Alt+T) and Convert selected text "
                                   "(Ctrl+Alt+U): another application is already using it. Click here to change them."
                                << "cannot be used on this system.";
        QTest::newRow("virtual terminal") << "" << QStringList{"Ctrl+Alt+F3"}
                                          << "Shortcut cannot work: Learn selected text (Ctrl+Alt+F3): the system "
                                             "claims this before any application sees it. Click here to change it."
                                          << "cannot be used on this system.";
        QTest::newRow("layout toggle")
            << "grp:alt_shift_toggle" << QStringList{"Ctrl+Alt+Shift+L"}
            << "Shortcut cannot work: Learn selected text (Ctrl+Alt+Shift+L): this system switches keyboard layout "
               "with Alt+Shift, so a shortcut holding both of those keys never reaches an application. Click here to "
               "change it."
            << "cannot be used on this system.";
        QTest::newRow("of two kinds")
            << "" << QStringList{"Ctrl+Alt+T", "Ctrl+Alt+F3"}
            << "Shortcuts cannot work: Convert selected text (Ctrl+Alt+F3) and Learn selected text (Ctrl+Alt+T) cannot "
               "be used on this system. Click here to change them."
            << "cannot be used on this system.";
    }

    void notices()
    {
        QFETCH(QString, toggle);
        QFETCH(QStringList, sequences);
        QFETCH(QString, inWelcome);
        setToggle(toggle);
        XClient other;
        takeKeys(other);
        QList<HotkeyCoordinator::Binding> bindings;
        for (const QString &sequence : sequences)
            bindings.append({Action(bindings.size()), sequence, true});

        GlobalHotkeyManager manager;
        HotkeyCoordinator::NoticeInput input = {
            HotkeyCoordinator(&manager).apply({}, bindings), false,
            HotkeyCoordinator::modifierText(GlobalHotkeyManager::layoutSwitchModifiers())};

        using enum HotkeyCoordinator::NoticeKind;
        const HotkeyCoordinator::Notice notice = HotkeyCoordinator::composeNotice(input);
        QTEST(notice.title + ": " + notice.message, "notice");
        QCOMPARE(notice.kind, notice.title.isEmpty() ? None : ShortcutProblem);

        input.welcome = true;
        const HotkeyCoordinator::Notice welcome = HotkeyCoordinator::composeNotice(input);
        QVERIFY2(welcome.message.contains(inWelcome), qPrintable(welcome.message));
        QCOMPARE(welcome.kind, notice.title.isEmpty() ? Welcome : WelcomeWithProblems);
    }

    void validation()
    {
        setToggle("grp:lctrl_lwin_toggle");
        XClient other;
        takeKeys(other);
        GlobalHotkeyManager manager;
        const auto held = HotkeyCoordinator(&manager).apply({}, {{Action::Pause, "Alt+P", true}}).claimedCombos;

        const HotkeyCoordinator validator(nullptr);
        const std::pair<const char *, Kind> verdicts[] = {
            {"Alt+Q", Kind::Ok},         {"Alt+P", Kind::Ok},
            {"", Kind::Invalid},         {"Ctrl+Alt+F1", Kind::SystemReserved},
            {"Ctrl+Alt+T", Kind::InUse}, {"Meta+Ctrl+Shift+A", Kind::LayoutSwitchKeys},
        };
        for (const auto &[sequence, kind] : verdicts)
            QCOMPARE(validator.validateBindings({{Action::Learn, sequence}}, held).first().kind, kind);

        const auto pair = validator.validateBindings({{Action::Replace, "Alt+Q"}, {Action::Pause, "alt+q"}}, held);
        QVERIFY(pair[0].kind == Kind::Duplicate && pair[0].otherAction == Action::Pause);
        QVERIFY(pair[1].kind == Kind::Duplicate && pair[1].otherAction == Action::Replace);
    }
};

DESKTOP_TEST_MAIN(TestHotkeyCoordinator, QCoreApplication)
#include "tst_hotkeycoordinator.moc"
