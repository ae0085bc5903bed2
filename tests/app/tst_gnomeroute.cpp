#include "fakesystem.h"
#include "testing/childprocess.h"
#include "testing/dbuscall.h"
#include "testing/environment.h"
#include "testing/files.h"
#include "testing/gnomesession.h"
#include "testing/nestedscreen.h"
#include "testing/runningprogram.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"
#include "testing/waylandfield.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QGuiApplication>

#include <chrono>

namespace {

using namespace std::chrono_literals;

PhysicalKeyboard &keyboard()
{
    return desktop().keyboard();
}

constexpr auto fieldFocus = "Fcitx5 bridge: focus on";
constexpr auto english = "Keyboard layout switched to \"us\"";
constexpr auto russian = "Keyboard layout switched to \"ru\"";
constexpr auto listenerStart = "Fcitx5 keyboard listener started.";
constexpr auto boxFocus = "Wayland: Tolvane window with the keyboard: QDialog";
constexpr auto inputSources = "org.gnome.desktop.input-sources";
constexpr auto offered = "offering the setup at its layouts.";
constexpr auto setUpHeading = "Set up Tolvane for Wayland";
constexpr auto openedAfterDisconnect = "Wayland: still not connected; setup step";
/// Typed at full speed from the moment a field has the keyboard, which is when the set-up offers itself.
constexpr auto typedAsTheOfferComes = "privet mir ";

struct MenuItem
{
    int id = 0;
    QString label;
};

/// The items of a menu's layout as the tray reads it, sub-menus included.
void readMenu(const QDBusArgument &argument, QList<MenuItem> &items)
{
    MenuItem item;
    QVariantMap properties;
    argument.beginStructure();
    argument >> item.id >> properties;
    item.label = properties.value("label").toString();
    items.append(item);
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        readMenu(child.variant().value<QDBusArgument>(), items);
    }
    argument.endArray();
    argument.endStructure();
}

QDBusMessage callOrFail(const QString &service, const QString &path, const QString &interface, const QString &method,
                        const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = callWithin(QDBusConnection::sessionBus(), call, 5s);
    if (reply.type() != QDBusMessage::ReplyMessage)
        qFatal("%s failed: %s", qPrintable(method), qPrintable(reply.errorMessage()));
    return reply;
}

QVariant property(const QString &service, const QString &path, const QString &interface, const QString &name)
{
    return callOrFail(service, path, "org.freedesktop.DBus.Properties", "Get", {interface, name})
        .arguments()
        .value(0)
        .value<QDBusVariant>()
        .variant();
}

/// Chooses an item of the program's tray menu as the top bar does when it is clicked there. Fcitx5 has an icon in the
/// tray too, which may have come first.
void chooseFromTheTray(const QString &label)
{
    constexpr auto watcher = "org.kde.StatusNotifierWatcher";
    QString service;
    QString menu;
    int id = 0;
    waitUntil(qPrintable("the tray offers " + label), [&] {
        const QStringList registered =
            property(watcher, "/StatusNotifierWatcher", watcher, "RegisteredStatusNotifierItems").toStringList();
        for (const QString &entry : registered) {
            // The extension writes "service@/path".
            const qsizetype slash = entry.indexOf('/');
            service = entry.left(slash);
            if (service.endsWith('@'))
                service.chop(1);
            const QString path = slash < 0 ? "/StatusNotifierItem" : entry.mid(slash);
            menu = property(service, path, "org.kde.StatusNotifierItem", "Menu").value<QDBusObjectPath>().path();
            const QDBusMessage layout =
                callOrFail(service, menu, "com.canonical.dbusmenu", "GetLayout", {0, -1, QStringList{"label"}});
            QList<MenuItem> items;
            readMenu(layout.arguments().value(1).value<QDBusArgument>(), items);
            const auto item =
                std::ranges::find_if(items, [&](const MenuItem &each) { return each.label.contains(label); });
            if (item != items.end()) {
                id = item->id;
                return true;
            }
        }
        return false;
    });
    callOrFail(service, menu, "com.canonical.dbusmenu", "Event",
               {id, QString("clicked"), QVariant::fromValue(QDBusVariant(0)), 0U});
}

QString gsettings(const QStringList &arguments)
{
    return runProgram("gsettings", arguments).trimmed();
}

