#include "detection/mismatchdetector.h"
#include "input/desktopplatform.h"
#include "input/hotkeyencoding.h"
#include "input/layoutdetector.h"
#include "input/synthetickeyallowance.h"
#include "input/x11/x11hotkeys.h"
#include "input/x11/x11keylistener.h"
#include "testing/keyboard.h"
#include "testing/testdesktop.h"
#include "testing/textfield.h"

#include <QSignalSpy>

#include <thread>

#include <X11/extensions/XTest.h>

class TestX11KeyListener : public QObject
{
    Q_OBJECT

private:
    static PhysicalKeyboard &keyboard() { return desktop().keyboard(); }

    /// The text of every key so far. Keys arrive in order, so a last one shows that none is still on its way.
    QString heard()
    {
        const QChar end = '\t';
        keyboard().tap("Tab");
        if (!eventually([&] { return m_text.endsWith(end); }))
            return "(incomplete) " + m_text;
        return std::exchange(m_text, {}).chopped(1);
    }

    /// Waits until every event so far has been handled, without typing.
    void catchUp()
    {
        const QSignalSpy changes(m_listener.get(), &KeyListener::activeLayoutChanged);
        desktop().lockLayout(1);
        desktop().lockLayout(0);
        waitUntil("the listener has caught up", [&] { return changes.size() == 2; });
    }

    std::unique_ptr<X11KeyListener> m_listener;
    QString m_text;
    QSet<LayoutHandle> m_handles;

private Q_SLOTS:
    void init()
    {
        desktop().setLayouts({"us", "ru"});
        m_text.clear();
        m_handles.clear();
        m_listener = std::make_unique<X11KeyListener>();
        connect(m_listener.get(), &KeyListener::keyPressed, this, [this](int, const QString &text, quintptr handle) {
            m_text += text;
            m_handles.insert(handle);
        });
        QVERIFY(m_listener->start());
    }

    void cleanup() { m_listener.reset(); }

    void hearsWhatTheApplicationGets_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("languageId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("withCapsLock");
        QTest::newRow("us") << "us" << 0x409 << "Hi, there!"
                            << "hI, THERE!";
        QTest::newRow("gr") << "gr" << 0x408 << "Άλλο προϊόν"
                            << "άΛΛΟ ΠΡΟΪΌΝ";
        QTest::newRow("ru") << "ru" << 0x419 << "Ёж, привет"
                            << "ёЖ, ПРИВЕТ";
        QTest::newRow("ua") << "uk" << 0x422 << "Їжак є ґава"
                            << "їЖАК Є ҐАВА";
        QTest::newRow("il") << "he" << 0x40D << "שלום עולם"
                            << "";
        QTest::newRow("ara") << "ar" << 0x401 << "مرحبا أنت"
                             << "";
        QTest::newRow("de") << "de" << 0x407 << "Zürich é @"
                            << "zÜRICH É @";
        QTest::newRow("fr") << "fr" << 0x40C << "Noël, fête école µ"
                            << "nOËL, FÊTE ÉCOLE µ";
    }

    void hearsWhatTheApplicationGets()
    {
        QFETCH(QString, layout);
        QFETCH(int, languageId);
        QFETCH(QString, text);
        QFETCH(QString, withCapsLock);
        TextField field;
        desktop().setLayouts({"es", layout});
        desktop().lockLayout(1);

        keyboard().type(text, layout);
        if (!withCapsLock.isEmpty()) {
            keyboard().tap("Caps_Lock");
            keyboard().type(text, layout);
            keyboard().tap("Caps_Lock");
        }

        COMPARE_EVENTUALLY(m_text, text + withCapsLock);
        QCOMPARE(field.finish(), text + withCapsLock);
        QCOMPARE(m_handles, QSet{LayoutHandle(0x10000 | languageId)});
    }

    void burstKeepsItsOrderAndItsLayouts()
    {
        const QSignalSpy physical(m_listener.get(), &KeyListener::physicalKeyPressed);
        QString expected;
        for (int word = 0; word < 200; ++word) {
            const bool russian = word % 3 == 0;
            const QString text = (russian ? "да" : "no") + QString::number(100 + word);
            desktop().lockLayout(russian);
            keyboard().type(text, russian ? "ru" : "us");
            expected += text;
        }
        QCOMPARE(expected.size(), 1000);
        QCOMPARE(heard(), expected);
        QCOMPARE(physical.size(), 1001);
    }

