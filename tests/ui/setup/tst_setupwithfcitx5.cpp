#include "setupwindow.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/environment.h"
#include "fcitx5/setup/kdesettings.h"
#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/files.h"
#include "testing/sessionbus.h"
#include "testing/testdesktop.h"
#include "testing/textfield.h"
#include "ui/kit/theme.h"
#include "ui/kit/uibusy.h"
#include "ui/setup/waylandsetupdialog.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Fcitx5Integration::Environment;

namespace {

/// Addons that the round has no use for, which would only slow Fcitx5's start or reach for a desktop.
constexpr auto unusedAddons = "classicui,kimpanel,notificationitem,notifications,emoji,quickphrase,spell,unicode,"
                              "imselector,cloudpinyin,wayland,waylandim,fcitx4frontend,ibusfrontend";
constexpr auto noLongerConnecting = "Tolvane bridge: the integration was removed; no longer connecting";

/// Where the pictures of the window go, when the one who runs the test wants them.
void takePictures(Fcitx5Bridge &bridge, const Environment &env, const QString &moment)
{
    const QString folder = qEnvironmentVariable("TOLVANE_SETUP_PICTURES");
    if (folder.isEmpty())
        return;
    for (const auto &[palette, name] : {std::pair(Theme::Palette::Light, "light"), {Theme::Palette::Dark, "dark"}}) {
        Theme::apply(qApp, palette);
        WaylandSetupDialog dialog(&bridge, env, nullptr);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::qWait(200); // Rows added to a shown window show a moment later; nothing to wait on.
        QVERIFY(dialog.grab().save(u"%1/%2-%3.png"_s.arg(folder, moment, QLatin1StringView(name))));
    }
    Theme::apply(qApp, Theme::Palette::Dark);
}

/// Fcitx5's profile with the one group Default, its first input method the default one.
QByteArray profileOf(const QStringList &inputMethods)
{
    QString profile = u"[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=%1\n"_s.arg(inputMethods.value(0));
    for (int i = 0; i < inputMethods.size(); ++i)
        profile += u"\n[Groups/0/Items/%1]\nName=%2\nLayout=\n"_s.arg(i).arg(inputMethods[i]);
    return (profile + u"\n[GroupOrder]\n0=Default\n"_s).toUtf8();
}

/// The input methods of the profile's first group, in its order.
QStringList savedGroup(const QString &profile)
{
    QStringList inputMethods;
    for (int i = 0;; ++i) {
        const QString name = Fcitx5Integration::iniValue(profile, u"Groups/0/Items/%1"_s.arg(i), u"Name"_s);
        if (name.isEmpty())
            return inputMethods;
        inputMethods.append(name);
    }
}

/// Once the window takes input again after the last action.
void click(const QDialog &dialog, const QString &button)
{
    waitUntil("the window takes input", [&dialog] { return dialog.isEnabled(); });
    QPushButton *found = buttonOf(dialog, button);
    if (!found)
        qFatal("No button \"%s\"", qPrintable(button));
    found->click();
}

} // namespace

