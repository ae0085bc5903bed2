#include "fakesystem.h"
#include "fcitx5/setup/changerecord.h"
#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/detection.h"
#include "fcitx5/setup/removal.h"
#include "fcitx5/setup/setupsteps.h"
#include "fcitx5/setup/switchkeys.h"
#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fcitx5Integration;

namespace {

constexpr auto environmentGenerator = "/usr/lib/systemd/user-environment-generators/30-systemd-environment-d-generator";

QString gsetting(const QString &schema, const QString &key)
{
    return runProgram(u"gsettings"_s, {u"get"_s, schema, key}).trimmed();
}

void writeRecord(const QString &path, const QJsonObject &record)
{
    writeFile(path, QJsonDocument(record).toJson());
}

/// A home below the test's home, so that its path can hold what a path may.
class AwkwardHome
{
public:
    AwkwardHome(const TemporaryHome &home, const QString &name)
        : m_path(home.filePath(name))
    {
        QDir().mkpath(m_path);
        m_environment.set("HOME", m_path);
        m_environment.set("XDG_CONFIG_HOME", m_path + "/.config"_L1);
        m_environment.set("XDG_DATA_HOME", m_path + "/.local/share"_L1);
    }
    QString path() const { return m_path; }

private:
    QString m_path;
    ScopedEnvironment m_environment;
};

} // namespace

class TestSetupSafety : public QObject
{
    Q_OBJECT

    std::optional<TemporaryHome> m_home;
    std::optional<FakeSystem> m_system;

    QString home(const QString &relativePath) const { return m_home->filePath(relativePath); }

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

    void startFilesGiveFcitx5ExactlyTheFolder()
    {
        const AwkwardHome awkward(*m_home, u"it's a \"$(touch pwned)\" \\ `b` $HOME"_s);
        for (const bool x11 : {true, false}) {
            const Environment env = m_system->environment(u"KDE"_s, x11);
            QString error;
            QVERIFY2(installAddon(env, detect(env, false), &error), qPrintable(error));
            QVERIFY(detect(env, false).addonCurrent);
        }
        const QString expected = awkward.path() + "/.local/lib/zemto-tolvane/fcitx5:"_L1 + m_system->fcitx5AddonDir();
        const InstallPaths paths(m_system->environment(u"KDE"_s, true));
        for (const QString &file : paths.profileFiles()) {
            ChildProcess shell(u"sh"_s, {u"-ec"_s, uR"(. "$1"; printf %s "$FCITX_ADDON_DIRS")"_s, u"sh"_s, file});
            QCOMPARE(shell.output(), expected);
            QCOMPARE(shell.exitCode(), 0);
        }
        if (!QFile::exists(QString::fromLatin1(environmentGenerator)))
            QSKIP("systemd's environment.d generator is not installed");
        ChildProcess generator(QString::fromLatin1(environmentGenerator));
        const QString assignments = generator.output();
        ChildProcess shell(u"sh"_s, {u"-ec"_s, uR"(eval "$1"; printf %s "$FCITX_ADDON_DIRS")"_s, u"sh"_s, assignments});
        QCOMPARE(shell.output(), expected);
        QVERIFY(!QFile::exists(m_home->filePath(u"pwned"_s)));
    }

    void ordinaryPathsKeepTheirPlainLine()
    {
        const Environment env = m_system->environment(u"KDE"_s, true);
        QVERIFY(installAddon(env, detect(env, false)));
        QCOMPARE(readFile(home(u".xsessionrc"_s)),
                 "# >>> zemto Tolvane: Fcitx5 loads its bridge addon from here (deleting this block and logging out "
                 "undoes it)\nexport FCITX_ADDON_DIRS="
                     + QFile::encodeName(home(u".local/lib/zemto-tolvane/fcitx5:"_s) + m_system->fcitx5AddonDir())
                     + "\n# <<< zemto Tolvane\n");
        QCOMPARE(fileMode(home(u".xsessionrc"_s)), 0644);
        QCOMPARE(fileMode(home(u".local/lib/zemto-tolvane"_s)), 0755);
    }

