#include "setupwindow.h"

#include "fcitx5/bridge/addonclient.h"
#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/fakesystem.h"
#include "fcitx5/setup/kdesettings.h"
#include "fcitx5/setup/removal.h"
#include "fcitx5/setup/setupsteps.h"
#include "testing/childprocess.h"
#include "testing/files.h"
#include "testing/testdesktop.h"
#include "ui/kit/uibusy.h"
#include "ui/setup/waylandsetupdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace Fcitx5Integration;

namespace {

/// What the home held before the program first looked at this KDE Wayland session.
enum class Before { Nothing, RecordWithoutKWinsChoices, X11SetUp, DamagedRecord, UnwritableDataFolder };

/// KDE's own reader of its settings files, of Plasma 6 or 5: what KDE makes of the key.
QString readByKde(const QString &path, const QString &group, const QString &key)
{
    QString reader = QStandardPaths::findExecutable(u"kreadconfig6"_s);
    if (reader.isEmpty())
        reader = QStandardPaths::findExecutable(u"kreadconfig5"_s);
    if (reader.isEmpty())
        qFatal("KDE's kreadconfig6 or kreadconfig5 is not installed");
    return runProgram(reader, {u"--file"_s, path, u"--group"_s, group, u"--key"_s, key}).trimmed();
}

enum class System { UnknownDistribution, NoPkexec, Pkexec, Installed, NoAddonBuild, GnomeHalfWay, KdeWayland, Sway };

constexpr auto aptCommand = "sudo apt install fcitx5 fcitx5-config-qt";

QString summary(const StepRow &row)
{
    return QStringList{row.mark, row.title, row.text, row.actions.join(u' ')}.join(u'|');
}

QStringList summaries(const QDialog &dialog, int count)
{
    QStringList lines;
    for (const StepRow &row : rowsOf(dialog).mid(0, count))
        lines.append(summary(row));
    return lines;
}

} // namespace

/// The set-up window on a system of the test's making, with pkexec and systemctl standing in.
class TestWaylandSetupDialog : public QObject
{
    Q_OBJECT

    std::optional<TemporaryHome> m_home;
    std::optional<FakeSystem> m_system;

    Environment environment(const QString &desktop = u"XFCE"_s, bool x11Session = true) const
    {
        return m_system->environment(desktop, x11Session);
    }

    void removeFcitx5() const { QVERIFY(QFile::remove(m_system->path(u"usr/bin/fcitx5"_s))); }

    /// A Debian system whose pkexec logs what it was asked, prints the lines given, and ends with the exit code
    /// given, once the file "release" exists (at once without \a waitForRelease; it fails if the file does not come in
    /// the waiting time). With 0 it "installs" Fcitx5.
    void givePkexec(int exitCode, const QStringList &output, bool waitForRelease = false) const
    {
        QByteArray script = "cd '" + QFile::encodeName(m_system->root()) + "'\necho \"pkexec $*\" >>calls.log\n";
        if (waitForRelease)
            script +=
                "timeout " + QByteArray::number(waitingTime.count())
                + " sh -c 'while [ ! -e release ]; do sleep 0.02; done' || { echo 'never released' >&2; exit 125; }\n";
        for (const QString &line : output)
            script += "echo '" + line.toUtf8() + "'\n";
        if (exitCode == 0)
            script += "echo fcitx5 >usr/bin/fcitx5\n";
        script += "exit " + QByteArray::number(exitCode) + '\n';
        writeFile(m_system->path(u"etc/os-release"_s), "ID=debian\n");
        writeFile(m_system->path(u"usr/bin/apt-get"_s), "apt-get");
        writeScript(m_system->path(u"usr/bin/pkexec"_s), script);
    }

    void chooseFcitx5() const { writeFile(m_home->filePath(u".xinputrc"_s), "run_im fcitx5\n"); }

    /// On KDE Wayland: KDE's layouts us and ru noted, with what kwinrc named then, and the addon installed; then Fcitx
    /// 5 chosen on the Virtual Keyboard page, and its layout written by Fcitx5 under KWin.
    void setUpOnKdeWayland(const Environment &env, const QByteArray &kwinrcBefore) const
    {
        writeFile(m_home->filePath(u".config/kxkbrc"_s), "[Layout]\nLayoutList=us,ru\nUse=true\n");
        if (!kwinrcBefore.isNull())
            writeFile(m_home->filePath(u".config/kwinrc"_s), kwinrcBefore);
        QVERIFY(noteKdeSettings(env));
        QVERIFY(installAddon(env, detect(env, false)));
        writeFile(m_home->filePath(u".config/kwinrc"_s),
                  "[Wayland]\nInputMethod[$e]=/usr/share/applications/org.fcitx.Fcitx5.desktop\n");
        writeFile(m_home->filePath(u".config/kxkbrc"_s),
                  "[Layout]\nDisplayNames=\nLayoutList=us\nUse=true\nVariantList=\n");
    }

    static const QLabel *labelSaying(const QDialog &dialog, const QString &start)
    {
        for (const QLabel *label : dialog.findChildren<QLabel *>()) {
            if (label->text().startsWith(start))
                return label;
        }
        return nullptr;
    }

