#include "addonclient.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/bridge/fcitx5keylistener.h"
#include "fcitx5/bridge/x11fcitx5keylistener.h"
#include "fcitx5/bridge/x11fcitx5platform.h"
#include "input/x11/x11keylistener.h"
#include "testing/testdesktop.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

/// The signals of a listener, in the order they came.
class Heard : public QObject
{
public:
    explicit Heard(KeyListener *listener)
    {
        connect(listener, &KeyListener::physicalKeyPressed, this, [this] { events.append("physical"); });
        connect(listener, &KeyListener::keyPressed, this, [this](int code, const QString &text, quintptr handle) {
            events.append(QString("key %1 %2 %3").arg(code).arg(text).arg(handle, 0, 16));
        });
        connect(listener, &KeyListener::caretMoved, this, [this] { events.append("caret"); });
        connect(listener, &KeyListener::pointerPressed, this, [this] { events.append("pointer"); });
        connect(listener, &KeyListener::activeWindowChanged, this, [this] { events.append("window"); });
        connect(listener, &KeyListener::activeLayoutChanged, this, [this] { events.append("layout"); });
        connect(listener, &KeyListener::hookHealthChanged, this,
                [this](bool alive) { events.append(alive ? "alive" : "dead"); });
    }

    QStringList take() { return std::exchange(events, {}); }

    QStringList events;
};

} // namespace

/// The listeners of the Fcitx5 route, driven by a client that speaks as the addon does, on a real X server.
class TestFcitx5KeyListeners : public QObject
{
    Q_OBJECT

    /// Sends the messages and waits until the bridge has taken them all.
    static void tell(AddonClient &addon, Fcitx5Bridge &bridge, const char *type, AddonClient::Fields fields)
    {
        const QSignalSpy marker(&bridge, &Fcitx5Bridge::reservedChordsChanged);
        addon.send(type, fields);
        addon.send("RESERVED", {{"chords", ""}});
        waitUntil("the bridge reads the messages", [&] { return !marker.isEmpty(); });
    }

    static Fcitx5Bridge *listeningBridge()
    {
        auto *bridge = new Fcitx5Bridge;
        bridge->setPeerCheck([](qint64) { return true; });
        if (!bridge->listen(Fcitx5Bridge::socketPath()))
            qFatal("The bridge does not listen");
        return bridge;
    }

    static void key(AddonClient &addon, Fcitx5Bridge &bridge, const char *text, const char *im, const char *physical)
    {
        tell(addon, bridge, "KEY", {{"ctx", "1"}, {"text", text}, {"im", im}, {"physical", physical}});
    }

private Q_SLOTS:
    void withoutBridge()
    {
        Fcitx5KeyListener listener(nullptr);
        QVERIFY(!listener.isSupported());
        QCOMPARE(listener.platformName(), "Fcitx5");
        QVERIFY(!listener.prepare() && !listener.start() && !listener.isRunning());
        listener.stop();
    }

    void needsAListeningSocket()
    {
        Fcitx5Bridge bridge;
        Fcitx5KeyListener listener(&bridge);
        QVERIFY(listener.isSupported() && listener.prepare());
        QVERIFY(!listener.start());
    }

    void reportsTheAddonsKeys()
    {
        Fcitx5Bridge *bridge = listeningBridge();
        Fcitx5KeyListener listener(bridge);
        bridge->setParent(&listener);
        Heard heard(&listener);

        AddonClient addon(Fcitx5Bridge::socketPath());
        QCOMPARE(addon.sayHello().first.get("on", {}), "0"); // Not started yet: unmuted is the addon's default.
        tell(addon, *bridge, "FOCUS", {{"ctx", "1"}, {"program", "gedit"}});
        key(addon, *bridge, "a", "keyboard-us", "1");
        QVERIFY(heard.take().isEmpty()); // Nothing before start.

        QTest::ignoreMessage(QtInfoMsg, "Fcitx5 keyboard listener started.");
        QVERIFY(listener.start() && listener.start());
        QCOMPARE(heard.take(), QStringList({"alive", "layout"})); // What came before start is read again.
        QCOMPARE(addon.next().get("on", {}), "0");
        QVERIFY(!addon.receivesWithin(50)); // Told once.

        tell(addon, *bridge, "IM", {{"ctx", "1"}, {"im", "keyboard-ru"}, {"items", "keyboard-us,keyboard-ru,pinyin"}});
        key(addon, *bridge, "ф", "keyboard-ru", "1");
        key(addon, *bridge, "ф", "keyboard-ru", "0");
        key(addon, *bridge, "你好", "pinyin", "0");
        QCOMPARE(heard.take(), QStringList({"layout", "physical", "key 0 ф 10419", "key 0 ф 10419", "key 0 你好 0"}));

        tell(addon, *bridge, "FOCUS", {{"ctx", "2"}, {"program", "kate"}});
        tell(addon, *bridge, "BLUR", {{"ctx", "2"}});
        QCOMPARE(heard.take(), QStringList({"window"}));

        listener.stop();
        listener.stop();
        QCOMPARE(addon.next().get("on", {}), "1");
        QVERIFY(!addon.receivesWithin(50));
        key(addon, *bridge, "b", "keyboard-us", "1");
        tell(addon, *bridge, "IM", {{"ctx", "1"}, {"im", "keyboard-us"}, {"items", "keyboard-us,keyboard-ru"}});
        QVERIFY(heard.take().isEmpty());

        // The layouts changed meanwhile, unheard: starting again has them read.
        QTest::ignoreMessage(QtInfoMsg, "Fcitx5 keyboard listener started.");
        QVERIFY(listener.start());
        QCOMPARE(heard.take(), QStringList({"alive", "layout"}));
    }

