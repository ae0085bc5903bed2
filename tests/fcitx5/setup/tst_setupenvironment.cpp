#include "fcitx5/setup/environment.h"
#include "testing/environment.h"

#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fcitx5Integration;

class TestSetupEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takesAnEmptyFolderVariableAsUnset()
    {
        const TemporaryHome home;
        ScopedEnvironment empty("XDG_CONFIG_HOME", {});
        empty.set("XDG_DATA_HOME", {});
        const Environment env = Environment::current();
        QCOMPARE(env.home, home.path());
        QCOMPARE(env.configHome, home.path() + "/.config"_L1);
        QCOMPARE(env.dataHome, home.path() + "/.local/share"_L1);
        QCOMPARE(InstallPaths(env).environmentFile,
                 home.path() + "/.config/environment.d/90-zemto-tolvane-fcitx5.conf"_L1);
    }

    void runsProgramsForTheirExitCode()
    {
        const Environment env = Environment::current();
        QVERIFY(env.run(u"sh"_s, {u"-c"_s, u"exit 0"_s}));
        QVERIFY(!env.run(u"sh"_s, {u"-c"_s, u"exit 3"_s}));
        QVERIFY(!env.run(u"tolvane-no-such-program"_s, {}));

        QCOMPARE(env.capture(u"sh"_s, {u"-c"_s, u"printf 'a b\\n'"_s}), u"a b\n"_s);
        QCOMPARE(env.capture(u"sh"_s, {u"-c"_s, u"echo printed; exit 1"_s}), QString());
        QCOMPARE(env.capture(u"tolvane-no-such-program"_s, {}), QString());

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(env.capture(u"sh"_s, {u"-c"_s, u"echo early; exec sleep 60"_s}), QString());
        QVERIFY2(clock.elapsed() < 10'000, "capture waits no longer than its bound");
    }
};

QTEST_GUILESS_MAIN(TestSetupEnvironment)
#include "tst_setupenvironment.moc"