    /// Chosen, the addon installed, and a Fcitx5 in the fake /proc that runs it as the next login would.
    void setUpUpToTheConnection(const Environment &env) const
    {
        chooseFcitx5();
        QVERIFY(installAddon(env, detect(env, false)));
        const InstallPaths paths(env);
        const QString process = env.procRoot + "/4242"_L1;
        QDir().mkpath(process);
        QVERIFY(QFile::link(u"/usr/bin/fcitx5"_s, process + "/exe"_L1));
        writeFile(process + "/environ"_L1,
                  "HOME=/home/a"_ba + '\0' + "FCITX_ADDON_DIRS=" + paths.addonDir.toUtf8() + ":/usr/lib");
        writeFile(process + "/maps"_L1, "7f00-7f01 r-xp 0 08:01 12 " + paths.addonLibrary.toUtf8() + '\n');
    }

private Q_SLOTS:
    void init()
    {
        m_home.emplace();
        m_system.emplace();
    }

    void cleanup()
    {
        QCOMPARE(UiBusy::isBusy(), false);
        // Its input filter stays a moment longer, and would take the next test's clicks.
        waitUntil("the busy state is over", [] { return QApplication::overrideCursor() == nullptr; });
        m_system.reset();
        m_home.reset();
    }

    void rowsFollowTheSystem_data()
    {
        QTest::addColumn<System>("system");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("rows");
        const QString chooseX11 = u"Not done yet|2. Make Fcitx5 the input method|Tolvane changes this, in your account "
                                  "only:\n• im-config names Fcitx5 as the input method|Set up (off)"_s;
        const QString addonPending = u"Not done yet|3. Install the Tolvane addon|Tolvane copies its addon into your "
                                     "home folder and tells Fcitx5 where to find it. Nothing outside your home folder "
                                     "changes.|Install (off)"_s;
        const QString setUp = u"Set up Fcitx5 for Tolvane"_s;

        QTest::newRow("Fcitx5 missing, distribution unknown")
            << System::UnknownDistribution << setUp
            << QStringList{u"Next step|1. Install Fcitx5|Install the fcitx5 package from your distribution, then press "
                           "Check again.|"_s,
                           chooseX11, addonPending};
        QTest::newRow("Fcitx5 missing, no pkexec")
            << System::NoPkexec << setUp
            << QStringList{u"Next step|1. Install Fcitx5|Install it from a terminal, then press Check again:|[%1] "
                           "Copy"_s.arg(aptCommand)};
        QTest::newRow("Fcitx5 missing, pkexec at hand")
            << System::Pkexec << setUp
            << QStringList{u"Next step|1. Install Fcitx5|Tolvane can install it for you. Your system asks for your "
                           "password, then downloads Fcitx5 from your distribution's repositories, only to install "
                           "it and only after you press Install.|Install"_s};
        QTest::newRow("Fcitx5 installed")
            << System::Installed << setUp
            << QStringList{u"Done|1. Install Fcitx5|From your distribution's own packages.|"_s,
                           u"Next step|2. Make Fcitx5 the input method|Tolvane changes this, in your account only:\n"
                           "• im-config names Fcitx5 as the input method|Set up"_s,
                           addonPending};
        QTest::newRow("no addon build for this Fcitx5")
            << System::NoAddonBuild << setUp
            << QStringList{u"Done|1. Install Fcitx5|From your distribution's own packages.|"_s,
                           u"Done|2. Make Fcitx5 the input method|im-config starts Fcitx5 when you log in.|"_s,
                           u"Next step|3. Install the Tolvane addon|This copy of Tolvane has no addon for the Fcitx5 "
                           "installed here (libFcitx5Core.so.8).|"_s};
        QTest::newRow("GNOME, half-way")
            << System::GnomeHalfWay << setUp
            << QStringList{
                   u"Done|1. Install Fcitx5|From your distribution's own packages.|"_s,
                   u"Next step|2. Make Fcitx5 the input method|GNOME talks to input methods only through "
                   "IBus, so Fcitx5 takes IBus's place. Tolvane changes this, in your account only:\n• "
                   "im-config names Fcitx5 as the input method\n• Fcitx5 starts when you log in\n• your "
                   "keyboard layouts move to Fcitx5, so only its indicator is left in the top bar. This one "
                   "happens as soon as you press Set up: until you log in again, you type in us alone|Set up"_s};
        QTest::newRow("KDE on Wayland")
            << System::KdeWayland << u"Set up Tolvane for Wayland"_s
            << QStringList{u"Done|1. Install Fcitx5|From your distribution's own packages.|"_s,
                           u"Next step|2. Make Fcitx5 the input method|In System Settings, under Keyboard > Virtual "
                           "Keyboard, choose Fcitx 5 and apply.|Open settings"_s};
        QTest::newRow("a Wayland desktop that it cannot set up")
            << System::Sway << u"Set up Tolvane for Wayland"_s << QStringList();
    }

