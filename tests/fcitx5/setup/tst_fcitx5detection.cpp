#include "fakesystem.h"
#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/detection.h"
#include "fcitx5/setup/setupsteps.h"
#include "testing/environment.h"
#include "testing/files.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fcitx5Integration;

class TestDetection : public QObject
{
    Q_OBJECT

    std::optional<TemporaryHome> m_home;
    std::optional<FakeSystem> m_system;

    QString libraries() const { return m_system->path(libraryFolders().first().mid(1)); }

    /// A running fcitx5 of the user's, started with this environment and with these files mapped.
    void runFcitx5(const QByteArray &environ, const QByteArray &maps)
    {
        const QString process = m_system->path(u"proc/4242"_s);
        QDir().mkpath(process);
        QFile::link(u"/usr/bin/fcitx5"_s, process + "/exe"_L1);
        writeFile(process + "/environ"_L1, environ);
        writeFile(process + "/maps"_L1, maps);
    }

private Q_SLOTS:
    void init()
    {
        m_home.emplace();
        m_system.emplace();
    }
    void cleanup()
    {
        m_system.reset();
        m_home.reset();
    }

    void searchesTheLibraryFolderOfThisBuild()
    {
        QVERIFY(libraryFolders().first().startsWith("/usr/lib/"_L1));
        QCOMPARE(libraryFolders().mid(libraryFolders().size() - 2), (QStringList{u"/usr/lib64"_s, u"/usr/lib"_s}));
        QVERIFY(libraryFolders().contains(u"/usr/lib/x86_64-linux-gnu"_s));
    }

    void findsTheNewestCoreAndAnAddonFolderWithAddons()
    {
        writeFile(libraries() + "/libFcitx5Core.so.5"_L1, "");
        writeFile(m_system->path(u"usr/lib/libFcitx5Core.so.7.1"_s), "");
        writeFile(m_system->path(u"usr/lib/libFcitx5Core.so.99999999999"_s), "");
        writeFile(m_system->path(u"usr/lib64/fcitx5/readme"_s), "");
        Status status = detect(m_system->environment(u"KDE"_s, false), false);
        QCOMPARE(status.fcitx5CoreVersion, 7);
        QCOMPARE(status.fcitx5AddonDir, m_system->fcitx5AddonDir());
        QVERIFY(status.fcitx5Installed && status.addonShipped);

        QFile::remove(libraries() + "/libFcitx5Core.so.7"_L1);
        QFile::remove(libraries() + "/fcitx5/libclassicui.so"_L1);
        status = detect(m_system->environment(u"KDE"_s, false), false);
        QCOMPARE(status.fcitx5CoreVersion, 5);
        QVERIFY(status.fcitx5AddonDir.isEmpty());
        QVERIFY(!status.fcitx5Installed);
        QVERIFY(!status.addonShipped);
    }

    void followsGnomeToReady()
    {
        m_system->addIbusUnit();
        const Environment env = m_system->environment(u"ubuntu:GNOME"_s, false);
        QCOMPARE(detect(env, false).step(), Step::ChooseFcitx5);

        writeFile(xinputrcPath(env), "run_im  fcitx5 \n");
        QDir().mkpath(QFileInfo(ibusUnitMaskPath(env)).absolutePath());
        QFile::link(u"/dev/null"_s, ibusUnitMaskPath(env));
        writeFile(fcitx5AutostartPath(env), "[Desktop Entry]\n");
        Status status = detect(env, false);
        QVERIFY(status.fcitx5Chosen);
        QCOMPARE(status.step(), Step::InstallAddon);

        QVERIFY(installAddon(env, status));
        const InstallPaths paths(env);
        runFcitx5(QByteArray("HOME=/h") + '\0' + "FCITX_ADDON_DIRS=" + paths.addonDir.toLocal8Bit() + ":/usr/lib"
                      + '\0',
                  "7f00 r-xp " + paths.addonLibrary.toLocal8Bit() + '\n');
        QCOMPARE(detect(env, false).step(), Step::WaitForConnection);
        QCOMPARE(detect(env, true).step(), Step::Ready);
        QVERIFY(detect(env, true).isSetUp());

        const QString ibus = m_system->path(u"proc/77"_s);
        QDir().mkpath(ibus);
        QFile::link(u"/usr/bin/ibus-daemon"_s, ibus + "/exe"_L1);
        status = detect(env, true);
        QCOMPARE(status.step(), Step::LogInAgain);
        QCOMPARE(statusText(status),
                 u"fcitx5 running yes, sees the addon folder yes, addon loaded yes, ibus running yes"_s);
    }

    void tellsWhatX11Needs()
    {
        const Environment env = m_system->environment(u"XFCE"_s, true);
        QVERIFY(detect(env, false).isSupported());
        QCOMPARE(detect(env, false).step(), Step::ChooseFcitx5);
        runFcitx5({}, {});
        QVERIFY(detect(env, false).fcitx5Chosen);
        writeFile(xinputrcPath(env), "");
        QVERIFY(!detect(env, false).fcitx5Chosen);
        writeFile(xinputrcPath(env), "run_im fcitx5\n");

        QVERIFY(installAddon(env, detect(env, false)));
        QVERIFY(detect(env, false).addonCurrent);
        const InstallPaths paths(env);
        writeFile(paths.xprofile, "# the block went\n");
        Status status = detect(env, false);
        QVERIFY(status.addonInstalled && !status.addonCurrent);
        QCOMPARE(status.step(), Step::InstallAddon);
        QCOMPARE(status.x11Offer(Desktop::Other, false, false), 1);
        QCOMPARE(status.x11Offer(Desktop::Other, true, false), 0);

        QFile::remove(m_system->path(u"usr/bin/im-config"_s));
        QCOMPARE(detect(env, false).step(), Step::NotApplicable);
    }

    void offersTheSetUpOnceOnCinnamon()
    {
        const Status status = detect(m_system->environment(u"X-Cinnamon"_s, true), false);
        QCOMPARE(status.x11Offer(Desktop::Cinnamon, false, false), 2);
        QCOMPARE(status.x11Offer(Desktop::Cinnamon, false, true), 0);
        Status other = status;
        other.ibusPid = 1;
        QVERIFY(!(other == status));
    }

    void readsKdeChoiceOnWayland()
    {
        const Environment env = m_system->environment(u"KDE"_s, false);
        writeFile(env.configHome + "/kwinrc"_L1,
                  "[Wayland]\nInputMethod[$e]=/usr/share/applications/org.fcitx.Fcitx5.desktop\n");
        QVERIFY(detect(env, false).fcitx5Chosen);
        writeFile(env.configHome + "/kwinrc"_L1, "[Wayland]\nInputMethod=/usr/share/applications/maliit.desktop\n");
        QVERIFY(!detect(env, false).fcitx5Chosen);
        QCOMPARE(detect(m_system->environment(u"XFCE"_s, false), false).step(), Step::NotApplicable);
    }
};

QTEST_GUILESS_MAIN(TestDetection)
#include "tst_fcitx5detection.moc"