    void editingKeysAndShortcuts()
    {
        X11Hotkeys hotkeys;
        QVERIFY(hotkeys.registerHotkey(1, HotkeyFlag::ctrl | HotkeyFlag::alt, 'K'));
        // A move of the caret after the key's own text, which it follows.
        connect(m_listener.get(), &KeyListener::caretMoved, this, [this] { m_text += u'|'; });
        for (const char *keys : {"BackSpace", "Ctrl+A", "Left", "F5", "Ctrl+BackSpace", "Delete", "Home", "Shift",
                                 "Ctrl", "Alt", "Meta", "Shift+End", "Ctrl+V", "Ctrl+Alt+K", "Next", "KP_Home"})
            keyboard().tap(keys);
        QCOMPARE(heard(), "\b||\x7F\x7F|||||");
    }

    /// Control held while the layout switches is no shortcut; AltGr and the locks choose what the next key types.
    void layoutAndLockKeysLeaveTheWord()
    {
        desktop().setLayouts({"us", "ru"}, "grp:ctrl_shift_toggle,lv3:ralt_switch");
        connect(m_listener.get(), &KeyListener::caretMoved, this, [this] { m_text += u'|'; });
        for (const char *keys : {"Ctrl+Shift", "Shift+Ctrl", "AltGr", "Ctrl+AltGr", "Caps_Lock", "Caps_Lock",
                                 "Num_Lock", "Num_Lock", "Ctrl+Left"})
            keyboard().tap(keys);
        QCOMPARE(heard(), "|");
    }

    void clicksButNotTheWheel()
    {
        const QSignalSpy presses(m_listener.get(), &KeyListener::pointerPressed);
        XTestFakeButtonEvent(desktop().display(), 4, True, CurrentTime);
        XTestFakeButtonEvent(desktop().display(), 4, False, CurrentTime);
        desktop().click({5, 5});
        desktop().click({6, 6});
        catchUp();
        QCOMPARE(presses.size(), 2);
    }

    void deadKeyEndsWithTheLayoutOrTheListening()
    {
        desktop().setLayouts({"gr", "us"});
        keyboard().tap("semicolon");
        desktop().lockLayout(1);
        keyboard().tap("a");
        QCOMPARE(heard(), "a");

        desktop().lockLayout(0);
        QSignalSpy keys(m_listener.get(), &KeyListener::keyPressed);
        keyboard().tap("semicolon");
        COMPARE_EVENTUALLY(keys.size(), 1);
        m_listener->stop();
        QVERIFY(m_listener->start());
        keyboard().tap("a");
        QCOMPARE(heard(), "α");
    }

    void injectedKeysAreDroppedAndCounted()
    {
        QSignalSpy reports(m_listener.get(), &KeyListener::injectedInputIgnored);
        keyboard().type("by ");
        runProgram("xdotool", {"type", "robot"});
        keyboard().type("hand");
        QCOMPARE(heard(), "by hand");
        QCOMPARE(m_listener->injectedTotal(), 5);

        VERIFY_EVENTUALLY(!reports.isEmpty() && reports.last().at(1) == 5);

        // Announced only now, and so in time however slow the machine is.
        runProgram("xdotool", {"type", "own"});
        SyntheticKeyAllowance::instance().expect(2);
        QCOMPARE(heard(), "");
        QCOMPARE(m_listener->injectedTotal(), 6);
    }

    void deafWhileAnotherClientHoldsTheKeyboard_data()
    {
        QTest::addColumn<bool>("heldFromTheStart");
        QTest::addColumn<bool>("readLate");
        QTest::newRow("taken while listening") << false << false;
        QTest::newRow("held when listening starts") << true << false;
        QTest::newRow("given back before the keys are read") << false << true;
    }