    void rowsFollowTheSystem()
    {
        QFETCH(System, system);
        QFETCH(QString, heading);
        QFETCH(QStringList, rows);
        QString desktop = u"XFCE"_s;
        bool x11 = true;
        switch (system) {
        case System::UnknownDistribution:
            removeFcitx5();
            break;
        case System::NoPkexec:
            givePkexec(0, {});
            QFile::remove(m_system->path(u"usr/bin/pkexec"_s));
            removeFcitx5();
            break;
        case System::Pkexec:
            givePkexec(0, {});
            removeFcitx5();
            break;
        case System::Installed:
            break;
        case System::NoAddonBuild: {
            chooseFcitx5();
            const QString libraries = m_system->path(libraryFolders().first().mid(1));
            QVERIFY(QFile::rename(libraries + "/libFcitx5Core.so.7"_L1, libraries + "/libFcitx5Core.so.8"_L1));
            break;
        }
        case System::GnomeHalfWay:
            desktop = u"GNOME"_s;
            m_system->addIbusUnit();
            QDir().mkpath(m_home->filePath(u".config/systemd/user"_s));
            QVERIFY(QFile::link(u"/dev/null"_s, ibusUnitMaskPath(environment(desktop))));
            runProgram(u"gsettings"_s,
                       {u"set"_s, gnomeInputSourcesSchema, u"sources"_s, u"[('xkb', 'us'), ('xkb', 'ru')]"_s});
            break;
        case System::KdeWayland:
            desktop = u"KDE"_s;
            x11 = false;
            break;
        case System::Sway:
            desktop = u"sway"_s;
            x11 = false;
            break;
        }

        const WaylandSetupDialog dialog(nullptr, environment(desktop, x11), nullptr);
        QCOMPARE(headingOf(dialog), heading);
        QCOMPARE(summaries(dialog, int(rows.size())), rows);
        // The log names the step by the number that the window shows.
        const int logged = detect(environment(desktop, x11), false).nextStepNumber();
        if (rows.isEmpty()) {
            QVERIFY(rowsOf(dialog).isEmpty());
            QCOMPARE(logged, 0);
            return;
        }
        // One next step, the first row that is not done, and every row numbered from 1.
        const QList<StepRow> all = rowsOf(dialog);
        QCOMPARE(all.size(), 6);
        int next = -1;
        for (int i = 0; i < all.size(); ++i) {
            QVERIFY2(all[i].title.startsWith(u"%1. "_s.arg(i + 1)), qPrintable(all[i].title));
            if (all[i].mark == "Next step"_L1) {
                QCOMPARE(next, -1);
                next = i;
            } else if (next == -1) {
                QCOMPARE(all[i].mark, u"Done"_s);
            } else {
                for (const QString &action : all[i].actions)
                    QVERIFY2(action.endsWith(" (off)"_L1), qPrintable(action));
            }
        }
        QVERIFY(next >= 0);
        QCOMPARE(logged, next + 1);
    }

    void bulletedLinesShowAsTyped()
    {
        m_system->addIbusUnit();
        const WaylandSetupDialog dialog(nullptr, environment(u"GNOME"_s), nullptr);
        const StepRow row = rowTitled(dialog, u"Make Fcitx5 the input method"_s);
        QVERIFY(row.text.contains(u"\n• GNOME's own IBus no longer starts\n"_s));
        const auto *label = dialog.findChild<QWidget *>(u"waylandSetupRows"_s)->findChildren<QLabel *>().at(5);
        QCOMPARE(label->textFormat(), Qt::RichText);
        QVERIFY(label->text().contains(
            u"<div style=\"margin-left:12px; text-indent:-12px;\">• GNOME's own IBus no longer starts</div>"_s));
    }

    void installsFcitx5ThroughPkexec_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("output");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("firstRow");
        const QString failed = u"Next step|1. Install Fcitx5|It was not installed. Install it from a terminal, then "
                               "press Check again, or try again here:|[%1] Copy Try again"_s.arg(aptCommand);
        const QStringList sixLines{u"one"_s, u"two"_s, u"three"_s, u"four"_s, u"five"_s, u"E: six"_s};