/// Types on into the field that has just been opened, once Fcitx5 has told the program of its focus and answers.
void typeOnAsTheOfferComes(const RunningProgram &program, qsizetype focusCount)
{
    waitUntil("the field has the keyboard", [&] { return program.log().count(fieldFocus) > focusCount; });
    const QDBusMessage ping =
        QDBusMessage::createMethodCall("org.fcitx.Fcitx5", "/", "org.freedesktop.DBus.Peer", "Ping");
    if (callWithin(QDBusConnection::sessionBus(), ping, waitingTime).type() != QDBusMessage::ReplyMessage)
        qFatal("Fcitx5 does not answer on the session bus");
    keyboard().type(typedAsTheOfferComes);
}

/// Clicks the button once the window shows it: the window shows new rows a moment after it has made them, and what
/// is shown meanwhile may have other things that name \a text, such as a heading.
[[nodiscard]] bool pressButton(RunningProgram &program, const QString &text)
{
    if (!program.shows('\n' + text + '\n'))
        return false;
    program.click(text);
    return true;
}

/// Where the coloured rail along the card's left edge lies, as the screen shows it: the columns of the card that are
/// of the warning's colour most of the way down (the countdown strip along the foot is of that colour too, but only
/// low down), from their top to the icon in their middle.
QRect railOfTheCard(RunningProgram &program)
{
    // The card's window comes before what is in it.
    const QRect card = program.placeOf("Wrong keyboard layout?");
    const NestedScreen &screen = *NestedScreen::current();
    const auto ofTheWarning = [](const QColor &colour) {
        return colour.hsvSaturation() > 150 && colour.value() > 150 && colour.hsvHue() > 15 && colour.hsvHue() < 40;
    };
    QRect rail;
    waitUntil("the card shows its rail", [&] {
        const QImage picture = desktop().screenshot().copy(QRect(screen.onDesktop(card.topLeft()), card.size()));
        QRect columns;
        for (int x = 0; x < picture.width(); ++x) {
            int coloured = 0;
            for (int y = 0; y < picture.height(); ++y)
                coloured += ofTheWarning(picture.pixelColor(x, y)) ? 1 : 0;
            if (coloured > picture.height() / 2)
                columns |= QRect(x, 0, 1, picture.height());
        }
        if (!columns.isValid())
            return false;
        const int middle = columns.center().x();
        int top = 0;
        while (top < picture.height() && !ofTheWarning(picture.pixelColor(middle, top)))
            ++top;
        int bottom = top;
        while (bottom < picture.height() && ofTheWarning(picture.pixelColor(middle, bottom)))
            ++bottom;
        const QRect found(card.x() + columns.x(), card.y() + top, columns.width(), bottom - top);
        // The picture may not have caught up with the card yet.
        return std::exchange(rail, found) == found && !found.isEmpty();
    });
    return rail;
}

enum class CardPart { YouTyped, Hint, Rail };

/// The card of a word typed on the wrong layout; a click on \a part of it switches the layout to \a layout.
[[nodiscard]] bool switchFromTheCard(RunningProgram &program, const QString &word, CardPart part, const char *layout)
{
    const qsizetype switches = program.log().count(layout);
    keyboard().type(word + ' ');
    if (!program.shows(word == "ghbdtn" ? "привет" : "руддщ"))
        return false;
    switch (part) {
    case CardPart::YouTyped:
        program.click(word);
        break;
    case CardPart::Hint:
        program.click("Click the card to switch to");
        break;
    case CardPart::Rail:
        NestedScreen::current()->click(railOfTheCard(program).center());
        break;
    }
    if (eventually([&] { return program.log().count(layout) > switches; }))
        return true;
    qWarning().noquote() << program.log().right(3000);
    return false;
}

} // namespace

class TestGnomeRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString reason = GnomeSession::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
    }

    void setUpUseAndRemove_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("closeOfferFirst");
        QTest::addColumn<QString>("ibusEngines");
        QTest::addColumn<QString>("offeredNames");
        QTest::newRow("us,ru") << "us" << false << ""
                               << "us, ru";
        QTest::newRow("de,ru, the offer closed first") << "de" << true << ""
                                                       << "de, ru";
        // Fcitx5 has its own Hangul here, and no Anthy.
        QTest::newRow("us,ru with IBus's Hangul and Anthy")
            << "us" << false << ", ('ibus', 'hangul'), ('ibus', 'anthy')"
            << "us, ru, hangul";
    }

    void setUpUseAndRemove()
    {
        QFETCH(QString, first);
        QFETCH(bool, closeOfferFirst);
        QFETCH(QString, ibusEngines);
        QFETCH(QString, offeredNames);
        const QString home = qEnvironmentVariable("HOME");
        const QString sources = "[('xkb', '" + first + "'), ('xkb', 'ru')" + ibusEngines + "]";
        const QString ibusMask =
            qEnvironmentVariable("XDG_CONFIG_HOME") + "/systemd/user/org.freedesktop.IBus.session.GNOME.service";
        // Each row is a new user; the choices of an earlier one stay in the home.
        QVERIFY(QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + "/fcitx5").removeRecursively());
        gsettings({"set", inputSources, "sources", sources});
        RunningProgram::writeSettings({});
        GnomeSession session;
        VERIFY_EVENTUALLY(session.ibusDaemon() != 0);
        const Snapshot before = snapshotOf(home);
        const ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
        const ScopedEnvironment name("XDG_CURRENT_DESKTOP", "GNOME");
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
        {
            RunningProgram program;
            QVERIFY(program.shows("Set up Tolvane for Wayland"));
            QVERIFY(program.shows("GNOME's own IBus no longer starts"));
            // The one change that does not wait for the login is told before the button is pressed.
            QVERIFY(program.shows("until you log in again, you type in " + first + " alone"));
            if (!ibusEngines.isEmpty()) {
                // So is what stops with IBus, and what takes its place.
                QVERIFY(program.shows("hangul: Fcitx5's own hangul is installed"));
                QVERIFY(program.shows("anthy: install the package fcitx5-anthy"));
                QVERIFY(!QFileInfo(ibusMask).isSymLink());
            }
            QVERIFY(pressButton(program, "Set up"));
            QVERIFY(program.shows("Done. Fcitx5 takes over at your next login; until then you type in " + first
                                  + " alone."));
            if (!ibusEngines.isEmpty())
                QVERIFY(program.shows("install fcitx5-anthy before you log in again."));
            // Until the login, as the step said: the shell keeps the first layout alone, and IBus runs on.
            QCOMPARE(gsettings({"get", inputSources, "sources"}), "[('xkb', '" + first + "')]");
            QVERIFY(QFileInfo(ibusMask).isSymLink());
            QVERIFY(session.ibusDaemon() != 0);
            QVERIFY(pressButton(program, "Install"));
            QVERIFY(program.shows("Installed. It is loaded at your next login."));
            QCOMPARE(program.terminate(), 0);
        }
        const Snapshot setUp = snapshotOf(home);
        session.logInAgain();
        // Fcitx5 takes IBus's place on the bus when it starts, and the IBus that the shell started gives way.
        VERIFY_EVENTUALLY(session.ibusDaemon() == 0);
        const QString offer = "Tolvane can give it your desktop's layouts: " + offeredNames + '.';
        if (closeOfferFirst) {
            // Closed unanswered, the offer does not come again in this run.
            RunningProgram program;
            VERIFY_EVENTUALLY(program.log().contains("Wayland: Fcitx5 is connected; the keyboard is heard."));
            {
                WaylandField field;
                typeOnAsTheOfferComes(program, 0);
                QVERIFY(program.shows(offer));
                // A click into a window that the compositor has only just shown may be lost.
                program.clickOnceHeard("Close");
                // The field closes as the card fades out, which it does all the same.
                QCOMPARE(field.finish(), typedAsTheOfferComes);
                VERIFY_EVENTUALLY(!program.screenText().contains(offer));
            }
            const qsizetype focusCount = program.log().count(fieldFocus);
            WaylandField field(WaylandField::Toolkit::Qt);
            VERIFY_EVENTUALLY(program.log().count(fieldFocus) > focusCount);
            keyboard().type("ok");
            VERIFY_EVENTUALLY(field.holds("ok"));
            QCOMPARE(program.log().count(offered), 1);
            QVERIFY2(!program.screenText().contains(offer), qPrintable(program.log().right(3000)));
            QCOMPARE(program.terminate(), 0);
        }
        RunningProgram program;
        VERIFY_EVENTUALLY(program.log().contains("Wayland: Fcitx5 is connected; the keyboard is heard."));
        {
            // Fcitx5 tells its layouts once a field has the keyboard, and the set-up offers itself then, on a card that
            // leaves the keys to the field. It waits for an answer, and leads to the set-up at that step.
            WaylandField field;
            typeOnAsTheOfferComes(program, 0);
            QVERIFY(program.shows(offer));
            QCOMPARE(program.log().count(offered), 1);
            QCOMPARE(program.keyboardFocusesOf("WaylandSetupDialog"), 0);
            program.clickOnceHeard("Set up…");
            QVERIFY(program.shows("Tolvane can give Fcitx5 your desktop's layouts: " + offeredNames + '.'));
            program.clickOnceHeard("WaylandSetupDialog", 1, "Use these");
            QVERIFY(program.shows("Fcitx5 has 2 keyboard layouts to switch between."));
            // The shell keeps the first layout alone, and Fcitx5 switches between both, from the shell's, with the
            // input methods of its own that took IBus's place; the sources wait in the record for the removal.
            // Fcitx5 tells of the new group before it writes its profile.
            const QString profile = qEnvironmentVariable("XDG_CONFIG_HOME") + "/fcitx5/profile";
            QVERIFY2(eventually([&] {
                         const QByteArray group = readFile(profile);
                         return group.contains("Default Layout=" + first.toUtf8() + '\n')
                                && group.contains("Name=keyboard-" + first.toUtf8() + '\n')
                                && group.contains("Name=keyboard-ru\n")
                                && group.contains("Name=hangul\n") == !ibusEngines.isEmpty()
                                && !group.contains("anthy");
                     }),
                     readFile(profile).constData());
            QCOMPARE(gsettings({"get", inputSources, "sources"}), "[('xkb', '" + first + "')]");
            QVERIFY(readFile(RunningProgram::dataFile("fcitx5-integration.json")).contains(sources.toUtf8()));
            // The program does not listen while one of its own windows has the keyboard, and starts again once
            // another program's has it.
            const qsizetype listening = program.log().count(listenerStart);
            program.click("Close");
            VERIFY_EVENTUALLY(program.log().count(listenerStart) > listening);
            // The "You typed" panel switches, and so does the strip along the foot of the card.
            QVERIFY(switchFromTheCard(program, "ghbdtn", CardPart::YouTyped, russian));
            if (first == "us") {
                QVERIFY(switchFromTheCard(program, "hello", CardPart::Hint, english));
                keyboard().type("hello");
                QCOMPARE(field.finish(), typedAsTheOfferComes + QString("ghbdtn руддщ hello"));
            } else {
                keyboard().type("lf");
                QCOMPARE(field.finish(), typedAsTheOfferComes + QString("ghbdtn да"));
            }
        }
        {
            const qsizetype focusCount = program.log().count(fieldFocus);
            WaylandField field(WaylandField::Toolkit::Qt);
            VERIFY_EVENTUALLY(program.log().count(fieldFocus) > focusCount);
            // So does the coloured rail along its edge.
            QVERIFY(switchFromTheCard(program, "ghbdtn", CardPart::Rail, russian));
            keyboard().type("lf");
            QCOMPARE(field.finish(), "ghbdtn да");
        }

        chooseFromTheTray("Wayland setup");
        qsizetype boxes = program.log().count(boxFocus);
        program.click("Remove…");
        // The shell places a window before it gives it the keyboard; until then the program may not know where it is.
        QVERIFY2(eventually([&] { return program.log().count(boxFocus) > boxes; }),
                 qPrintable(program.log().right(3000) + program.screenText()));
        // The card takes a click while one of the program's boxes waits for an answer.
        boxes = program.log().count(boxFocus);
        {
            const qsizetype listening = program.log().count(listenerStart);
            WaylandField field;
            VERIFY_EVENTUALLY(program.log().count(listenerStart) > listening);
            QVERIFY(switchFromTheCard(program, "ghbdtn", CardPart::YouTyped, russian));
            keyboard().type("lf");
            QCOMPARE(field.finish(), "ghbdtn да");
        }
        // The shell gives the keyboard back to the box.
        QVERIFY2(eventually([&] { return program.log().count(boxFocus) > boxes; }),
                 qPrintable(program.log().right(3000) + program.screenText()));
        boxes = program.log().count(boxFocus);
        program.click("Remove");
        QVERIFY(program.shows("Log out and back in to finish. Tolvane closes now."));
        QVERIFY2(eventually([&] { return program.log().count(boxFocus) > boxes; }),
                 qPrintable(program.log().right(3000) + program.screenText()));
        program.click("OK");
        QCOMPARE(program.process().exitCode(), 0);
        // Its settings and log stay, as with any program. What the set-up changed is as it was, but for a folder that
        // others have since filled, and what the program wrote since is gone. GNOME's settings file is read through its
        // own tool, and the files of IBus, the shell and caches are theirs.
        QVERIFY(!QFile::exists(RunningProgram::dataFile("fcitx5-integration.json")));
        const QString dataFolder = QDir(home).relativeFilePath(RunningProgram::dataFile({}));
        const QStringList others{dataFolder, ".cache/", ".config/ibus/", ".local/share/gnome-shell/",
                                 ".config/glib-2.0/settings/keyfile"};
        const QStringList left = leftBehind(before, setUp, snapshotOf(home), others);
        QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
        QCOMPARE(gsettings({"get", inputSources, "sources"}), sources);

        // Without the integration a login leaves IBus to the shell again.
        session.logInAgain();
        VERIFY_EVENTUALLY(session.ibusDaemon() != 0);
    }

    /// Fcitx5 ends while the user types: the set-up that then comes by itself, 7 s after the start or 15 s after the
    /// end, leaves every key to the field, whether it opens or finds itself up already.
    void theSetUpThatComesByItselfTakesNoKey()
    {
        QVERIFY(QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + "/fcitx5").removeRecursively());
        // One layout, which leaves nothing to offer.
        gsettings({"set", inputSources, "sources", "[('xkb', 'us')]"});
        RunningProgram::writeSettings({});
        GnomeSession session;
        VERIFY_EVENTUALLY(session.ibusDaemon() != 0);
        const ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
        const ScopedEnvironment name("XDG_CURRENT_DESKTOP", "GNOME");
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
        {
            RunningProgram program;
            QVERIFY(program.shows(setUpHeading));
            QVERIFY(pressButton(program, "Set up"));
            QVERIFY(program.shows("Done. It takes effect at your next login."));
            QVERIFY(pressButton(program, "Install"));
            QVERIFY(program.shows("Installed. It is loaded at your next login."));
            QCOMPARE(program.terminate(), 0);
        }
        session.logInAgain();
        VERIFY_EVENTUALLY(session.ibusDaemon() == 0);
        RunningProgram program;
        VERIFY_EVENTUALLY(program.log().contains("Wayland: Fcitx5 is connected; the keyboard is heard."));
        {
            WaylandField field;
            waitUntil("the field has the keyboard", [&] { return program.log().count(fieldFocus) > 0; });
            const QDBusMessage ping =
                QDBusMessage::createMethodCall("org.fcitx.Fcitx5", "/", "org.freedesktop.DBus.Peer", "Ping");
            QCOMPARE(callWithin(QDBusConnection::sessionBus(), ping, 30s).type(), QDBusMessage::ReplyMessage);
            QString typed;
            QVERIFY(field.typeOn(typed, [] { return true; }));
            session.endFcitx5();
            QVERIFY(field.typeOn(typed, [&] { return program.log().contains("Fcitx5 disconnected"); }));
            VERIFY_EVENTUALLY(program.log().contains(openedAfterDisconnect));
            QVERIFY(field.typeOn(typed, [&] { return program.screenText().contains(setUpHeading); }));
            QCOMPARE(program.keyboardFocusesOf("WaylandSetupDialog"), 0);
            QCOMPARE(field.finish(), typed);
        }
        QCOMPARE(program.terminate(), 0);
    }
};

int main(int argc, char **argv)
{
    const TestDesktop ownDesktop(TestDesktop::Tray::Present, GnomeSession::desktopSize);
    const QGuiApplication application(argc, argv);
    TestGnomeRoute test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gnomeroute.moc"