    void deafWhileAnotherClientHoldsTheKeyboard()
    {
        QFETCH(bool, heldFromTheStart);
        QFETCH(bool, readLate);
        const TextField field;
        QCOMPARE(heard(), "");

        XClient lockScreen;
        if (heldFromTheStart)
            m_listener->stop();
        VERIFY_EVENTUALLY(lockScreen.grabKeyboard());
        QVERIFY(m_listener->start());
        const QSignalSpy physical(m_listener.get(), &KeyListener::physicalKeyPressed);
        keyboard().type("secret 1");
        if (!readLate)
            catchUp();
        lockScreen.ungrabKeyboard();

        keyboard().type("after");
        QCOMPARE(heard(), "after");
        QCOMPARE(physical.size(), 6);
    }

    void deafToAPromptThatCameAndWentBeforeItsKeysAreRead_data()
    {
        QTest::addColumn<bool>("grabsFirst");
        QTest::newRow("it took the keyboard, then the focus") << true;
        QTest::newRow("it took the focus, then the keyboard") << false;
    }

    void deafToAPromptThatCameAndWentBeforeItsKeysAreRead()
    {
        QFETCH(bool, grabsFirst);
        XClient other;
        const quintptr editor = other.createUnmanagedWindow();
        const quintptr prompt = other.createUnmanagedWindow();
        m_listener->stop();
        other.setFocus(editor);
        QVERIFY(m_listener->start());

        if (!grabsFirst)
            other.setFocus(prompt);
        QVERIFY(other.grabKeyboard());
        other.setFocus(prompt);
        keyboard().type("secret");
        other.ungrabKeyboard();
        if (!grabsFirst)
            other.setFocus(editor);

        catchUp();
        keyboard().type("after");
        QCOMPARE(heard(), "after");
    }

    void noticesAGrabWithoutAFocusedWindow()
    {
        XClient other;
        m_listener->stop();
        other.setFocus(0);
        QVERIFY(m_listener->start());
        QCOMPARE(heard(), "");

        VERIFY_EVENTUALLY(other.grabKeyboard());
        QTest::qSleep(450); // The pause in the typing that makes it look.
        keyboard().type("secret");
        catchUp();
        other.ungrabKeyboard();
        keyboard().type("after");
        QCOMPARE(heard(), "after");
    }

    void probingForAGrabTakesNoKeyFromTheApplication()
    {
        TextField field;
        const QString text = QString("0123456789").repeated(30);
        const std::jthread typist([&] {
            PhysicalKeyboard second;
            for (const QChar digit : text)
                second.type(digit);
        });
        // Each report makes the next key the first after a change of focus, and so a reason to probe.
        const auto probeAgain = connect(m_listener.get(), &KeyListener::keyPressed, this, [&] {
            desktop().setNumber(desktop().rootWindow(), "_NET_ACTIVE_WINDOW", field.window());
        });
        const bool complete = eventually([&] { return m_text == text; });
        disconnect(probeAgain);
        QVERIFY2(complete, qPrintable(m_text));
        QCOMPARE(field.finish(), text);
    }

    void followsNewLayoutsWhetherRunningOrNot()
    {
        keyboard().type("a");
        QCOMPARE(heard(), "a");
        desktop().setLayouts({"gr"});
        keyboard().type("a");
        QCOMPARE(heard(), "α");
        QVERIFY(m_handles.contains(0x408));

        m_listener->stop();
        QCOMPARE(DesktopPlatform::instance().installedLayoutCodes(), {"gr"});
        desktop().setLayouts({"he", "us"});
        COMPARE_EVENTUALLY(DesktopPlatform::instance().installedLayoutCodes(), QStringList({"he", "us"}));
    }

    void ownHotkeyIsNoForeignGrab()
    {
        X11Hotkeys hotkeys;
        const QSignalSpy pressed(&hotkeys, &X11Hotkeys::pressed);
        QVERIFY(hotkeys.registerHotkey(1, HotkeyFlag::win, 'L'));

        keyboard().press("Meta+L");
        COMPARE_EVENTUALLY(m_text, "l");
        keyboard().release("Meta+L");
        keyboard().type("on");
        QCOMPARE(heard(), "lon");
        COMPARE_EVENTUALLY(pressed.size(), 1);
    }

