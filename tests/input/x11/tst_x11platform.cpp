#include "input/desktopplatform.h"
#include "input/x11/x11desktop.h"
#include "testing/keyboard.h"
#include "testing/testdesktop.h"
#include "testing/textfield.h"

#include <thread>

// Xlib's header would break Qt Test's macros.
extern "C" int XQLength(Display *display);
extern "C" unsigned char XKeysymToKeycode(Display *display, unsigned long keysym);

class TestX11Platform : public QObject
{
    Q_OBJECT

private:
    static DesktopPlatform &platform() { return DesktopPlatform::instance(); }

    static void setLayouts(const QStringList &layouts)
    {
        desktop().setLayouts(layouts);
        X11Desktop::invalidateRulesNames();
    }

private Q_SLOTS:
    void installedLayouts_data()
    {
        using Handles = QList<LayoutHandle>;
        QTest::addColumn<QStringList>("layouts");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<Handles>("handles");
        QTest::newRow("named after countries")
            << QStringList{"us", "ua", "il", "ara"} << QStringList{"us", "uk", "he", "ar"}
            << Handles{0x409, 0x10422, 0x2040D, 0x30401};
        QTest::newRow("two of a language") << QStringList{"gb", "us"} << QStringList{"us"} << Handles{0x409, 0x10409};
        QTest::newRow("an unknown one") << QStringList{"pl", "gr"} << QStringList{"gr"} << Handles{0, 0x10408};
        QTest::newRow("more than a keymap holds")
            << QStringList{"us", "gr", "de", "fr", "ru"} << QStringList{"us", "gr", "de", "fr"}
            << Handles{0x409, 0x10408, 0x20407, 0x3040C};
    }

    void installedLayouts()
    {
        QFETCH(QStringList, layouts);
        QFETCH(QList<LayoutHandle>, handles);
        setLayouts(layouts);
        QTEST(platform().installedLayoutCodes(), "codes");
        QCOMPARE(platform().installedLayouts(), handles);
        QCOMPARE(platform().layoutKeymaps().size(), handles.size() - handles.count(0));

        QVERIFY(platform().activateLayout(handles.last()));
        QCOMPARE(desktop().activeLayout(), handles.size() - 1);
        QCOMPARE(platform().currentLayout(), handles.last());
        QVERIFY(platform().isLayoutActive(handles.last()));
        QVERIFY(!platform().isLayoutActive(handles.first()));
    }

    void keymapsAreThoseOfTheLayouts()
    {
        for (const QStringList &layouts : {allLayoutCodes().first(4), allLayoutCodes().last(4)}) {
            setLayouts(layouts);
            const QList<LayoutKeymap> keymaps = platform().layoutKeymaps();
            const QList<LayoutKeymap> expected = keymapsOf(layouts);
            QCOMPARE(keymaps.size(), expected.size());
            for (qsizetype i = 0; i < keymaps.size(); ++i) {
                QCOMPARE(keymaps[i].handle, expected[i].handle);
                QCOMPARE(keymaps[i].layoutCode, expected[i].layoutCode);
                for (const auto &[character, stroke] : expected[i].charToKey.asKeyValueRange()) {
                    if (character.isLetter())
                        QCOMPARE(keymaps[i].charToKey.value(character), stroke);
                }
            }
        }

        const LayoutKeymap french = platform().layoutKeymaps().last();
        QCOMPARE(french.keyToChar.value(packKeyStroke(keyCodeOf("q"), 0)), 'a');
        QCOMPARE(french.charToKey.value('A'), packKeyStroke(keyCodeOf("q"), 1));
        QCOMPARE(french.charToKey.value('7'), packKeyStroke(keyCodeOf("7"), 1));
        QVERIFY(!french.keyToChar.contains(packKeyStroke(keyCodeOf("KP_Divide"), 0)));
        QVERIFY(!french.keyToChar.contains(packKeyStroke(keyCodeOf("bracketleft"), 0)));
    }

    void focusedWindowAndItsProgram()
    {
        const TextField first;
        const TextField second;
        QCOMPARE(platform().activeWindow(), second.window());
        desktop().activate(first.window());
        QCOMPARE(platform().activeWindow(), first.window());
        QCOMPARE(platform().exeNameForWindow(first.window()), TextField::exeName);

        const QRect geometry = desktop().geometryOf(first.window());
        QPoint center;
        QVERIFY(platform().windowCenter(first.window(), &center));
        QCOMPARE(center, geometry.topLeft() + QPoint(geometry.width() / 2, geometry.height() / 2));
    }

    void aWindowCannotLieAboutItsProgram()
    {
        XClient client;
        const quintptr window = client.createWindow({0, 0, 10, 10});
        client.setNumber(window, "_NET_WM_PID", 1);
        QCOMPARE(platform().exeNameForWindow(window), "tst_x11platform");
    }

    void windowsThatVanish()
    {
        // Made and destroyed by a client of their own while they are being asked about.
        std::atomic<quintptr> latest = 0;
        std::atomic<bool> done = false;
        std::jthread churn([&] {
            XClient client;
            while (!done) {
                latest = client.createWindow({10, 20, 100, 50});
                client.destroyWindow(latest);
            }
        });
        bool sound = true;
        for (int round = 0; round < 2000; ++round) {
            QPoint center(-1, -1);
            const bool found = platform().windowCenter(latest, &center);
            sound = sound && center == (found ? QPoint(60, 45) : QPoint(-1, -1));
        }
        done = true;
        churn.join();
        QVERIFY(sound);

        QPoint center;
        QVERIFY(!platform().windowCenter(latest, &center));
        COMPARE_EVENTUALLY(platform().exeNameForWindow(latest), "");
    }

    void unaskedEventsDoNotPileUp()
    {
        constexpr int mod3 = 5;
        QVERIFY(XKeysymToKeycode(X11Desktop::sharedDisplay(), 'c') != 0);
        for (int change = 0; change < 10; ++change) {
            desktop().assignModifier(keyCodeOf(change % 2 ? "F1" : "F2"), mod3);
            platform().currentLayout();
        }
        QCOMPARE(XQLength(X11Desktop::sharedDisplay()), 0);
    }
};

DESKTOP_TEST_MAIN(TestX11Platform, QCoreApplication)
#include "tst_x11platform.moc"
