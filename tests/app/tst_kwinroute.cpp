#include "fakesystem.h"
#include "fcitx5/setup/changerecord.h"
#include "testing/childprocess.h"
#include "testing/dbuscall.h"
#include "testing/environment.h"
#include "testing/files.h"
#include "testing/kwinsession.h"
#include "testing/nestedscreen.h"
#include "testing/runningprogram.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"
#include "testing/waylandfield.h"
#include "testing/xclient.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

#include <chrono>
#include <cmath>

namespace {

PhysicalKeyboard &keyboard()
{
    return desktop().keyboard();
}

constexpr auto fieldFocus = "Fcitx5 bridge: focus on";
constexpr auto warning = "Toast[ warning ] Wrong keyboard layout?";
constexpr auto russian = "Keyboard layout switched to \"ru\"";

constexpr auto offered = "offering the setup at its layouts.";
/// Typed at full speed from the moment a field has the keyboard, which is when the set-up offers itself.
constexpr auto typedAsTheOfferComes = "privet mir ";

/// Fcitx5 tells the program that a field has the focus as it asks KWin for the field's keys, and keys that KWin has
/// before it has handled that go to the field past Fcitx5. Once Fcitx5 has answered a call, its request is with KWin,
/// and a round trip with KWin has it handled.
void waitUntilFcitx5HasTheKeys(const KWinSession &session)
{
    const QDBusMessage ping =
        QDBusMessage::createMethodCall("org.fcitx.Fcitx5", "/", "org.freedesktop.DBus.Peer", "Ping");
    if (callWithin(QDBusConnection::sessionBus(), ping, waitingTime).type() != QDBusMessage::ReplyMessage)
        qFatal("Fcitx5 does not answer on the session bus");
    session.roundTrip();
}

/// Types on into the field that has just been opened, once Fcitx5 has the keys of the field whose focus it reports
/// after \a focusCount.
void typeOnAsTheOfferComes(const KWinSession &session, const RunningProgram &program, qsizetype focusCount)
{
    waitUntil("the field has the keyboard", [&] { return program.log().count(fieldFocus) > focusCount; });
    waitUntilFcitx5HasTheKeys(session);
    keyboard().type(typedAsTheOfferComes);
}

constexpr auto setUpHeading = "Set up Tolvane for Wayland";
constexpr auto connected = "Wayland: Fcitx5 is connected; the keyboard is heard.";
constexpr auto openedAfterDisconnect = "Wayland: still not connected; setup step";

/// KDE's tool for its settings files, of Plasma 6 or 5.
QString settingsWriter()
{
    const QString tool = QStandardPaths::findExecutable("kwriteconfig6");
    return tool.isEmpty() ? QStandardPaths::findExecutable("kwriteconfig5") : tool;
}

constexpr auto fcitx5Entry = "/usr/share/applications/org.fcitx.Fcitx5.desktop";

/// What the page writes.
void chooseFcitx5OnTheVirtualKeyboardPage()
{
    runProgram(settingsWriter(), {"--file", "kwinrc", "--group", "Wayland", "--key", "InputMethod", fcitx5Entry});
}

/// What the page writes for None.
void chooseNoneOnTheVirtualKeyboardPage()
{
    runProgram(settingsWriter(), {"--file", "kwinrc", "--group", "Wayland", "--key", "InputMethod", "--delete"});
}

/// A fresh install's set-up up to the login that starts Fcitx5: the window comes by itself, System Settings cannot
/// open here, so the user chooses Fcitx 5 on its page by hand, and the addon goes in.
void setUpUntilTheLogin()
{
    RunningProgram program;
    QVERIFY(program.shows(setUpHeading));
    const qsizetype boxes = program.keyboardFocusesOf("QDialog");
    // It came by itself, without the keyboard, which a click gives it.
    program.clickOnceHeard("Open settings");
    QVERIFY(program.shows("Settings did not open"));
    program.clickOnceHeard("QDialog", boxes + 1, "OK");
    chooseFcitx5OnTheVirtualKeyboardPage();
    program.click("Check again");
    QVERIFY(program.shows("Fcitx 5 is the Virtual Keyboard in System Settings."));
    program.click("Install");
    QVERIFY(program.shows("Installed. It is loaded at your next login."));
    QCOMPARE(program.terminate(), 0);
}

/// As the page applies a choice, of Fcitx5 or of None: KWin hears of it at once, and starts or ends its input method.
void applyOnTheVirtualKeyboardPage(bool fcitx5)
{
    fcitx5 ? chooseFcitx5OnTheVirtualKeyboardPage() : chooseNoneOnTheVirtualKeyboardPage();
    // KDE's notice of changed settings names each key as bytes; the writer of Plasma 5 cannot send it.
    QStringList key;
    for (const char c : QByteArray("InputMethod"))
        key.append(QString::number(int(c)));
    runProgram("gdbus",
               {"emit", "--session", "--object-path", "/kwinrc", "--signal", "org.kde.kconfig.notify.ConfigChanged",
                QString("{'Wayland': [@ay [%1]]}").arg(key.join(", "))});
}

/// Whether KWin has an input method to run, as its virtual keyboard tells; it ends the one it ran when it has none.
bool kwinHasAnInputMethod()
{
    QDBusMessage get =
        QDBusMessage::createMethodCall("org.kde.KWin", "/VirtualKeyboard", "org.freedesktop.DBus.Properties", "Get");
    get << "org.kde.kwin.VirtualKeyboard"
        << "available";
    const QDBusMessage reply = callWithin(QDBusConnection::sessionBus(), get, waitingTime);
    if (reply.type() != QDBusMessage::ReplyMessage)
        qFatal("KWin does not tell whether it has an input method");
    return reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

/// The layouts that KWin says it uses, as gdbus prints its answer.
QString kwinsLayouts()
{
    return runProgram("gdbus", {"call", "--session", "--dest", "org.kde.keyboard", "--object-path", "/Layouts",
                                "--method", "org.kde.KeyboardLayouts.getLayoutsList"});
}

/// The tray's strip along the top of the session's screen holds the program's icon, its only orange thing, and
/// Fcitx5's. Fcitx5, which KWin starts at the login, docks its icon in its own time, and the tray may move the
/// program's to make room for it: the program's is found once both are docked and it is drawn where the tray put it.
QPoint trayIcon(const KWinSession &session, RunningProgram &program)
{
    constexpr int trayHeight = 28;
    constexpr qsizetype iconCount = 2;
    const QPoint origin = session.onDesktop({0, 0});
    const XClient xwayland;
    QRect icon;
    waitUntil("the tray shows the icon beside Fcitx5's", [&] {
        const QList<XClient::Embedded> docked = xwayland.embeddedAt({0, 0});
        const auto own = std::ranges::find(docked, program.process().id(), &XClient::Embedded::processId);
        if (docked.size() < iconCount || own == docked.end())
            return false;
        const QImage screen = desktop().screenshot();
        QRect orange;
        for (int y = origin.y(); y < origin.y() + trayHeight; ++y) {
            for (int x = origin.x(); x < screen.width(); ++x) {
                const QColor colour = screen.pixelColor(x, y);
                if (colour.hsvSaturation() > 120 && colour.hsvHue() > 15 && colour.hsvHue() < 50)
                    orange |= QRect(x, y, 1, 1);
            }
        }
        // The picture may not have caught up with the tray yet.
        const QRect place(session.onDesktop(own->geometry.topLeft()), own->geometry.size());
        return orange.isValid() && place.contains(orange) && std::exchange(icon, orange) == orange;
    });
    return icon.center();
}

/// The runs of a menu's rows, from the top, that are drawn in and too tall for a separator or the frame: its entries.
/// An entry that the pointer marks is still one run.
QList<QRect> entriesIn(const QImage &menu)
{
    constexpr int frame = 3;
    constexpr int corner = 6;
    constexpr int lowestEntry = 5;
    constexpr int inkDifference = 60;
    QHash<QRgb, int> counts;
    for (int y = 0; y < menu.height(); ++y) {
        for (int x = 0; x < menu.width(); ++x)
            ++counts[menu.pixel(x, y)];
    }
    // The background is what most of the menu shows.
    QRgb mostShown = 0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        if (count.value() > counts.value(mostShown))
            mostShown = count.key();
    }
    const QColor background(mostShown);
    const auto drawnIn = [&](int y) {
        for (int x = corner; x < menu.width() - corner; ++x) {
            const QColor colour = menu.pixelColor(x, y);
            if (std::abs(colour.red() - background.red()) + std::abs(colour.green() - background.green())
                    + std::abs(colour.blue() - background.blue())
                > inkDifference) {
                return true;
            }
        }
        return false;
    };
    QList<QRect> entries;
    int top = -1;
    for (int y = frame; y <= menu.height() - frame; ++y) {
        const bool drawn = y < menu.height() - frame && drawnIn(y);
        if (drawn && top < 0) {
            top = y;
        } else if (!drawn && top >= 0) {
            if (y - top >= lowestEntry)
                entries.append(QRect(0, top, menu.width(), y - top));
            top = -1;
        }
    }
    return entries;
}

/// Its menu, opened from the tray, and its second entry chosen: Pause detection, then Wayland setup. The reader does
/// not see menus, so the menu is found among the program's windows on the session's screen, and its entries in its
/// picture once that has come to rest (KWin fades and slides menus in).
void openSetUpFromTheTray(const KWinSession &session, RunningProgram &program, const QString &desktopDisplay)
{
    constexpr qsizetype entryCount = 5; // Pause detection, Wayland setup, Settings, Help, Quit Tolvane
    const QPoint icon = trayIcon(session, program);
    {
        const ScopedEnvironment display("DISPLAY", desktopDisplay);
        runProgram("xdotool", {"mousemove", QString::number(icon.x()), QString::number(icon.y()), "click", "3"});
    }
    const XClient xwayland;
    QRect menu;
    QImage picture;
    QList<QRect> entries;
    waitUntil("the tray menu is open and at rest", [&] {
        // Not a card, which Qt marks as a tool, nor the icon's tooltip.
        const QList<QRect> menus =
            xwayland.popupsOf(program.process().id(), {"_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_TOOLTIP"});
        if (menus.isEmpty())
            return false;
        // The pointer may have opened the submenu of the first entry beside it, which is shorter.
        const QRect shown = *std::ranges::max_element(menus, {}, &QRect::height);
        const QImage now = desktop().screenshot().copy(QRect(session.onDesktop(shown.topLeft()), shown.size()));
        const bool placed = std::exchange(menu, shown) == shown;
        const bool resting = std::exchange(picture, now) == now && placed;
        entries = entriesIn(now);
        return resting && entries.size() == entryCount;
    });
    const qsizetype focuses = program.keyboardFocusesOf("WaylandSetupDialog");
    session.click(menu.topLeft() + QPoint(menu.width() / 2, entries.at(1).center().y()));
    waitUntil("the set-up has the keyboard", [&] { return program.keyboardFocusesOf("WaylandSetupDialog") > focuses; });
}

/// The session's screen below its tray, on the test's desktop.
QRect belowTheTray(const KWinSession &session)
{
    constexpr int trayHeight = 28;
    return QRect(session.onDesktop({0, trayHeight}), session.onDesktop({1280, 800})) & desktop().screenshot().rect();
}

/// Where the window that has opened since the picture \a before of the screen below the tray lies on the session's
/// screen.
QRect placeOfNewWindow(const KWinSession &session, const QImage &before)
{
    const QRect area = belowTheTray(session);
    QRect changed;
    waitUntil("the new window is drawn", [&] {
        changed = changedArea(before, desktop().restingScreenshot(area));
        return changed.isValid();
    });
    return changed.translated(area.topLeft() - session.onDesktop({0, 0}));
}

/// Moves the pointer from \a from to \a to on the session's screen as a hand does, a few pixels a frame. Unlike a jump,
/// a glide off one of Xwayland's windows onto a Wayland window or the bare desktop brings that window no Leave.
void glide(const KWinSession &session, QPoint from, QPoint to)
{
    constexpr double stepPixels = 6;
    constexpr int frameMs = 16;
    const QPoint way = to - from;
    const int steps = std::max(1, int(std::ceil(std::hypot(way.x(), way.y()) / stepPixels)));
    for (int step = 1; step <= steps; ++step) {
        desktop().movePointer(session.onDesktop(from + way * step / steps));
        QTest::qWait(frameMs);
    }
}

} // namespace

class TestKWinRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString reason = KWinSession::unavailableReason(); !reason.isEmpty())
            QSKIP(qPrintable(reason));
        if (settingsWriter().isEmpty())
            QSKIP("KDE's kwriteconfig6 or kwriteconfig5 is not installed");
    }

    void setUpUseAndRemove_data()
    {
        QTest::addColumn<QByteArray>("layouts");
        QTest::addColumn<bool>("closeOfferFirst");
        QTest::addColumn<QByteArray>("chosenSince");
        QTest::newRow("us,ru") << QByteArray("us,ru") << false << QByteArray();
        QTest::newRow("de,ru") << QByteArray("de,ru") << false << QByteArray();
        QTest::newRow("us,ru,de, the offer closed first") << QByteArray("us,ru,de") << true << QByteArray();
        QTest::newRow("de,ru, then two others chosen") << QByteArray("de,ru") << false << QByteArray("fr,ru");
    }

    void setUpUseAndRemove()
    {
        QFETCH(QByteArray, layouts);
        QFETCH(bool, closeOfferFirst);
        QFETCH(QByteArray, chosenSince);
        const QString home = qEnvironmentVariable("HOME");
        const QString kxkbrc = qEnvironmentVariable("XDG_CONFIG_HOME") + "/kxkbrc";
        // As KDE's System Settings writes them.
        const auto kdeLayouts = [](const QByteArray &list) {
            return "[Layout]\nDisplayNames=" + QByteArray(list.count(','), ',') + "\nLayoutList=" + list
                   + "\nUse=true\nVariantList=" + QByteArray(list.count(','), ',') + '\n';
        };
        // Each row is a new user; the choices of an earlier one stay in the home.
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/kwinrc");
        QVERIFY(QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + "/fcitx5").removeRecursively());
        writeFile(kxkbrc, kdeLayouts(layouts));
        RunningProgram::writeSettings({});
        const Snapshot before = snapshotOf(home);
        const QString desktopDisplay = qEnvironmentVariable("DISPLAY");
        KWinSession session;
        const ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
        const ScopedEnvironment name("XDG_CURRENT_DESKTOP", "KDE");
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
        setUpUntilTheLogin();
        if (QTest::currentTestFailed())
            return;
        const Snapshot setUp = snapshotOf(home);
        session.logInAgain();
        // As KWin's input method, Fcitx5 writes its own layout into kxkbrc: the user's others are gone from KDE.
        if (!eventually([&] { return readFile(kxkbrc).contains("\nLayoutList=us\n"); }))
            QFAIL(readFile(kxkbrc).constData());
        const QString names = QString(layouts).replace(",", ", ");
        const QString offer = "Tolvane can give it your desktop's layouts: " + names + ".";
        if (closeOfferFirst) {
            // Closed unanswered, the offer does not come again in this run.
            RunningProgram program;
            VERIFY_EVENTUALLY(program.log().contains("Wayland: Fcitx5 is connected; the keyboard is heard."));
            {
                WaylandField field;
                typeOnAsTheOfferComes(session, program, 0);
                QVERIFY(program.shows(offer));
                // A click into a window that the compositor has only just shown may be lost.
                program.clickOnceHeard("Close");
                // The field closes as the card fades out, which it does all the same.
                QCOMPARE(field.finish(), typedAsTheOfferComes);
                VERIFY_EVENTUALLY(!program.screenText().contains(offer));
            }
            WaylandField field(WaylandField::Toolkit::Qt);
            VERIFY_EVENTUALLY(program.log().contains(QRegularExpression("Fcitx5 bridge: focus on \\w+ of qtfield ")));
            waitUntilFcitx5HasTheKeys(session);
            keyboard().type("ok");
            VERIFY_EVENTUALLY(field.holds("ok"));
            QCOMPARE(program.log().count(offered), 1);
            QVERIFY2(!program.screenText().contains(offer), qPrintable(program.log().right(3000)));
            QCOMPARE(program.terminate(), 0);
        }
        RunningProgram program;
        VERIFY_EVENTUALLY(program.log().contains("Wayland: Fcitx5 is connected; the keyboard is heard."));
        const QByteArray first = layouts.left(layouts.indexOf(','));
        {
            // Fcitx5 tells its layouts once a field has the keyboard, and the set-up offers itself then, on a card that
            // leaves the keys to the field. It waits for an answer, and leads to the set-up at that step.
            WaylandField field;
            typeOnAsTheOfferComes(session, program, 0);
            QVERIFY(program.shows(offer));
            QCOMPARE(program.log().count(offered), 1);
            QCOMPARE(program.keyboardFocusesOf("WaylandSetupDialog"), 0);
            program.clickOnceHeard("Set up…");
            QVERIFY(program.shows("Tolvane can give Fcitx5 your desktop's layouts: " + names + "."));
            program.clickOnceHeard("WaylandSetupDialog", 1, "Use these");
            if (!program.shows(
                    QString("Fcitx5 has %1 keyboard layouts to switch between.").arg(layouts.count(',') + 1)))
                QFAIL(readFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/fcitx5/profile").constData());
            // KDE has the user's first layout, not one that Fcitx5 chose.
            if (!eventually([&] { return readFile(kxkbrc).contains("\nLayoutList=" + first + "\n"); }))
                QFAIL(readFile(kxkbrc).constData());
            const qsizetype focusCount = program.log().count(fieldFocus);
            program.click("Close");
            VERIFY_EVENTUALLY(program.log().count(fieldFocus) > focusCount);
            waitUntilFcitx5HasTheKeys(session);

            // The "You typed" panel switches.
            keyboard().type("ghbdtn ");
            QVERIFY(program.shows("привет"));
            program.click("ghbdtn");
            VERIFY_EVENTUALLY(program.log().count(russian) > 0);
            keyboard().type("lf");
            QCOMPARE(field.finish(), typedAsTheOfferComes + QString("ghbdtn да"));
        }
        {
            // As the last field closes, Fcitx5 focuses other contexts for a moment: this one is known by its program.
            WaylandField field(WaylandField::Toolkit::Qt);
            VERIFY_EVENTUALLY(program.log().contains(QRegularExpression("Fcitx5 bridge: focus on \\w+ of qtfield ")));
            waitUntilFcitx5HasTheKeys(session);
            const qsizetype warningCount = program.log().count(warning);
            keyboard().type("ghbdtn ");
            VERIFY_EVENTUALLY(program.log().count(warning) > warningCount);
            QVERIFY(program.shows("привет"));
            QVERIFY(field.holds("ghbdtn "));
            // So does the strip along the foot of the card.
            const qsizetype russianCount = program.log().count(russian);
            program.click("Click the card to switch to");
            VERIFY_EVENTUALLY(program.log().count(russian) > russianCount);
            keyboard().type("lf");
            QVERIFY(field.holds("ghbdtn да"));
        }
        if (!chosenSince.isEmpty())
            writeFile(kxkbrc, kdeLayouts(chosenSince));

        openSetUpFromTheTray(session, program, desktopDisplay);
        const qsizetype boxes = program.keyboardFocusesOf("QDialog");
        program.click("Remove…");
        program.clickOnceHeard("QDialog", boxes + 1, "Remove");
        QVERIFY(program.shows("Log out and back in to finish. Tolvane closes now."));
        QVERIFY(program.shows("KWin no longer starts Fcitx5: the Virtual Keyboard in System Settings is back to None"));
        program.clickOnceHeard("QDialog", boxes + 2, "OK");
        QCOMPARE(program.process().exitCode(), 0);
        // Its settings and log stay, as with any program. What the set-up changed is as it was, and KDE has its layouts
        // back, or those that the user chose since. The choice on the Virtual Keyboard page is the user's, and the
        // files of KWin and caches are theirs.
        QVERIFY(
            !Fcitx5Integration::readChangeRecord(RunningProgram::dataFile("fcitx5-integration.json")).holdsChanges());
        const QString dataFolder = QDir(home).relativeFilePath(RunningProgram::dataFile({}));
        const QStringList others{dataFolder,       ".cache/",
                                 ".config/kwin",   ".config/kscreenlockerrc",
                                 ".config/kxkbrc", ".config/kglobalshortcutsrc"};
        const QStringList left = leftBehind(before, setUp, snapshotOf(home), others);
        QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
        // But for the blank line that Fcitx5 writes after the group.
        const QByteArray kept = kdeLayouts(chosenSince.isEmpty() ? layouts : chosenSince).trimmed();
        QCOMPARE(readFile(kxkbrc).trimmed(), kept);

        // KWin started no input method before the set-up, and starts none again: it ends Fcitx5 now, and no login
        // starts it to shrink KDE's layouts again, not even one before the user goes to the Virtual Keyboard page.
        VERIFY_EVENTUALLY(!kwinHasAnInputMethod());
        session.logInAgain();
        QVERIFY(!kwinHasAnInputMethod());
        chooseNoneOnTheVirtualKeyboardPage();
        QCOMPARE(readFile(kxkbrc).trimmed(), kept);
    }

    void systemLayoutsSetUpUseAndRemove_data()
    {
        QTest::addColumn<QByteArray>("kxkbrc");
        QTest::newRow("no kxkbrc") << QByteArray();
        // As KDE leaves it when the user set only an option on its keyboard page.
        QTest::newRow("a kxkbrc with only other keys")
            << QByteArray("[$Version]\nupdate_info=kxkb.upd:remove-empty-lists,kxkb.upd:add-back-resetoptions\n\n"
                          "[Layout]\nOptions=grp:alt_shift_toggle\nResetOldOptions=true\n");
    }

    /// The user never chose layouts on KDE's keyboard page: KWin has the system's, which no file in the home names,
    /// and Fcitx5 under KWin writes its one layout into kxkbrc.
    void systemLayoutsSetUpUseAndRemove()
    {
        QFETCH(QByteArray, kxkbrc);
        const QString kxkbrcPath = qEnvironmentVariable("XDG_CONFIG_HOME") + "/kxkbrc";
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/kwinrc");
        QVERIFY(QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + "/fcitx5").removeRecursively());
        QFile::remove(kxkbrcPath);
        if (!kxkbrc.isNull())
            writeFile(kxkbrcPath, kxkbrc);
        RunningProgram::writeSettings({});
        const QString desktopDisplay = qEnvironmentVariable("DISPLAY");
        const QList<std::pair<const char *, QString>> systemLayouts{{"XKB_DEFAULT_LAYOUT", "us,ru"}};
        KWinSession session(systemLayouts);
        const ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
        const ScopedEnvironment name("XDG_CURRENT_DESKTOP", "KDE");
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
        QVERIFY2(kwinsLayouts().contains("'ru'"), qPrintable(kwinsLayouts()));
        setUpUntilTheLogin();
        if (QTest::currentTestFailed())
            return;
        session.logInAgain();
        if (!eventually([&] { return readFile(kxkbrcPath).contains("\nLayoutList=us\n"); }))
            QFAIL(readFile(kxkbrcPath).constData());

        RunningProgram program;
        VERIFY_EVENTUALLY(program.log().contains(connected));
        {
            WaylandField field;
            typeOnAsTheOfferComes(session, program, 0);
            QVERIFY(program.shows("Tolvane can give it your desktop's layouts: us, ru."));
            program.clickOnceHeard("Set up…");
            program.clickOnceHeard("WaylandSetupDialog", 1, "Use these");
            QVERIFY(program.shows("Fcitx5 has 2 keyboard layouts to switch between."));
            const qsizetype focusCount = program.log().count(fieldFocus);
            program.click("Close");
            VERIFY_EVENTUALLY(program.log().count(fieldFocus) > focusCount);
            waitUntilFcitx5HasTheKeys(session);
            const qsizetype warningCount = program.log().count(warning);
            keyboard().type("ghbdtn ");
            VERIFY_EVENTUALLY(program.log().count(warning) > warningCount);
            QVERIFY(program.shows("привет"));
            program.click("Click the card to switch to");
            VERIFY_EVENTUALLY(program.log().count(russian) > 0);
            keyboard().type("lf");
            QCOMPARE(field.finish(), typedAsTheOfferComes + QString("ghbdtn да"));
        }

        openSetUpFromTheTray(session, program, desktopDisplay);
        const qsizetype boxes = program.keyboardFocusesOf("QDialog");
        program.click("Remove…");
        program.clickOnceHeard("QDialog", boxes + 1, "Remove");
        QVERIFY(program.shows("Log out and back in to finish. Tolvane closes now."));
        program.clickOnceHeard("QDialog", boxes + 2, "OK");
        QCOMPARE(program.process().exitCode(), 0);
        VERIFY_EVENTUALLY(!kwinHasAnInputMethod());
        // kxkbrc is as it was, and the next login has the system's layouts again.
        QCOMPARE(QFileInfo::exists(kxkbrcPath), !kxkbrc.isNull());
        QCOMPARE(readFile(kxkbrcPath), kxkbrc);
        session.logInAgain();
        QVERIFY(!kwinHasAnInputMethod());
        const QString layouts = kwinsLayouts();
        QVERIFY2(layouts.contains("'us'") && layouts.contains("'ru'"), qPrintable(layouts));
        QVERIFY(!readFile(kxkbrcPath).contains("LayoutList"));
    }

    /// Xwayland keeps its pointer where it last had it over one of its own windows. After a click on a card's cross,
    /// the next card in that corner is entered there, though the pointer has moved on over another program's window.
    void cardGoesByItselfUnderAPointerThatHasMovedOn()
    {
        // Long enough for the pointer to come onto a card that the test has seen, on a crowded machine too.
        constexpr int countdownMs = 8000;
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/kwinrc");
        RunningProgram::writeSettings({{"toast_seconds", countdownMs / 1000}});
        KWinSession session;
        const ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
        // Not KDE, where the set-up would open by itself: the cards are the matter here.
        const ScopedEnvironment name("XDG_CURRENT_DESKTOP", "none");
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
        RunningProgram program;
        constexpr auto title = "Already running";
        // The program answers a second start with a card.
        const auto showCard = [&] {
            ChildProcess(RunningProgram::path()).exitCode();
            return program.shows(title);
        };
        const auto cardIsGone = [&] { return !program.screenText().contains(title); };

        QVERIFY(showCard());
        const QRect card = program.placeOf(title);
        program.clickOnceHeard("Close");
        VERIFY_EVENTUALLY(cardIsGone());
        // The user works on in another program's window.
        const QImage before = desktop().restingScreenshot(belowTheTray(session));
        WaylandField field;
        const QPoint inField = placeOfNewWindow(session, before).center();
        desktop().click(session.onDesktop(inField));
        keyboard().type("on");
        QVERIFY(field.holds("on"));

        QVERIFY(showCard());
        // Xwayland has the pointer on it still.
        const XClient xwayland;
        QCOMPARE(xwayland.pointer().window, xwayland.windowAt(card.center()));
        VERIFY_EVENTUALLY(cardIsGone());

        // Moved onto the card, the pointer holds it, and lets it go as it leaves.
        QVERIFY(showCard());
        desktop().movePointer(session.onDesktop(card.center()));
        QElapsedTimer onTheCard;
        onTheCard.start();
        QVERIFY(eventually([&] { return onTheCard.elapsed() > countdownMs || cardIsGone(); }));
        QVERIFY(!cardIsGone());
        desktop().movePointer(session.onDesktop(inField));
        VERIFY_EVENTUALLY(cardIsGone());
        QCOMPARE(field.finish(), "on");
    }

    /// The pointer is moved onto a card, rests there, and glides on to another program's window: X hears nothing of
    /// that, and the card cannot tell it from a pointer at rest. It holds while the pointer moves on it, and goes by
    /// itself in the time that the manual gives after the pointer's last move there, its tooltip with it.
    void cardLetsGoOfAPointerThatRestedOnItAndWentOn()
    {
        using namespace std::chrono_literals;
        constexpr auto stillPointerHold = 15s;
        // Long enough for the pointer to come onto a card that the test has seen, on a crowded machine too.
        constexpr auto countdown = 8s;
        constexpr auto rest = 3s;
        constexpr auto fade = 120ms;
        const auto elapsed = [](const QElapsedTimer &timer) { return std::chrono::milliseconds(timer.elapsed()); };
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/kwinrc");
        RunningProgram::writeSettings({{"toast_seconds", qint64(countdown.count())}});
        KWinSession session;
        const ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
        // Not KDE, where the set-up would open by itself: the cards are the matter here.
        const ScopedEnvironment name("XDG_CURRENT_DESKTOP", "none");
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
        RunningProgram program;
        const QImage before = desktop().restingScreenshot(belowTheTray(session));
        WaylandField field;
        const QPoint inField = placeOfNewWindow(session, before).center();
        desktop().movePointer(session.onDesktop(inField));

        constexpr auto title = "Already running";
        // The program answers a second start with a card, whose cross has a tooltip.
        ChildProcess(RunningProgram::path()).exitCode();
        QVERIFY(program.shows(title));
        const auto tooltipShows = [&] { return program.screenText().count("Close") == 2; };
        const auto cardIsGone = [&] {
            const QString text = program.screenText();
            return !text.contains(title) && !text.contains("Close");
        };
        const QRect card = program.placeOf(title);
        const QPoint cross = program.placeOf("Close").center();
        glide(session, inField, card.center());
        QElapsedTimer moving;
        moving.start();
        while (elapsed(moving) < stillPointerHold + countdown) {
            glide(session, card.center(), cross);
            glide(session, cross, card.center());
        }
        glide(session, card.center(), cross);
        QVERIFY(!cardIsGone());

        QElapsedTimer sinceLastMove;
        sinceLastMove.start();
        VERIFY_EVENTUALLY(tooltipShows());
        QVERIFY(eventually([&] { return elapsed(sinceLastMove) > rest; }));
        QVERIFY(tooltipShows());
        // Off the card's top edge, on the way to the field.
        const QPoint edge(cross.x(), card.top());
        glide(session, cross, edge);
        sinceLastMove.start();
        glide(session, edge, inField);
        QVERIFY(eventually(cardIsGone));
        const auto goneAfter = elapsed(sinceLastMove);
        QVERIFY2(goneAfter >= stillPointerHold && goneAfter <= stillPointerHold + countdown + fade + 1s,
                 qPrintable(QString("Gone %1 ms after the last move").arg(goneAfter.count())));
        QCOMPARE(program.terminate(), 0);
    }

    /// Fcitx5 ends while the user types. The set-up that comes by itself 15 s later leaves the keyboard with the field,
    /// and so does a second one that finds it still up; the tray gives it the keyboard. The one that comes at start
    /// takes it only when clicked.
    void theSetUpThatComesByItselfTakesNoKey()
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QFile::remove(config + "/kwinrc");
        QVERIFY(QDir(config + "/fcitx5").removeRecursively());
        // One layout, which leaves nothing to offer.
        writeFile(config + "/kxkbrc", "[Layout]\nDisplayNames=\nLayoutList=us\nUse=true\nVariantList=\n");
        RunningProgram::writeSettings({});
        const QString desktopDisplay = qEnvironmentVariable("DISPLAY");
        KWinSession session;
        const ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
        const ScopedEnvironment name("XDG_CURRENT_DESKTOP", "KDE");
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
        chooseFcitx5OnTheVirtualKeyboardPage();
        {
            RunningProgram program;
            QVERIFY(program.shows(setUpHeading));
            QVERIFY(program.enables("Install"));
            QCOMPARE(program.keyboardFocusesOf("WaylandSetupDialog"), 0);
            program.clickOnceHeard("Install");
            QVERIFY(program.shows("Installed. It is loaded at your next login."));
            VERIFY_EVENTUALLY(program.keyboardFocusesOf("WaylandSetupDialog") == 1);
            QCOMPARE(program.terminate(), 0);
        }
        session.logInAgain();
        RunningProgram program;
        VERIFY_EVENTUALLY(program.log().contains(connected));
        for (const qsizetype opening : {1, 2}) {
            {
                const qsizetype focusCount = program.log().count(fieldFocus);
                WaylandField field;
                waitUntil("the field has the keyboard", [&] { return program.log().count(fieldFocus) > focusCount; });
                waitUntilFcitx5HasTheKeys(session);
                QString typed;
                QVERIFY(field.typeOn(typed, [] { return true; }));
                applyOnTheVirtualKeyboardPage(false);
                VERIFY_EVENTUALLY(program.log().count("Fcitx5 disconnected") == opening);
            }
            // KWin gives the field that had the keyboard as its input method ended no key until another window has had
            // the keyboard. A new one has them, and the set-up opens by itself as it is typed into, the second time
            // into the window that is still up from the first.
            WaylandField field;
            QString typed = field.typeUntilItHasTheKeyboard();
            const qsizetype focuses = program.keyboardFocusesOf("WaylandSetupDialog");
            VERIFY_EVENTUALLY(program.log().count(openedAfterDisconnect) == opening);
            QVERIFY(field.typeOn(typed, [&] { return program.screenText().contains(setUpHeading); }));
            QCOMPARE(program.keyboardFocusesOf("WaylandSetupDialog"), focuses);
            // KWin may give the keyboard to the window below as the field closes.
            QCOMPARE(field.finish(), typed);
            // Fcitx5 comes back.
            applyOnTheVirtualKeyboardPage(true);
            VERIFY_EVENTUALLY(program.log().count(connected) == opening + 1);
        }
        openSetUpFromTheTray(session, program, desktopDisplay);
        QCOMPARE(program.terminate(), 0);
    }

    /// The window that opened by itself is closed unanswered, and the user chooses Fcitx 5 on the Virtual Keyboard page
    /// by hand; at the next login Fcitx5 leaves KDE one layout. The program noted KDE's when it first looked, and
    /// offers and gives them back.
    void closedUnansweredThenFcitx5ByHand()
    {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        const QString kxkbrc = config + "/kxkbrc";
        QFile::remove(config + "/kwinrc");
        QVERIFY(QDir(config + "/fcitx5").removeRecursively());
        QFile::remove(RunningProgram::dataFile("fcitx5-integration.json"));
        writeFile(kxkbrc, "[Layout]\nDisplayNames=,\nLayoutList=us,ru\nUse=true\nVariantList=,\n");
        RunningProgram::writeSettings({});
        const QString desktopDisplay = qEnvironmentVariable("DISPLAY");
        KWinSession session;
        const ScopedEnvironment type("XDG_SESSION_TYPE", "wayland");
        const ScopedEnvironment name("XDG_CURRENT_DESKTOP", "KDE");
        const ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
        const auto kdeReads = [&] {
            return runProgram(QString(settingsWriter()).replace("kwriteconfig", "kreadconfig"),
                              {"--file", kxkbrc, "--group", "Layout", "--key", "LayoutList"})
                .trimmed();
        };
        {
            RunningProgram program;
            QVERIFY(program.shows("Set up Tolvane for Wayland"));
            program.clickOnceHeard("Close");
            VERIFY_EVENTUALLY(!program.screenText().contains("Set up Tolvane for Wayland"));
            chooseFcitx5OnTheVirtualKeyboardPage();
            QCOMPARE(program.terminate(), 0);
        }
        session.logInAgain();
        if (!eventually([&] { return readFile(kxkbrc).contains("\nLayoutList=us\n"); }))
            QFAIL(readFile(kxkbrc).constData());
        {
            RunningProgram program;
            QVERIFY(program.shows("Set up Tolvane for Wayland"));
            program.clickOnceHeard("Close");
            VERIFY_EVENTUALLY(!program.screenText().contains("Set up Tolvane for Wayland"));
            openSetUpFromTheTray(session, program, desktopDisplay);
            QVERIFY(program.shows("Fcitx 5 is the Virtual Keyboard in System Settings."));
            program.click("Install");
            QVERIFY(program.shows("Installed. It is loaded at your next login."));
            QCOMPARE(program.terminate(), 0);
        }
        session.logInAgain();
        RunningProgram program;
        VERIFY_EVENTUALLY(program.log().contains("Wayland: Fcitx5 is connected; the keyboard is heard."));
        {
            WaylandField field;
            typeOnAsTheOfferComes(session, program, 0);
            QVERIFY(program.shows("Tolvane can give it your desktop's layouts: us, ru."));
            program.clickOnceHeard("Set up…");
            QVERIFY(program.shows("Tolvane can give Fcitx5 your desktop's layouts: us, ru."));
            program.clickOnceHeard("WaylandSetupDialog", 1, "Use these");
            QVERIFY(program.shows("Fcitx5 has 2 keyboard layouts to switch between."));
            QCOMPARE(kdeReads(), "us");
            const qsizetype boxes = program.keyboardFocusesOf("QDialog");
            program.click("Remove…");
            program.clickOnceHeard("QDialog", boxes + 1, "Remove");
            QVERIFY(program.shows("Log out and back in to finish. Tolvane closes now."));
            QVERIFY(
                program.shows("KWin no longer starts Fcitx5: the Virtual Keyboard in System Settings is back to None"));
            program.clickOnceHeard("QDialog", boxes + 2, "OK");
            QCOMPARE(program.process().exitCode(), 0);
            QCOMPARE(field.finish(), typedAsTheOfferComes);
        }
        QCOMPARE(kdeReads(), "us,ru");
        VERIFY_EVENTUALLY(!kwinHasAnInputMethod());
        session.logInAgain();
        QVERIFY(!kwinHasAnInputMethod());
        QCOMPARE(kdeReads(), "us,ru");
        QVERIFY(
            !Fcitx5Integration::readChangeRecord(RunningProgram::dataFile("fcitx5-integration.json")).holdsChanges());
    }
};

DESKTOP_TEST_MAIN(TestKWinRoute, QGuiApplication)

#include "tst_kwinroute.moc"