    void startsBeforeTheAddonComes()
    {
        Fcitx5Bridge *bridge = listeningBridge();
        Fcitx5KeyListener listener(bridge);
        bridge->setParent(&listener);
        Heard heard(&listener);
        QVERIFY(listener.start());
        QCOMPARE(heard.take(), QStringList({"dead", "layout"}));
        {
            AddonClient addon(Fcitx5Bridge::socketPath());
            QCOMPARE(addon.sayHello().first.get("on", {}), "0");
            VERIFY_EVENTUALLY(heard.events == QStringList({"alive"}));
            heard.take();
        }
        VERIFY_EVENTUALLY(heard.events == QStringList({"dead"}));
    }

    void combinedHearsEachKeyOnce()
    {
        desktop().setLayouts({"us", "ru"});
        Fcitx5Bridge *bridge = listeningBridge();
        auto *fcitx5 = new Fcitx5KeyListener(bridge);
        bridge->setParent(fcitx5);
        auto *x11 = new X11KeyListener;
        const QSignalSpy x11Keys(x11, &KeyListener::keyPressed);
        X11Fcitx5KeyListener listener(x11, fcitx5);
        X11Fcitx5Platform platform(bridge);
        QCOMPARE(listener.bridge(), bridge);
        QVERIFY(listener.isSupported() && listener.prepare() && listener.start());
        Heard heard(&listener);

        desktop().keyboard().tap("a");
        VERIFY_EVENTUALLY(heard.events.contains("key 38 a 409"));
        QVERIFY(!listener.usesFcitx5());
        QVERIFY(platform.desktopMayRevertLayout()); // The X11 side's answer.
        heard.take();

        auto addon = std::make_unique<AddonClient>(Fcitx5Bridge::socketPath());
        QTest::ignoreMessage(QtInfoMsg, "X11: Fcitx5 is connected; keys and layouts come from Fcitx5.");
        addon->sayHello();
        VERIFY_EVENTUALLY(listener.usesFcitx5());
        tell(*addon, *bridge, "FOCUS", {{"ctx", "1"}, {"program", "gedit"}});
        tell(*addon, *bridge, "IM", {{"ctx", "1"}, {"im", "keyboard-us"}, {"items", "keyboard-us,keyboard-ru"}});
        QCOMPARE(platform.currentLayout(), 0x409U);
        QVERIFY(!platform.desktopMayRevertLayout());

        // The X server still hears the key, but only the addon's report passes.
        desktop().keyboard().tap("b");
        key(*addon, *bridge, "b", "keyboard-us", "1");
        VERIFY_EVENTUALLY(x11Keys.size() == 2);
        QVERIFY(listener.isRunning());
        QCOMPARE(heard.take().filter("key"), QStringList({"key 0 b 409"}));

        // So does a key that moves the caret; a click is heard by the X server alone.
        desktop().keyboard().tap("Left");
        tell(*addon, *bridge, "KEY",
             {{"ctx", "1"}, {"text", ""}, {"im", "keyboard-us"}, {"physical", "1"}, {"sym", "65361"}, {"states", "0"}});
        desktop().click({5, 5});
        VERIFY_EVENTUALLY(x11Keys.size() == 3 && heard.events.contains("pointer"));
        QCOMPARE(heard.take().filter(QRegularExpression("key|caret|pointer")),
                 QStringList({"key 0  409", "caret", "pointer"}));

        QTest::ignoreMessage(QtInfoMsg, "X11: Fcitx5 disconnected; keys and layouts come from the X server.");
        addon.reset();
        VERIFY_EVENTUALLY(!listener.usesFcitx5());
        QCOMPARE(heard.take(), QStringList({"layout"}));
        QVERIFY(platform.desktopMayRevertLayout());
        desktop().keyboard().tap("c");
        VERIFY_EVENTUALLY(heard.events.contains("key 54 c 409"));
        QCOMPARE(heard.take().filter("key"), QStringList({"key 54 c 409"}));
        desktop().keyboard().tap("Home");
        VERIFY_EVENTUALLY(heard.events.contains("caret"));
        QVERIFY(listener.isRunning());
        QCOMPARE(listener.injectedTotal(), 0);
    }

    void combinedWithoutX11Half()
    {
        Fcitx5Bridge *bridge = listeningBridge();
        auto *fcitx5 = new Fcitx5KeyListener(bridge);
        bridge->setParent(fcitx5);
        X11Fcitx5KeyListener listener(nullptr, fcitx5);
        QVERIFY(!listener.isSupported() && !listener.prepare() && !listener.start() && !listener.isRunning());
        QCOMPARE(fcitx5->parent(), &listener);
    }
};

DESKTOP_TEST_MAIN(TestFcitx5KeyListeners, QGuiApplication)
#include "tst_fcitx5keylisteners.moc"