    void refusesAFolderThatFcitx5CouldNotBeGiven_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("colon") << u"a:b"_s;
        QTest::newRow("line break") << u"a\nexport EVIL=1"_s;
    }

    void refusesAFolderThatFcitx5CouldNotBeGiven()
    {
        QFETCH(QString, name);
        const AwkwardHome awkward(*m_home, name);
        const Snapshot before = snapshotOf(m_home->path());
        const Environment env = m_system->environment(u"KDE"_s, true);
        QString error;
        QVERIFY(!installAddon(env, detect(env, false), &error));
        QVERIFY2(error.endsWith(", whose path holds a line break or a colon"_L1), qPrintable(error));
        QCOMPARE(snapshotOf(m_home->path()), before);
    }

    void changesNothingThatItCannotRecordFirst()
    {
        m_system->addIbusUnit();
        const Unprivileged user(*m_home);
        const QString sources = u"[('xkb', 'us'), ('xkb', 'de')]"_s;
        runProgram(u"gsettings"_s, {u"set"_s, gnomeInputSourcesSchema, u"sources"_s, sources});
        writeFile(home(u".config/kxkbrc"_s), "[Layout]\nOptions=grp:alt_space_toggle\n");
        writeFile(home(u".local/share/zemto/Tolvane/config.json"_s), "{}");
        setFileMode(home(u".local/share/zemto/Tolvane"_s), 0555);
        const Snapshot before = snapshotOf(m_home->path());

        const Environment gnome = m_system->environment(u"GNOME"_s, true);
        QString error;
        QVERIFY(!selectFcitx5(gnome, detect(gnome, false), &error));
        QCOMPARE(error, u"the record of the changes could not be written"_s);
        QVERIFY(!installAddon(gnome, detect(gnome, false), &error));
        QCOMPARE(error, u"the record of installed files could not be written"_s);
        const Environment kde = m_system->environment(u"KDE"_s, true);
        QVERIFY(!addSwitchKeys(kde, switchKeysFor(desktopSwitchOptions(kde)), &error));
        QCOMPARE(error, u"the record of installed files could not be written"_s);

        QCOMPARE(snapshotOf(m_home->path()), before);
        QCOMPARE(gsetting(gnomeInputSourcesSchema, u"sources"_s), sources);
        QCOMPARE(m_system->calls(), QStringList());
    }

    void keepsTheLayoutsWhoseOldValueCouldNotBeRead()
    {
        const Unprivileged user(*m_home);
        const QString sources = u"[('xkb', 'us'), ('xkb', 'de')]"_s;
        runProgram(u"gsettings"_s, {u"set"_s, gnomeInputSourcesSchema, u"sources"_s, sources});
        Environment env = m_system->environment(u"GNOME"_s, false);
        Status status = detect(env, false);
        QVERIFY(!status.layoutsHandedOver);
        // The first answer, the one meant for the record, is lost as if gsettings had timed out.
        bool answered = false;
        env.capture = [real = env.capture, &answered](const QString &program, const QStringList &arguments) {
            return std::exchange(answered, true) ? real(program, arguments) : QString();
        };

        QString error;
        QVERIFY(!setUpGnome(env, status, &error));
        QCOMPARE(error, u"GNOME's keyboard layouts could not be handed to Fcitx5"_s);
        QCOMPARE(gsetting(gnomeInputSourcesSchema, u"sources"_s), sources);

        QVERIFY2(setUpGnome(env, status, &error), qPrintable(error));
        QCOMPARE(gsetting(gnomeInputSourcesSchema, u"sources"_s), u"[('xkb', 'us')]"_s);
        QCOMPARE(desktopLayouts(env), (QStringList{u"keyboard-us"_s, u"keyboard-de"_s}));
        QVERIFY(removeIntegration(env));
        QCOMPARE(gsetting(gnomeInputSourcesSchema, u"sources"_s), sources);
    }

    void leavesAFileAloneThatItCannotRead()
    {
        const QByteArray xinputrc = "run_im ibus\n";
        writeFile(home(u".xinputrc"_s), xinputrc);
        writeFile(home(u".config/fcitx5/config"_s), "[Hotkey/TriggerKeys]\n0=Control+space\n");
        writeRecord(
            home(u".local/share/zemto/Tolvane/fcitx5-integration.json"_s),
            {{u"files"_s, QJsonArray()}, {u"dirs"_s, QJsonArray()}, {u"triggerKeys"_s, QJsonArray{u"Alt+space"_s}}});
        const Unprivileged user(*m_home);
        setFileMode(home(u".xinputrc"_s), 0);
        setFileMode(home(u".config/fcitx5/config"_s), 0);
        const Snapshot before = snapshotOf(m_home->path());

        const Environment env = m_system->environment(u"XFCE"_s, true);
        QString error;
        QVERIFY(!setUpX11(env, detect(env, false), &error));
        QCOMPARE(error, u"your ~/.xinputrc could not be read, so im-config was not run"_s);
        QVERIFY(!addSwitchKeys(env, {u"Alt+Space"_s, {u"Alt+space"_s}}, &error));
        QCOMPARE(error, u"Fcitx5's config could not be read"_s);
        QVERIFY(!removeIntegration(env, &error));
        QCOMPARE(error, u"Fcitx5's switch keys could not be put back"_s);
        QCOMPARE(snapshotOf(m_home->path()), before);
    }

    void recordsWhatWasWrittenBeforeAnUntrustedFolder()
    {
        writeFile(home(u".local/share/applications/mine.desktop"_s), "[Desktop Entry]\n");
        setFileMode(home(u".local/share"_s), 0777);
        const Environment env = m_system->environment(u"KDE"_s, false);
        QString error;
        QVERIFY(!installAddon(env, detect(env, false), &error));
        QCOMPARE(error,
                 u"a folder on the way to %1 can be changed by another user; make it writable by you alone"_s.arg(
                     home(u".local/share"_s)));
        const InstallPaths paths(env);
        QVERIFY(QFile::exists(paths.addonLibrary));
        QVERIFY(readChangeRecord(env.recordPath).files.contains(paths.addonLibrary));
        QVERIFY(!QFile::exists(paths.addonConfig));

        QVERIFY(removeIntegration(env));
        QVERIFY(!QFile::exists(home(u".local/lib"_s)));
    }

    void keepsADamagedRecord()
    {
        const QString record = home(u".local/share/zemto/Tolvane/fcitx5-integration.json"_s);
        writeFile(record, "{\"files\": [\"/home/x/.xinputrc\"");
        const Environment env = m_system->environment(u"KDE"_s, true);
        QVERIFY(installAddon(env, detect(env, false)));
        QCOMPARE(readFile(record + ".bak"_L1), "{\"files\": [\"/home/x/.xinputrc\"");
        QVERIFY(readChangeRecord(record).blocks.contains(home(u".xprofile"_s)));

        writeFile(record, "[]");
        QVERIFY(removeIntegration(env));
        QCOMPARE(readFile(record + ".bak"_L1), "[]");
        QCOMPARE(readFile(record + ".2.bak"_L1), "{\"files\": [\"/home/x/.xinputrc\"");
        QVERIFY(!QFile::exists(record));
        QVERIFY(!QFile::exists(home(u".xprofile"_s)));
    }

    void cutsOnlyItsOwnBlockAfterALostEndMarker()
    {
        const QByteArray own = "# >>> zemto Tolvane: Fcitx5 loads its bridge addon from here\n"
                               "export A=1\n"
                               "# my own lines\nexport EDITOR=vi\n";
        writeFile(home(u".xprofile"_s), own);
        const Environment env = m_system->environment(u"KDE"_s, true);
        QVERIFY(installAddon(env, detect(env, false)));
        QVERIFY(installAddon(env, detect(env, false)));
        QVERIFY(readFile(home(u".xprofile"_s)).startsWith(own));
        QVERIFY(removeIntegration(env));
        QCOMPARE(readFile(home(u".xprofile"_s)), own);
    }

    void takesALinkToNothingAsNoFileOfItsOwn()
    {
        const Environment env = m_system->environment(u"KDE"_s, true);
        QVERIFY(installAddon(env, detect(env, false)));
        QVERIFY(addSwitchKeys(env, switchKeysFor({u"grp:alt_space_toggle"_s})));
        // The user's own links, to files that have gone since.
        for (const QString &file : {home(u".xprofile"_s), fcitx5ConfigPath(env)}) {
            QFile::remove(file);
            QVERIFY(QFile::link(home(u"gone"_s), file));
        }
        QString error;
        QVERIFY2(removeIntegration(env, &error), qPrintable(error));
        QCOMPARE(QFileInfo(home(u".xprofile"_s)).symLinkTarget(), home(u"gone"_s));
        QCOMPARE(QFileInfo(fcitx5ConfigPath(env)).symLinkTarget(), home(u"gone"_s));
        QVERIFY(!QFile::exists(env.recordPath));
    }

    void leavesPathsOutsideTheHomeAlone()
    {
        const QTemporaryDir outside;
        const QString victim = outside.filePath(u"victim"_s);
        writeFile(victim, "the user's\n");
        const QString escaping = home(u"../"_s) + QFileInfo(outside.path()).fileName() + "/victim"_L1;
        const QString record = home(u".local/share/zemto/Tolvane/fcitx5-integration.json"_s);
        writeFile(home(u".xinputrc"_s), "run_im ibus\n");
        writeRecord(record, {{u"files"_s, QJsonArray{victim, escaping, home(u".xinputrc"_s)}},
                             {u"dirs"_s, QJsonArray{outside.path()}},
                             {u"blocks"_s, QJsonArray{victim}},
                             {u"previous"_s, QJsonObject{{victim, u"ZXZpbAo="_s}}}});
        const QByteArray recordBytes = readFile(record);

        const Environment env = m_system->environment(u"KDE"_s, true);
        QString error;
        QVERIFY(!removeIntegration(env, &error));
        QCOMPARE(error, u"the record of installed files names a path outside your home folder, which was left alone"_s);
        QCOMPARE(readFile(victim), "the user's\n");
        QVERIFY(!QFile::exists(home(u".xinputrc"_s)));
        QCOMPARE(readFile(record), recordBytes);
    }
};

QTEST_GUILESS_MAIN(TestSetupSafety)
#include "tst_setupsafety.moc"