/// The set-up as a user goes through it, on a real Fcitx5 with the built addon. Only systemctl stands in.
class TestSetUpWithFcitx5 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theWholeRound_data()
    {
        QTest::addColumn<QStringList>("group");
        QTest::addColumn<QStringList>("given");
        QTest::newRow("keyboards alone") << QStringList{u"keyboard-us"_s}
                                         << QStringList{u"keyboard-us"_s, u"keyboard-ru"_s};
        // The desktop's layouts take the keyboards' place; the engine stays, after them.
        QTest::newRow("with an engine") << QStringList{u"keyboard-us"_s, u"hangul"_s}
                                        << QStringList{u"keyboard-us"_s, u"keyboard-ru"_s, u"hangul"_s};
    }

    void theWholeRound()
    {
        QFETCH(QStringList, group);
        QFETCH(QStringList, given);
        const QString display = qEnvironmentVariable("DISPLAY");
        const TemporaryHome home;
        ScopedEnvironment environment("DISPLAY", display);
        QTemporaryDir bin;
        writeScript(bin.filePath(u"systemctl"_s), "exit 0");
        setFileMode(bin.path(), 0755);
        environment.set("PATH", bin.path() + u':' + qEnvironmentVariable("PATH"));
        writeFile(home.filePath(u".config/kxkbrc"_s),
                  "[Layout]\nLayoutList=us,ru\nOptions=grp:alt_shift_toggle\nUse=true\n");
        const QString profile = home.filePath(u".config/fcitx5/profile"_s);
        writeFile(profile, profileOf(group));
        // The processes of this round alone: a Fcitx5 of the same user elsewhere on the machine would pass for its.
        const QString processes = home.filePath(u"proc"_s);
        QVERIFY(QDir().mkpath(processes));
        // im-config run by root would choose for the whole system.
        const Unprivileged user(home);
        // Fcitx5 and the fields of the login talk through the user's session bus.
        const SessionBus bus;

        Environment env = Environment::current();
        env.procRoot = processes;
        env.currentDesktop = u"KDE"_s;
        env.x11Session = true;
        env.addonSourceDir = QString::fromUtf8(BUILT_ADDON_FOLDER);
        Fcitx5Bridge bridge;
        QVERIFY(bridge.listen(Fcitx5Bridge::socketPath()));
        WaylandSetupDialog dialog(&bridge, env, nullptr);
        dialog.show();
        QCOMPARE(rowTitled(dialog, u"Make Fcitx5 the input method"_s).mark, u"Next step"_s);
        takePictures(bridge, env, u"first"_s);

        click(dialog, u"Set up"_s);
        QCOMPARE(rowTitled(dialog, u"Make Fcitx5 the input method"_s).text,
                 u"Done. It takes effect at your next login."_s);
        click(dialog, u"Install"_s);
        QCOMPARE(rowTitled(dialog, u"Install the Tolvane addon"_s).mark, u"Done"_s);
        QCOMPARE(rowTitled(dialog, u"Log out and back in"_s).mark, u"Next step"_s);
        takePictures(bridge, env, u"middle"_s);

        // The next login, as far as Fcitx5 is concerned.
        ChildProcess fcitx5(u"/bin/sh"_s, {u"-c"_s, u". \"$HOME/.xsessionrc\" && exec fcitx5 --disable %1 2>\"$HOME/"
                                                    "fcitx5.log\""_s.arg(QLatin1StringView(unusedAddons))});
        QVERIFY(QFile::link(u"/proc/%1"_s.arg(fcitx5.id()), u"%1/%2"_s.arg(processes).arg(fcitx5.id())));
        COMPARE_EVENTUALLY(rowTitled(dialog, u"Connect Tolvane to Fcitx5"_s).mark, u"Done"_s);
        QCOMPARE(rowTitled(dialog, u"Log out and back in"_s).text, u"Fcitx5 loaded it when this session started."_s);
        QCOMPARE(rowTitled(dialog, u"Give Fcitx5 your keyboard layouts"_s).text,
                 u"Fcitx5 reports its layouts once a text field has the keyboard. Click into one."_s);

        const ScopedEnvironment inputMethod("GTK_IM_MODULE", u"fcitx"_s);
        const TextField field;
        COMPARE_EVENTUALLY(rowTitled(dialog, u"Give Fcitx5 your keyboard layouts"_s).text,
                           u"Tolvane can give Fcitx5 your desktop's layouts: us, ru."_s);
        click(dialog, u"Use these"_s);
        COMPARE_EVENTUALLY(rowTitled(dialog, u"Give Fcitx5 your keyboard layouts"_s).text,
                           u"Fcitx5 has 2 keyboard layouts to switch between."_s);
        QCOMPARE(bridge.groupInputMethods(), given);
        COMPARE_EVENTUALLY(savedGroup(profile), given);
        QCOMPARE(Fcitx5Integration::iniValue(profile, u"Groups/0"_s, u"Default Layout"_s), u"us"_s);
        QCOMPARE(headingOf(dialog), u"Tolvane switches layouts through Fcitx5"_s);
        click(dialog, u"Use Alt+Shift"_s);
        QCOMPARE(rowTitled(dialog, u"Use your desktop's switch keys (optional)"_s).mark, u"Done"_s);
        takePictures(bridge, env, u"done"_s);

        // After the removal the addon, once dropped, does not come back.
        const BoxAnswerer answerer(u"Remove"_s);
        click(dialog, u"Remove…"_s);
        COMPARE_EVENTUALLY(answerer.seen().size(), 2);
        QVERIFY(!QFileInfo::exists(Fcitx5Integration::InstallPaths(env).addonLibrary));
        QVERIFY(!readFile(home.filePath(u".xsessionrc"_s)).contains("FCITX_ADDON_DIRS"));
        bridge.stopListening();
        VERIFY_EVENTUALLY(!bridge.isConnected());
        QVERIFY(bridge.listen(Fcitx5Bridge::socketPath()));
        VERIFY_EVENTUALLY(readFile(home.filePath(u"fcitx5.log"_s)).contains(noLongerConnecting));
        QVERIFY(!bridge.isConnected());
        VERIFY_EVENTUALLY(!UiBusy::isBusy());
    }
};

DESKTOP_TEST_MAIN(TestSetUpWithFcitx5, QApplication)
#include "tst_setupwithfcitx5.moc"