        QTest::newRow("installed") << 0 << QStringList{u"Setting up fcitx5"_s} << QStringList()
                                   << u"Done|1. Install Fcitx5|From your distribution's own packages.|"_s;
        QTest::newRow("password prompt dismissed") << 126 << QStringList() << QStringList() << failed;
        QTest::newRow("package manager failed")
            << 100 << sixLines << QStringList{u"Fcitx5 was not installed|three\nfour\nfive\nE: six|"_s} << failed;
        QTest::newRow("failed without a word")
            << 1 << QStringList() << QStringList{u"Fcitx5 was not installed|The package manager reported an error.|"_s}
            << failed;
    }

    void installsFcitx5ThroughPkexec()
    {
        QFETCH(int, exitCode);
        QFETCH(QStringList, output);
        QFETCH(QStringList, boxes);
        QFETCH(QString, firstRow);
        givePkexec(exitCode, output, true);
        removeFcitx5();
        WaylandSetupDialog dialog(nullptr, environment(), nullptr);
        dialog.show();
        const BoxAnswerer answerer;

        QTest::ignoreMessage(QtInfoMsg, "Fcitx5 setup: installing Fcitx5 through pkexec and \"/bin/sh\"");
        buttonOf(dialog, u"Install"_s)->click();
        QVERIFY(UiBusy::isBusy());
        QCOMPARE(summaries(dialog, 1),
                 QStringList{u"Next step|1. Install Fcitx5|Installing. Your system is downloading Fcitx5 from your "
                             "distribution and installing it. This can take a minute.|Installing… (off)"_s});

        QTest::ignoreMessage(QtInfoMsg,
                             qPrintable(u"Fcitx5 setup: Fcitx5 install finished, exit code %1 %2"_s.arg(exitCode).arg(
                                 exitCode == 0 ? "(installed)"_L1 : "(not installed)"_L1)));
        writeFile(m_system->path(u"release"_s), {});
        VERIFY_EVENTUALLY(!UiBusy::isBusy());
        COMPARE_EVENTUALLY(summaries(dialog, 1), QStringList{firstRow});
        QCOMPARE(answerer.seen(), boxes);
        QCOMPARE(m_system->calls().filter(u"pkexec"_s),
                 QStringList{u"pkexec /bin/sh -c export DEBIAN_FRONTEND=noninteractive; apt-get update && apt-get "
                             "install -y fcitx5 fcitx5-config-qt"_s});

        if (exitCode == 126) {
            // Copy gives the command for a terminal.
            buttonOf(dialog, u"Copy"_s)->click();
            QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(aptCommand));
        }
    }

    void anInstallOutlivesTheWindow()
    {
        givePkexec(100, {u"E: broken"_s}, true);
        removeFcitx5();
        const BoxAnswerer answerer;
        auto *dialog = new WaylandSetupDialog(nullptr, environment(), nullptr);
        dialog->show();
        buttonOf(*dialog, u"Install"_s)->click();
        QVERIFY(UiBusy::isBusy());
        delete dialog;

        writeFile(m_system->path(u"release"_s), {});
        VERIFY_EVENTUALLY(!UiBusy::isBusy());
        QCOMPARE(answerer.seen(), QStringList());
    }

    void aRowGoesOnlyAfterTheClickOnItsButton()
    {
        chooseFcitx5();
        WaylandSetupDialog dialog(nullptr, environment(), nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPointer<QPushButton> install = buttonOf(dialog, u"Install"_s);
        QVERIFY(install);

        // A real click: the button's own code runs on after the handler has rebuilt the rows.
        QTest::mouseClick(install, Qt::LeftButton);
        QVERIFY(install);
        QVERIFY(!install->isVisible());
        QCOMPARE(rowTitled(dialog, u"Install the Tolvane addon"_s).text,
                 u"Installed. It is loaded at your next login."_s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!install);
        QCOMPARE(rowTitled(dialog, u"Log out and back in"_s).mark, u"Next step"_s);
        // Which has no button: the keyboard goes to "Close".
        QCOMPARE(dialog.focusWidget(), buttonOf(dialog, u"Close"_s));
        VERIFY_EVENTUALLY(!UiBusy::isBusy());
    }

    void rebuildsOnlyWhenSomethingChanged()
    {
        WaylandSetupDialog dialog(nullptr, environment(), nullptr);
        const auto firstTitle = [&dialog] {
            return QPointer(dialog.findChild<QWidget *>(u"waylandSetupRows"_s)->findChildren<QLabel *>().at(1));
        };
        const QPointer<QLabel> before = firstTitle();
        dialog.refresh();
        dialog.refresh();
        QCOMPARE(firstTitle(), before);

        chooseFcitx5();
        dialog.refresh();
        QVERIFY(firstTitle() != before);
        QCOMPARE(rowTitled(dialog, u"Make Fcitx5 the input method"_s).mark, u"Done"_s);
    }

    void theFirstShowRebuildsAndTheSizeStays()
    {
        WaylandSetupDialog dialog(nullptr, environment(), nullptr);
        const QPointer<QLabel> before =
            dialog.findChild<QWidget *>(u"waylandSetupRows"_s)->findChildren<QLabel *>().at(1);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!before);
        const QSize size = dialog.size();
        QVERIFY(size.width() >= 640);
        QCOMPARE(dialog.minimumSize(), size);
        QCOMPARE(dialog.maximumSize(), size);

        chooseFcitx5();
        dialog.refresh();
        QCOMPARE(dialog.size(), size);
        const QPointer<QLabel> shown =
            dialog.findChild<QWidget *>(u"waylandSetupRows"_s)->findChildren<QLabel *>().at(1);
        dialog.hide();
        dialog.show();
        QCOMPARE(dialog.findChild<QWidget *>(u"waylandSetupRows"_s)->findChildren<QLabel *>().at(1), shown);
    }

    void notNowIsOfferedOnlyWhenAsked()
    {
        WaylandSetupDialog dialog(nullptr, environment(), nullptr);
        dialog.show();
        QVERIFY(!buttonOf(dialog, u"Not now"_s));
        dialog.showNotNow();
        const QSignalSpy notNow(&dialog, &WaylandSetupDialog::notNow);
        buttonOf(dialog, u"Not now"_s)->click();
        QCOMPARE(notNow.size(), 1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void followsTheBridge()
    {
        writeFile(m_home->filePath(u".config/kxkbrc"_s),
                  "[Layout]\nLayoutList=us,de\nOptions=grp:alt_shift_toggle\nVariantList=,nodeadkeys\n");
        Fcitx5Bridge bridge;
        bridge.setPeerCheck([](qint64) { return true; });
        QVERIFY(bridge.listen(Fcitx5Bridge::socketPath()));
        const Environment env = environment(u"KDE"_s);
        setUpUpToTheConnection(env);
        WaylandSetupDialog dialog(&bridge, env, nullptr);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(rowTitled(dialog, u"Log out and back in"_s).text, u"Fcitx5 loaded it when this session started."_s);
        const QString title = u"Give Fcitx5 your keyboard layouts"_s;
        QCOMPARE(rowTitled(dialog, title).text, u"Checked once Tolvane is connected."_s);

        AddonClient addon(Fcitx5Bridge::socketPath());
        addon.sayHello();
        // The rows follow as soon as the bridge has handled the hello, without waiting for the next look.
        QCoreApplication::processEvents();
        QCOMPARE(rowTitled(dialog, u"Connect Tolvane to Fcitx5"_s).mark, u"Done"_s);
        QCOMPARE(rowTitled(dialog, title).text,
                 u"Fcitx5 reports its layouts once a text field has the keyboard. Click into one."_s);

        addon.send("FOCUS", {{"ctx", "1"}, {"program", "editor"}, {"frontend", "xim"}, {"caps", ""}});
        addon.send("IM", {{"ctx", "1"},
                          {"im", "keyboard-us"},
                          {"group", "Default"},
                          {"items", "keyboard-us"},
                          {"all", "keyboard-us"}});
        COMPARE_EVENTUALLY(rowTitled(dialog, title).text,
                           u"Tolvane can give Fcitx5 your desktop's layouts: us, de-nodeadkeys."_s);
        QTest::ignoreMessage(QtInfoMsg, "Fcitx5 setup: asked Fcitx5 for 2 keyboard layouts");
        buttonOf(dialog, u"Use these"_s)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        tolvane_bridge::Message request = addon.next();
        QCOMPARE(request.get("items"), "keyboard-us,keyboard-de-nodeadkeys");
        QCOMPARE(request.get("merge"), "0");
        // Once Fcitx5 has taken the group, the row no longer needs its button, and the keyboard goes on to what is
        // left to do: not to "Remove…", where Enter would ask to undo everything.
        addon.send("RESULT", {{"req", request.get("req")}, {"ok", "1"}, {"detail", ""}});
        COMPARE_EVENTUALLY(rowTitled(dialog, title).mark, u"Done"_s);
        const StepRow keys = rowTitled(dialog, u"Use your desktop's switch keys (optional)"_s);
        QCOMPARE(keys.mark, u"Next step"_s);
        QCOMPARE(QApplication::focusWidget(), buttonOf(dialog, keys.actions.value(0)));

        // Each in a group of its own: "One group" adds those of the other groups that the current one lacks.
        addon.send("IM", {{"ctx", "1"},
                          {"im", "keyboard-us"},
                          {"group", "Default"},
                          {"items", "keyboard-us"},
                          {"all", "keyboard-us,pinyin,keyboard-gr"}});
        COMPARE_EVENTUALLY(rowTitled(dialog, title).actions, QStringList{u"One group"_s});
        QCOMPARE(rowTitled(dialog, title).mark, u"Done"_s);
        buttonOf(dialog, u"One group"_s)->click();
        request = addon.next();
        QCOMPARE(request.get("items"), "keyboard-us,keyboard-gr");
        QCOMPARE(request.get("merge"), "1");
        // Fcitx5 takes a group whole or not at all: a refusal is told, not left to look like a click that did nothing.
        {
            const BoxAnswerer answerer(u"OK"_s);
            addon.send("RESULT", {{"req", request.get("req")}, {"ok", "0"}, {"detail", "unknown input method"}});
            COMPARE_EVENTUALLY(answerer.seen(),
                               QStringList{u"The layouts were not changed|Fcitx5 does not know one of them yet: it "
                                           "takes input methods installed since it started at its next start. Log "
                                           "out and back in, then try again.|"_s});
        }

        addon.close();
        COMPARE_EVENTUALLY(rowTitled(dialog, title).text, u"Checked once Tolvane is connected."_s);
    }

    /// Under KWin, Fcitx5 rewrites KDE's layouts to its own one as soon as it runs: the set-up must have them by then.
    void keepsKdeLayoutsFromBeforeFcitx5_data()
    {
        QTest::addColumn<bool>("throughTheButton");
        QTest::newRow("chosen after Open settings") << true;
        QTest::newRow("chosen by hand meanwhile") << false;
    }

    void keepsKdeLayoutsFromBeforeFcitx5()
    {
        QFETCH(bool, throughTheButton);
        const QString kxkbrc = m_home->filePath(u".config/kxkbrc"_s);
        writeFile(kxkbrc, "[Layout]\nLayoutList=us,ru\nUse=true\nVariantList=,\n");
        const Environment env = environment(u"KDE"_s, false);
        WaylandSetupDialog dialog(nullptr, env, nullptr);
        dialog.show();
        QVERIFY(!buttonOf(dialog, u"Remove…"_s));
        if (throughTheButton) {
            const BoxAnswerer answerer;
            buttonOf(dialog, u"Open settings"_s)->click();
            QCOMPARE(answerer.seen().value(0).section(u'|', 0, 0), u"Settings did not open"_s);
        }
        // What the Virtual Keyboard page and then Fcitx5 under KWin do.
        writeFile(m_home->filePath(u".config/kwinrc"_s),
                  "[Wayland]\nInputMethod[$e]=/usr/share/applications/org.fcitx.Fcitx5.desktop\n");
        writeFile(kxkbrc, "[Layout]\nDisplayNames=\nLayoutList=us\nUse=true\nVariantList=\n");
        buttonOf(dialog, u"Check again"_s)->click();
        QCOMPARE(rowTitled(dialog, u"Make Fcitx5 the input method"_s).mark, u"Done"_s);
        if (!throughTheButton) {
            QTest::ignoreMessage(QtInfoMsg, "Fcitx5 setup: the addon is installed; it loads at the next login.");
            buttonOf(dialog, u"Install"_s)->click();
        }
        QCOMPARE(desktopLayouts(env), (QStringList{u"keyboard-us"_s, u"keyboard-ru"_s}));
        if (throughTheButton) {
            // Only a note of what KDE had, which is no set-up to remove.
            QVERIFY(!buttonOf(dialog, u"Remove…"_s));
            QVERIFY(!hasTraces(env));
            return;
        }
        // Busy a moment longer after the install.
        VERIFY_EVENTUALLY(buttonOf(dialog, u"Remove…"_s));

        QVERIFY(removeIntegration(env));
        QCOMPARE(iniValue(kxkbrc, u"Layout"_s, u"LayoutList"_s), u"us,ru"_s);
        // KWin started no input method when the set-up began, and starts none again.
        QVERIFY(!kwinStartsFcitx5(env));
    }

    /// Step orders that users take on KDE Wayland, each ended by the removal, after which KDE's own reader gives the
    /// user's layouts. "open" is a start of the program, which notes KDE's settings and opens the window; the program
    /// also notes them when it sees KDE's files change, as after "Fcitx 5" and "None" on the Virtual Keyboard page.
    /// Under KWin, Fcitx5 at once rewrites kxkbrc to one layout of its own.
    void givesKdeLayoutsBackInEveryStepOrder_data()
    {
        QTest::addColumn<Before>("before");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<KWinInputMethodLeft>("kwinLeft");
        QTest::addColumn<QString>("refused");    // the box of a step that did not run
        QTest::addColumn<QByteArray>("kxkbrc");  // the user's, null for none
        QTest::addColumn<QByteArray>("fcitx5s"); // what Fcitx5 makes of it under KWin
        const QByteArray usersLayouts = "[Layout]\nDisplayNames=,\nLayoutList=us,ru\nUse=true\nVariantList=,\n";
        const QByteArray fcitx5sLayout = "[Layout]\nDisplayNames=\nLayoutList=us\nUse=true\nVariantList=\n";
        QTest::newRow("the window closed before Fcitx 5 is chosen by hand")
            << Before::Nothing << QStringList{u"open"_s, u"close"_s, u"Fcitx 5"_s, u"open"_s, u"Install"_s}
            << KWinInputMethodLeft::SetToNone << QString() << usersLayouts << fcitx5sLayout;
        QTest::newRow("Fcitx 5 and then None, the window closed between")
            << Before::Nothing
            << QStringList{u"open"_s,          u"close"_s,   u"Fcitx 5"_s,     u"None"_s,   u"open"_s,
                           u"Open settings"_s, u"Fcitx 5"_s, u"Check again"_s, u"Install"_s}
            << KWinInputMethodLeft::SetToNone << QString() << usersLayouts << fcitx5sLayout;
        QTest::newRow("a record from before KWin's choices were noted, then None")
            << Before::RecordWithoutKWinsChoices << QStringList{u"open"_s, u"Open settings"_s}
            << KWinInputMethodLeft::NotFcitx5 << QString() << usersLayouts << fcitx5sLayout;
        QTest::newRow("a record begun in a KDE X11 session")
            << Before::X11SetUp << QStringList{u"open"_s, u"close"_s, u"Fcitx 5"_s, u"open"_s}
            << KWinInputMethodLeft::SetToNone << QString() << usersLayouts << fcitx5sLayout;
        QTest::newRow("a damaged record, then Fcitx 5 chosen after a step")
            << Before::DamagedRecord
            << QStringList{u"open"_s, u"Open settings"_s, u"Fcitx 5"_s, u"Check again"_s, u"Install"_s}
            << KWinInputMethodLeft::SetToNone << QString() << usersLayouts << fcitx5sLayout;
        QTest::newRow("a data folder that cannot be written")
            << Before::UnwritableDataFolder << QStringList{u"open"_s, u"Open settings"_s}
            << KWinInputMethodLeft::NotFcitx5
            << u"Nothing was changed|KDE's keyboard layouts could not be noted, as %1 could not be written."_s
            << usersLayouts << fcitx5sLayout;
        // KWin has the system's layouts where kxkbrc names none, or those it names are not in use.
        QTest::newRow("no kxkbrc") << Before::Nothing
                                   << QStringList{u"open"_s, u"close"_s, u"Fcitx 5"_s, u"open"_s, u"Install"_s}
                                   << KWinInputMethodLeft::SetToNone << QString() << QByteArray() << fcitx5sLayout;
        QTest::newRow("a kxkbrc without layouts")
            << Before::Nothing
            << QStringList{u"open"_s, u"Open settings"_s, u"Fcitx 5"_s, u"Check again"_s, u"Install"_s}
            << KWinInputMethodLeft::SetToNone << QString()
            << QByteArray(
                   "[$Version]\nupdate_info=kxkb.upd:remove-empty-lists\n\n[Layout]\nOptions=grp:alt_shift_toggle\n")
            << QByteArray("[$Version]\nupdate_info=kxkb.upd:remove-empty-lists\n\n[Layout]\nDisplayNames=\n"
                          "LayoutList=us\nOptions=grp:alt_shift_toggle\nUse=true\nVariantList=\n\n");
        QTest::newRow("layouts not in use")
            << Before::Nothing
            << QStringList{u"open"_s, u"Open settings"_s, u"close"_s, u"Fcitx 5"_s, u"open"_s, u"Install"_s}
            << KWinInputMethodLeft::SetToNone << QString()
            << QByteArray("[Layout]\nLayoutList=us,ru\nUse=false\nVariantList=,phonetic\n") << fcitx5sLayout;
    }

    void givesKdeLayoutsBackInEveryStepOrder()
    {
        QFETCH(Before, before);
        QFETCH(QStringList, steps);
        QFETCH(KWinInputMethodLeft, kwinLeft);
        QFETCH(QString, refused);
        QFETCH(QByteArray, kxkbrc);
        QFETCH(QByteArray, fcitx5s);
        const QString kxkbrcPath = m_home->filePath(u".config/kxkbrc"_s);
        const QString kwinrc = m_home->filePath(u".config/kwinrc"_s);
        if (!kxkbrc.isNull())
            writeFile(kxkbrcPath, kxkbrc);
        const QStringList keys{u"LayoutList"_s, u"VariantList"_s, u"DisplayNames"_s, u"Use"_s, u"Options"_s};
        const auto readKeys = [&] {
            QStringList values;
            for (const QString &key : keys)
                values.append(key + u'=' + readByKde(kxkbrcPath, u"Layout"_s, key));
            return values;
        };
        const QStringList keysBefore = readKeys();
        const Environment env = environment(u"KDE"_s, false);
        const QString dataFolder = QFileInfo(env.recordPath).absolutePath();
        QDir().mkpath(dataFolder);
        switch (before) {
        case Before::Nothing:
            break;
        case Before::RecordWithoutKWinsChoices: {
            // The set-up noted KDE's layouts, Fcitx5 then rewrote them, and the user chose None since.
            QVERIFY(installAddon(env, detect(env, false)));
            ChangeRecord record = readChangeRecord(env.recordPath);
            record.kdeLayouts = {{u"LayoutList"_s, u"us,ru"_s}, {u"VariantList"_s, u","_s}};
            QVERIFY(writeChangeRecord(env.recordPath, record));
            writeFile(kxkbrcPath, fcitx5s);
            break;
        }
        case Before::X11SetUp: {
            const Environment x11 = environment(u"KDE"_s, true);
            QVERIFY(installAddon(x11, detect(x11, false)));
            break;
        }
        case Before::DamagedRecord:
            writeFile(env.recordPath, "{\"files\": [");
            break;
        case Before::UnwritableDataFolder:
            break;
        }
        const QByteArray kxkbrcBefore = readFile(kxkbrcPath);
        const Unprivileged user(*m_home);
        if (before == Before::UnwritableDataFolder)
            setFileMode(dataFolder, 0555);

        std::optional<WaylandSetupDialog> dialog;
        QStringList boxes;
        for (const QString &step : std::as_const(steps)) {
            if (step == "open"_L1) {
                QVERIFY(noteKdeSettings(env) || before == Before::UnwritableDataFolder);
                dialog.emplace(nullptr, env, nullptr);
                dialog->show();
            } else if (step == "close"_L1) {
                dialog.reset();
            } else if (step == "Fcitx 5"_L1 || step == "None"_L1) {
                writeFile(kwinrc, step == "None"_L1 ? QByteArray()
                                                    : "[Wayland]\nInputMethod[$e]=/usr/share/applications/"
                                                      "org.fcitx.Fcitx5.desktop\n");
                QVERIFY(noteKdeSettings(env));
                if (step != "None"_L1) {
                    writeFile(kxkbrcPath, fcitx5s);
                    QVERIFY(noteKdeSettings(env));
                }
            } else {
                QPushButton *button = buttonOf(*dialog, step);
                QVERIFY2(button, qPrintable(step));
                const BoxAnswerer answerer;
                button->click();
                boxes.append(answerer.seen());
                VERIFY_EVENTUALLY(!UiBusy::isBusy());
            }
        }
        dialog.reset();
        if (!refused.isEmpty()) {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes.value(0).section(u'|', 0, 1), refused.arg(env.recordPath));
            QVERIFY(!detect(env, false).addonInstalled);
            QCOMPARE(readFile(kxkbrcPath), kxkbrcBefore);
        }

        // As the window's "Remove…" and the uninstall clean-up do: only where the set-up left something.
        if (hasTraces(env)) {
            QString error;
            auto left = KWinInputMethodLeft::Fcitx5;
            QVERIFY2(removeIntegration(env, &error, &left), qPrintable(error));
            QCOMPARE(left, kwinLeft);
        }
        // KDE reads what it read before the set-up, but where a record from before KWin's choices kept only the lists.
        if (before == Before::RecordWithoutKWinsChoices)
            QCOMPARE(readByKde(kxkbrcPath, u"Layout"_s, u"LayoutList"_s), u"us,ru"_s);
        else
            QCOMPARE(readKeys(), keysBefore);
        QCOMPARE(QFileInfo::exists(kxkbrcPath), !kxkbrc.isNull());
        QCOMPARE(readByKde(kwinrc, u"Wayland"_s, u"InputMethod"_s), QString());
        QVERIFY(!hasTraces(env));
    }

    /// A Fcitx5 that KWin did not start outlives KWin's notice. The window says what the removal waits for and stays
    /// open, the program goes on meanwhile, and the box says what is left; once that Fcitx5 has ended, a second
    /// Remove… finishes.
    void aFcitx5ThatKWinDoesNotEndKeepsTheRemovalOpen()
    {
        const Environment env = environment(u"KDE"_s, false);
        setUpOnKdeWayland(env, {});
        // Started by hand: in the fake /proc, and nothing ends it.
        const QString fcitx5 = env.procRoot + "/4242"_L1;
        QDir().mkpath(fcitx5);
        QVERIFY(QFile::link(u"/usr/bin/fcitx5"_s, fcitx5 + "/exe"_L1));
        WaylandSetupDialog dialog(nullptr, env, nullptr);
        dialog.show();
        const BoxAnswerer answerer(u"Remove"_s);
        const auto waitNote = u"Waiting for KWin to end Fcitx5"_s;
        // While it waits, the program serves the user again, but for this window's buttons.
        int ticksWhileWaiting = 0;
        int ticksServingTheUser = 0;
        int ticksWithAButton = 0;
        QTimer programsTimer;
        programsTimer.callOnTimeout([&] {
            const QLabel *note = labelSaying(dialog, waitNote);
            if (note == nullptr || !note->isVisible())
                return;
            ++ticksWhileWaiting;
            ticksServingTheUser += int(!UiBusy::isBusy() && QApplication::overrideCursor() == nullptr);
            for (const auto &button : {u"Remove…"_s, u"Check again"_s, u"Close"_s})
                ticksWithAButton += int(buttonOf(dialog, button) != nullptr);
        });
        programsTimer.start(std::chrono::milliseconds(50));

        buttonOf(dialog, u"Remove…"_s)->click();
        const QLabel *note = labelSaying(dialog, waitNote);
        QVERIFY(note && note->isVisible());
        // The box at the end is all that tells the user the removal did not finish.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        COMPARE_EVENTUALLY(answerer.seen().size(), 2);
        QVERIFY(ticksWhileWaiting > 0);
        QVERIFY(ticksServingTheUser > 0);
        QCOMPARE(ticksWithAButton, 0);
        QCOMPARE(answerer.seen().value(1),
                 u"Not everything was removed|Fcitx5 still runs, though KWin no longer starts it, and would write its "
                 "own layout over KDE's keyboard layouts us, ru.|Quit Fcitx5, then press Remove… again. Until then "
                 "Tolvane keeps your layouts written down."_s);
        QVERIFY(!note->isVisible());
        QCOMPARE(readChangeRecord(env.recordPath).kdeLayouts.value("LayoutList"_L1), u"us,ru"_s);

        QVERIFY(QDir(fcitx5).removeRecursively());
        VERIFY_EVENTUALLY(buttonOf(dialog, u"Remove…"_s));
        buttonOf(dialog, u"Remove…"_s)->click();
        COMPARE_EVENTUALLY(answerer.seen().size(), 4);
        QCOMPARE(answerer.seen().value(3).section(u'|', 0, 1),
                 u"Removed|Log out and back in to finish. Tolvane closes now."_s);
        QCOMPARE(readByKde(m_home->filePath(u".config/kxkbrc"_s), u"Layout"_s, u"LayoutList"_s), u"us,ru"_s);
        QVERIFY(!hasTraces(env));
        VERIFY_EVENTUALLY(!UiBusy::isBusy());
    }

    void theRemovedBoxNamesTheVirtualKeyboardBefore_data()
    {
        QTest::addColumn<QByteArray>("kwinrcBefore");
        QTest::addColumn<QString>("instructions");
        const auto backTo = u"KWin no longer starts Fcitx5: the Virtual Keyboard in System Settings is back to %1, as "
                            "it was before."_s;
        QTest::newRow("none") << QByteArray() << backTo.arg(u"None"_s);
        QTest::newRow("the Plasma keyboard")
            << QByteArray("[Wayland]\nInputMethod[$e]=/usr/share/applications/com.github.maliit.keyboard.desktop\n")
            << backTo.arg(u"Maliit Keyboard"_s);
    }

    /// The removal gives back the virtual keyboard that the user had before Fcitx5 took its place, and says which. The
    /// window behind the box shows no set-up to begin, since the program closes.
    void theRemovedBoxNamesTheVirtualKeyboardBefore()
    {
        QFETCH(QByteArray, kwinrcBefore);
        QFETCH(QString, instructions);
        writeFile(m_system->path(u"usr/share/applications/com.github.maliit.keyboard.desktop"_s),
                  "[Desktop Entry]\nName[de]=Maliit-Tastatur\nName=Maliit Keyboard\nExec=maliit-keyboard\n");
        const Environment env = environment(u"KDE"_s, false);
        setUpOnKdeWayland(env, kwinrcBefore);
        WaylandSetupDialog dialog(nullptr, env, nullptr);
        dialog.show();
        const BoxAnswerer answerer(u"Remove"_s);
        buttonOf(dialog, u"Remove…"_s)->click();
        COMPARE_EVENTUALLY(answerer.seen().size(), 2);
        QCOMPARE(answerer.seen().value(1),
                 u"Removed|Log out and back in to finish. Tolvane closes now.|"_s + instructions);
        QCOMPARE(readFile(m_home->filePath(u".config/kwinrc"_s)), kwinrcBefore.isNull() ? QByteArray() : kwinrcBefore);

        dialog.refresh();
        QCOMPARE(headingOf(dialog), u"The Fcitx5 integration is removed"_s);
        QVERIFY(rowsOf(dialog).isEmpty());
        QVERIFY(!buttonOf(dialog, u"Open settings"_s));
        QVERIFY(!buttonOf(dialog, u"Remove…"_s));
        VERIFY_EVENTUALLY(!UiBusy::isBusy());
    }

    void removalAsksThenPutsBack_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("cancelled") << u"Cancel"_s;
        QTest::newRow("confirmed") << u"Remove"_s;
    }

    void removalAsksThenPutsBack()
    {
        QFETCH(QString, answer);
        chooseFcitx5();
        const Environment env = environment();
        QVERIFY(installAddon(env, detect(env, false)));
        WaylandSetupDialog dialog(nullptr, env, nullptr);
        dialog.show();
        const BoxAnswerer answerer(answer);
        buttonOf(dialog, u"Remove…"_s)->click();
        const bool removed = answer == "Remove"_L1;
        COMPARE_EVENTUALLY(Fcitx5Integration::hasTraces(env), !removed);
        QCOMPARE(answerer.seen().value(0),
                 u"Remove the Fcitx5 integration?|Tolvane removes its addon and puts back everything it changed for "
                 "Fcitx5 in your account. Tolvane keeps warning and converting; on a desktop that takes a layout "
                 "switch back, switching it stops working.|It takes effect at your next login."_s);
        if (!removed)
            return;
        COMPARE_EVENTUALLY(answerer.seen().value(1), u"Removed|Log out and back in to finish.|"_s);
        QVERIFY(m_system->calls().contains(u"systemctl --user daemon-reload"_s));
        QVERIFY(!buttonOf(dialog, u"Remove…"_s));
        QCOMPARE(rowTitled(dialog, u"Install the Tolvane addon"_s).mark, u"Next step"_s);
    }
};

DESKTOP_TEST_MAIN(TestWaylandSetupDialog, QApplication)
#include "tst_waylandsetupdialog.moc"