    void nothingIsReportedAfterStop()
    {
        keyboard().type("unread");
        m_listener->stop();
        QVERIFY(m_listener->start());

        connect(m_listener.get(), &KeyListener::physicalKeyPressed, m_listener.get(), &KeyListener::stop,
                Qt::SingleShotConnection);
        keyboard().type("queued");
        VERIFY_EVENTUALLY(!m_listener->isRunning());
        keyboard().type("stopped");
        keyboard().press("Shift");

        QVERIFY(m_listener->start());
        keyboard().tap("a");
        keyboard().release("Shift");
        QCOMPARE(heard(), "A");
    }

    void eventsReadDuringARoundTripDoNotWaitForTheNextKey()
    {
        // While it is handling the first key, which takes a round trip for the names of the layouts.
        const auto typeMore = [] {
            keyboard().type("bc");
            X11Desktop::invalidateRulesNames();
        };
        connect(m_listener.get(), &KeyListener::keyPressed, this, typeMore, Qt::SingleShotConnection);
        keyboard().type("az");
        COMPARE_EVENTUALLY(m_text, "azbc");

        // While it starts.
        m_listener->stop();
        const QSignalSpy workspaces(m_listener.get(), &KeyListener::activeWorkspaceChanged);
        desktop().setNumber(desktop().rootWindow(), "_NET_CURRENT_DESKTOP", 0);
        QVERIFY(m_listener->start());
        COMPARE_EVENTUALLY(workspaces.size(), 1);
    }

    void tellsOfWindowsLayoutsAndWorkspaces()
    {
        QSignalSpy windows(m_listener.get(), &KeyListener::activeWindowChanged);
        QSignalSpy layouts(m_listener.get(), &KeyListener::activeLayoutChanged);
        QSignalSpy workspaces(m_listener.get(), &KeyListener::activeWorkspaceChanged);

        const TextField field;
        VERIFY_EVENTUALLY(!windows.isEmpty());
        keyboard().type("Shift");
        desktop().lockLayout(1);
        desktop().switchWorkspace(1);
        desktop().switchWorkspace(0);
        COMPARE_EVENTUALLY(workspaces.size(), 2);
        QCOMPARE(layouts.size(), 1);
    }

    void makesTheDetectorWarn_data()
    {
        QTest::addColumn<QString>("meant");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("word");
        const std::pair<const char *, const char *> words[] = {{"gr", "καλημέρα"}, {"ru", "привет"}, {"uk", "привіт"},
                                                               {"he", "ילדים"},    {"ar", "العالم"}, {"de", "zwischen"},
                                                               {"fr", "maison"}};
        for (const auto &[layout, word] : words) {
            QTest::addRow("%s on us", layout) << layout << "us" << word;
            QTest::addRow("us on %s", layout) << "us" << layout << "analyze";
        }
    }

    void makesTheDetectorWarn()
    {
        QFETCH(QString, meant);
        QFETCH(QString, active);
        QFETCH(QString, word);
        desktop().setLayouts({meant, active});
        desktop().lockLayout(1);
        QCOMPARE(heard(), "");

        LayoutDetector layouts;
        MismatchDetector detector;
        detector.model().runtimeMaps().setKeymapSource([] { return DesktopPlatform::instance().layoutKeymaps(); });
        QVERIFY(detector.model().refreshRuntimeMaps());
        detector.setInstalledLayouts(LayoutDetector::queryInstalledLayouts());
        connect(m_listener.get(), &KeyListener::keyPressed, &detector, [&](int, const QString &text, quintptr handle) {
            layouts.observeLayoutHandle(handle);
            detector.setActiveLayout(layouts.currentLayoutCode(), handle);
            detector.processKey(text);
        });
        const QSignalSpy warnings(&detector, &MismatchDetector::mismatchDetected);

        keyboard().type(word + ' ', meant);
        heard();
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings[0][2], meant);
        QCOMPARE(warnings[0][4], word);
    }
};

DESKTOP_TEST_MAIN(TestX11KeyListener, QCoreApplication)
#include "tst_x11keylistener.moc"
