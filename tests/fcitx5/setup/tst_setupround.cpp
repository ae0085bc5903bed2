#include "fakesystem.h"
#include "fcitx5/setup/changerecord.h"
#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/detection.h"
#include "fcitx5/setup/kdesettings.h"
#include "fcitx5/setup/removal.h"
#include "fcitx5/setup/setupsteps.h"
#include "fcitx5/setup/switchkeys.h"
#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/files.h"
#include "testing/waiting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;
using namespace Fcitx5Integration;

namespace {

enum class Round { Once, Twice, FailingHalfWay };
/// What the record held before the first note on a KDE Wayland session.
enum class Predating { No, KdeNote, X11SetUp };

constexpr auto fcitx5Config = R"([Hotkey]
# Enumerate when press trigger key repeatedly
EnumerateWithTriggerKeys=True

[Hotkey/TriggerKeys]
0=Control+space
1=Zenkaku_Hankaku
2=Hangul

[Hotkey/AltTriggerKeys]
0=Shift_L

[Behavior]
ShareInputState=No
)";

/// What KDE's Virtual Keyboard page writes.
void chooseFcitx5InKWin(const TemporaryHome &home)
{
    writeFile(home.filePath(u".config/kwinrc"_s),
              "[Wayland]\nInputMethod[$e]=/usr/share/applications/org.fcitx.Fcitx5.desktop\n");
}

/// What the page writes for None, when the choice of Fcitx5 was all that kwinrc held.
void chooseNoneInKWin(const TemporaryHome &home)
{
    writeFile(home.filePath(u".config/kwinrc"_s), {});
}

void setGsetting(const QString &schema, const QString &key, const QString &value)
{
    runProgram(u"gsettings"_s, {u"set"_s, schema, key, value});
}

/// What a user of that desktop has in the home before the set-up, made the way the desktop and the tools make it.
void giveUserFiles(const TemporaryHome &home, Desktop desktop)
{
    writeFile(home.filePath(u".xprofile"_s), "# mine\nexport EDITOR=vi\n");
    writeFile(home.filePath(u".config/autostart/notes.desktop"_s), "[Desktop Entry]\nExec=notes\n");
    writeFile(home.filePath(u".config/fcitx5/config"_s), fcitx5Config);
    writeFile(home.filePath(u".local/share/fcitx5/themes/mine/theme.conf"_s), "[Metadata]\n");
    writeFile(home.filePath(u".local/share/zemto/Tolvane/config.json"_s), "{}\n");
    if (desktop != Desktop::Other)
        runProgram(u"im-config"_s, {u"-n"_s, u"ibus"_s});

    const auto twoLayouts = u"[('xkb', 'us'), ('xkb', 'ru')]"_s;
    const auto switchOption = u"['grp:alt_shift_toggle']"_s;
    switch (desktop) {
    case Desktop::Gnome:
        setGsetting(gnomeInputSourcesSchema, u"sources"_s, twoLayouts);
        setGsetting(gnomeInputSourcesSchema, u"xkb-options"_s, switchOption);
        break;
    case Desktop::Cinnamon:
        setGsetting(cinnamonInputSourcesSchema, u"sources"_s, twoLayouts);
        setGsetting(cinnamonInputSourcesSchema, u"xkb-options"_s, switchOption);
        break;
    case Desktop::Kde:
        writeFile(home.filePath(u".config/kxkbrc"_s),
                  "[Layout]\nLayoutList=us,ru\nOptions=grp:alt_shift_toggle\nUse=true\n");
        break;
    case Desktop::Other:
        break;
    }
}

/// A Fcitx5 that KWin did not start, by hand or from an autostart entry, so that KWin does not end it either. Under
/// KWin it writes its one layout into kxkbrc over and over for as long as it runs.
class StandInFcitx5
{
public:
    StandInFcitx5(const Environment &env, const QString &kxkbrc)
        : m_process(env.procRoot + "/4243"_L1)
    {
        QDir().mkpath(m_process);
        if (!QFile::link(u"/usr/bin/fcitx5"_s, m_process + "/exe"_L1))
            qFatal("The stand-in Fcitx5 has no executable");
        writeFile(m_process + "/running"_L1, {});
        const QString layout = kxkbrc + ".fcitx5s"_L1;
        writeFile(layout, "[Layout]\nDisplayNames=\nLayoutList=us\nUse=true\nVariantList=\n");
        m_writer.emplace(u"timeout"_s,
                         QStringList{QString::number(waitingTime.count()), u"sh"_s, u"-c"_s,
                                     u"while [ -e '%1/running' ]; do cp '%2' '%3.new' && mv '%3.new' '%3'; sleep 0.01; "
                                     "done"_s.arg(m_process, layout, kxkbrc)});
        waitUntil("the stand-in Fcitx5 has written its layout",
                  [&] { return readFile(kxkbrc).contains("\nLayoutList=us\n"); });
    }

    /// As the user quits it.
    void quit()
    {
        QFile::remove(m_process + "/running"_L1);
        QCOMPARE(m_writer->exitCode(), 0);
        QVERIFY(QDir(m_process).removeRecursively());
    }

private:
    QString m_process;
    std::optional<ChildProcess> m_writer;
};

/// What the set-up dialog does, row by row, with a fresh detection before each.
void setUp(const Environment &env, bool expectFailure)
{
    Status status = detect(env, false);
    QString error;
    if (status.step() == Step::ChooseFcitx5) {
        const bool chosen = selectFcitx5(env, status, &error);
        QCOMPARE(chosen, env.x11Session || status.desktop == Desktop::Gnome);
        if (!chosen)
            QCOMPARE(error, u"Fcitx5 is chosen in the desktop's own settings here"_s);
        status = detect(env, false);
    }
    QCOMPARE(installAddon(env, status, &error), !expectFailure);
    if (expectFailure) {
        QCOMPARE(error, u"a file could not be written"_s);
        return;
    }
    if (const SwitchKeys keys = switchKeysFor(desktopSwitchOptions(env)); !keys.keys.isEmpty())
        QVERIFY(addSwitchKeys(env, keys, &error));
}

} // namespace

class TestSetupRound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setUpAndRemovalLeaveTheHomeAsItWas_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("x11Session");
        QTest::addColumn<Round>("round");
        const std::tuple<const char *, const char *, bool> sessions[] = {
            {"GNOME on X11", "ubuntu:GNOME", true}, {"GNOME on Wayland", "GNOME", false}, {"KDE on X11", "KDE", true},
            {"KDE on Wayland", "KDE", false},       {"Cinnamon", "X-Cinnamon", true},     {"plain X11", "XFCE", true},
        };
        const std::pair<const char *, Round> rounds[] = {
            {"once", Round::Once}, {"twice", Round::Twice}, {"failing half-way", Round::FailingHalfWay}};
        for (const auto &[name, desktop, x11] : sessions) {
            for (const auto &[roundName, round] : rounds)
                QTest::addRow("%s, %s", name, roundName) << QString::fromLatin1(desktop) << x11 << round;
        }
    }

    void setUpAndRemovalLeaveTheHomeAsItWas()
    {
        QFETCH(QString, desktop);
        QFETCH(bool, x11Session);
        QFETCH(Round, round);
        const TemporaryHome home;
        FakeSystem system;
        const Desktop family = classifyDesktop(desktop);
        if (family == Desktop::Gnome)
            system.addIbusUnit();
        // im-config run by root would choose for the whole system.
        const Unprivileged user(home);
        giveUserFiles(home, family);
        if (round == Round::FailingHalfWay)
            setFileMode(home.filePath(u".local/share/fcitx5"_s), 0555);
        const Snapshot before = snapshotOf(home.path());
        const Environment env = system.environment(desktop, x11Session);

        setUp(env, round == Round::FailingHalfWay);
        if (round == Round::Twice)
            setUp(env, false);
        if (round != Round::FailingHalfWay) {
            const Status status = detect(env, false);
            QVERIFY(status.addonInstalled && status.addonCurrent);
            QCOMPARE(status.step(), status.fcitx5Chosen ? Step::LogInAgain : Step::ChooseFcitx5);
            QCOMPARE(status.fcitx5Chosen, x11Session || family == Desktop::Gnome);
            QCOMPARE(desktopLayouts(env).size(), family == Desktop::Other ? 0 : 2);
        }
        QVERIFY(hasTraces(env));
        QVERIFY(snapshotOf(home.path()) != before);

        QString error;
        QVERIFY2(removeIntegration(env, &error), qPrintable(error));
        const Snapshot after = snapshotOf(home.path());
        QVERIFY2(after == before, qPrintable(differences(before, after)));
        QVERIFY(!hasTraces(env));
    }

    /// Under KWin, Fcitx5 writes its own layout into kxkbrc as soon as it runs; the user's others must not be lost.
    void keepsKdeLayoutsThatFcitx5Rewrites()
    {
        const TemporaryHome home;
        const FakeSystem system;
        const Unprivileged user(home);
        const Environment env = system.environment(u"KDE"_s, false);
        const QString kxkbrc = home.filePath(u".config/kxkbrc"_s);
        writeFile(kxkbrc, "[Layout]\nDisplayNames=,RU\nLayoutList=us,ru\nOptions=grp:alt_shift_toggle\nUse=true\n"
                          "VariantList=,phonetic\n");
        const QJsonObject before = kdeLayoutValues(env);
        QVERIFY(noteKdeSettings(env));
        QCOMPARE(readChangeRecord(env.recordPath).kdeLayouts, before);
        // A note of what KDE had is no set-up.
        QVERIFY(!hasTraces(env));

        chooseFcitx5InKWin(home);
        writeFile(kxkbrc, "[Layout]\nDisplayNames=\nLayoutList=us\nOptions=grp:alt_shift_toggle\nUse=true\n"
                          "VariantList=\n");
        QCOMPARE(desktopLayouts(env), (QStringList{u"keyboard-us"_s, u"keyboard-ru-phonetic"_s}));

        // The user's own change meanwhile stays.
        writeFile(kxkbrc, "[Layout]\nDisplayNames=\nLayoutList=us\nOptions=caps:ctrl_modifier\nUse=true\n"
                          "VariantList=\n");
        QString error;
        QVERIFY2(removeIntegration(env, &error), qPrintable(error));
        QCOMPARE(readFile(kxkbrc), "[Layout]\nDisplayNames=,RU\nLayoutList=us,ru\nOptions=caps:ctrl_modifier\n"
                                   "Use=true\nVariantList=,phonetic\n");
        QVERIFY(!hasTraces(env));
    }

    /// The hand-over leaves GNOME its first layout alone; Fcitx5 is offered the rest, with its own input method in
    /// place of an IBus engine where it has one installed, and not in place of one where it has none.
    void offersFcitx5WhatTakesTheIbusEnginesPlace()
    {
        const TemporaryHome home;
        FakeSystem system;
        system.addIbusUnit();
        writeFile(system.path(u"usr/share/fcitx5/inputmethod/hangul.conf"_s), "");
        const Unprivileged user(home);
        const Environment env = system.environment(u"GNOME"_s, false);
        setGsetting(gnomeInputSourcesSchema, u"sources"_s,
                    u"[('xkb', 'us'), ('ibus', 'hangul'), ('xkb', 'ru'), ('ibus', 'anthy')]"_s);
        const QStringList offered{u"keyboard-us"_s, u"hangul"_s, u"keyboard-ru"_s};
        QCOMPARE(desktopLayouts(env), offered);

        QString error;
        QVERIFY2(setUpGnome(env, detect(env, false), &error), qPrintable(error));
        QCOMPARE(gsettingsSources(env, gnomeInputSourcesSchema), u"[('xkb', 'us')]"_s);
        QCOMPARE(desktopLayouts(env), offered);
        QVERIFY(lacksDesktopLayouts({u"keyboard-us"_s}, offered));
        QVERIFY(!lacksDesktopLayouts({u"keyboard-us"_s, u"keyboard-ru"_s, u"hangul"_s}, offered));
        // One layout and an input method of another kind that Fcitx5 lacks are something to give it, too.
        QVERIFY(lacksDesktopLayouts({u"keyboard-us"_s}, {u"keyboard-us"_s, u"hangul"_s}));
        QVERIFY(!lacksDesktopLayouts({u"keyboard-us"_s, u"hangul"_s}, {u"keyboard-us"_s, u"hangul"_s}));
        QVERIFY2(removeIntegration(env, &error), qPrintable(error));
    }

    void notesKdeLayoutsAtEachLook_data()
    {
        QTest::addColumn<QByteArray>("recorded");
        QTest::addColumn<bool>("legacyRecord"); // noted before KWin's choices were
        QTest::addColumn<bool>("namedBetween"); // Fcitx5 was KWin's for a while, and then None again
        QTest::addColumn<QByteArray>("kxkbrc");
        QTest::addColumn<bool>("fcitx5Chosen");
        QTest::addColumn<QString>("expected");
        const QByteArray fcitx5sUs = "[Layout]\nDisplayNames=\nLayoutList=us\nUse=true\nVariantList=\n";
        QTest::newRow("the first look") << QByteArray() << false << false << QByteArray("[Layout]\nLayoutList=us,ru\n")
                                        << false << u"us,ru"_s;
        QTest::newRow("a layout added since")
            << QByteArray("us,ru") << false << false << QByteArray("[Layout]\nLayoutList=us,ru,de\n") << false
            << u"us,ru,de"_s;
        QTest::newRow("a layout taken out since")
            << QByteArray("us,ru,de") << false << false << QByteArray("[Layout]\nLayoutList=de\n") << false << u"de"_s;
        QTest::newRow("one in Fcitx5's form, before KWin named it")
            << QByteArray("us,ru") << false << false << QByteArray(fcitx5sUs).replace("=us", "=de") << false << u"de"_s;
        QTest::newRow("KDE's suffixes, a locked group")
            << QByteArray() << false << false << QByteArray("[Layout][$i]\nLayoutList[$e]=de,ru\n") << false
            << u"de,ru"_s;
        QTest::newRow("no layout at all, which leaves KDE the system's")
            << QByteArray("us,ru") << false << false << QByteArray("[Layout]\nUse=false\n") << false << QString();
        QTest::newRow("Fcitx5 chosen: the record stays")
            << QByteArray("us,ru,de") << false << false << fcitx5sUs << true << u"us,ru,de"_s;
        QTest::newRow("Fcitx5 chosen before the first look, and its layout written")
            << QByteArray() << false << false << fcitx5sUs << true << QString();
        QTest::newRow("Fcitx5 chosen before the first look, not started yet")
            << QByteArray() << false << false << QByteArray("[Layout]\nLayoutList=us,ru\nUse=true\n") << true
            << u"us,ru"_s;
        QTest::newRow("None chosen again: Fcitx5's layout is still Fcitx5's")
            << QByteArray("us,ru") << false << true << fcitx5sUs << false << u"us,ru"_s;
        QTest::newRow("None chosen again, then two layouts")
            << QByteArray("us,ru") << false << true << QByteArray("[Layout]\nLayoutList=de,fr\nUse=true\n") << false
            << u"de,fr"_s;
        QTest::newRow("a record from before KWin's choices were noted")
            << QByteArray("us,ru") << true << false << fcitx5sUs << false << u"us,ru"_s;
    }

    /// The record follows the user's layouts until Fcitx5 is KWin's input method, which then rewrites them; from then
    /// on kxkbrc in Fcitx5's form is never the user's choice.
    void notesKdeLayoutsAtEachLook()
    {
        QFETCH(QByteArray, recorded);
        QFETCH(bool, legacyRecord);
        QFETCH(bool, namedBetween);
        QFETCH(QByteArray, kxkbrc);
        QFETCH(bool, fcitx5Chosen);
        const TemporaryHome home;
        const FakeSystem system;
        const Unprivileged user(home);
        const Environment env = system.environment(u"KDE"_s, false);
        const QString kxkbrcPath = home.filePath(u".config/kxkbrc"_s);
        if (legacyRecord) {
            QVERIFY(
                writeChangeRecord(env.recordPath, {.kdeLayouts = {{u"LayoutList"_s, QString::fromUtf8(recorded)}}}));
        } else if (!recorded.isEmpty()) {
            writeFile(kxkbrcPath, "[Layout]\nLayoutList=" + recorded + '\n');
            QVERIFY(noteKdeSettings(env));
        }
        if (namedBetween) {
            chooseFcitx5InKWin(home);
            writeFile(kxkbrcPath, "[Layout]\nDisplayNames=\nLayoutList=us\nUse=true\nVariantList=\n");
            QVERIFY(noteKdeSettings(env));
            chooseNoneInKWin(home);
        }
        writeFile(kxkbrcPath, kxkbrc);
        if (fcitx5Chosen)
            chooseFcitx5InKWin(home);
        QVERIFY(noteKdeSettings(env));
        QTEST(readChangeRecord(env.recordPath).kdeLayouts.value("LayoutList"_L1).toString(), "expected");
        QVERIFY(!hasTraces(env));
    }

    void givesKdeLayoutsBackAsFcitx5LeftThem_data()
    {
        QTest::addColumn<QByteArray>("since");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("error");
        const QByteArray us = "[Layout]\nDisplayNames=\nLayoutList=us\nUse=true\nVariantList=\n";
        const QByteArray usRu = "[Layout]\nDisplayNames=\nLayoutList=us,ru\nUse=true\nVariantList=,phonetic\n";
        const QByteArray flagged = QByteArray(usRu).replace("List=", "List[$e]=").replace("Names=", "Names[$e]=");
        const auto locked = u"KDE's keyboard layouts us, ru-phonetic could not be put back, as kxkbrc is locked "
                            "against changes"_s;
        const auto keep = [](const QByteArray &since) { return since; };
        QTest::newRow("Fcitx5's us") << us << true << usRu << QString();
        QTest::newRow("Fcitx5's de, which the user never had")
            << QByteArray(us).replace("=us", "=de") << true << usRu << QString();
        QTest::newRow("with KDE's suffixes")
            << QByteArray(us).replace("List=", "List[$e]=").replace("Names=", "Names[$e]=") << true << flagged
            << QString();
        QTest::newRow("Fcitx5's plain keys after KDE's flagged ones")
            << flagged + "DisplayNames=\nLayoutList=us\nVariantList=\n"
            << true << flagged << QString();
        QTest::newRow("a lock on another key")
            << QByteArray(us).replace("Use=", "Options[$i]=caps:ctrl_modifier\nUse=") << true
            << QByteArray(usRu).replace("Use=", "Options[$i]=caps:ctrl_modifier\nUse=") << QString();
        const QByteArray added = "[Layout]\nDisplayNames=,,\nLayoutList=us,ru,de\nUse=true\nVariantList=,phonetic,\n";
        QTest::newRow("a layout added") << added << true << keep(added) << QString();
        const QByteArray others = "[Layout]\nDisplayNames=\nLayoutList=de,fr\nUse=true\nVariantList=,\n";
        QTest::newRow("two others chosen since") << others << true << keep(others) << QString();
        const QByteArray none = "[Layout]\nDisplayNames=\nLayoutList=\nUse=true\nVariantList=\n";
        QTest::newRow("none") << none << true << keep(none) << QString();
        const QByteArray plain = "[Layout]\nLayoutList=de\nVariantList=\n";
        QTest::newRow("one, not as Fcitx5 writes it") << plain << true << keep(plain) << QString();
        const QByteArray named = QByteArray(us).replace("DisplayNames=", "DisplayNames=en");
        QTest::newRow("one with a short name") << named << true << keep(named) << QString();
        const QByteArray unused = QByteArray(us).replace("Use=true", "Use=false");
        QTest::newRow("one not in use") << unused << true << keep(unused) << QString();
        QTest::newRow("the file gone") << QByteArray() << true << QByteArray() << QString();
        const QByteArray lockedKey = QByteArray(us).replace("LayoutList=", "LayoutList[$i]=");
        QTest::newRow("the layouts locked") << lockedKey << true << keep(lockedKey) << locked;
        const QByteArray lockedGroup = QByteArray(us).replace("[Layout]", "[Layout][$i]");
        QTest::newRow("the group locked") << lockedGroup << true << keep(lockedGroup) << locked;
        QTest::newRow("the whole file locked") << "[$i]\n" + us << true << "[$i]\n" + us << locked;
        QTest::newRow("kxkbrc cannot be written")
            << us << false << us << u"KDE's keyboard layouts us, ru-phonetic could not be put back"_s;
    }

    /// Removal gives the layouts back only while they are as Fcitx5 left them, and says when it cannot.
    void givesKdeLayoutsBackAsFcitx5LeftThem()
    {
        QFETCH(QByteArray, since);
        QFETCH(bool, writable);
        QFETCH(QByteArray, result);
        QFETCH(QString, error);
        const TemporaryHome home;
        const FakeSystem system;
        const Unprivileged user(home);
        const Environment env = system.environment(u"KDE"_s, false);
        const QString kxkbrc = home.filePath(u".config/kxkbrc"_s);
        writeFile(kxkbrc, "[Layout]\nDisplayNames=\nLayoutList=us,ru\nUse=true\nVariantList=,phonetic\n");
        QVERIFY(noteKdeSettings(env));
        QVERIFY(writeChangeRecord(
            env.recordPath, {.kdeLayouts = readChangeRecord(env.recordPath).kdeLayouts, .kwinNamedFcitx5 = true}));

        if (since.isNull())
            QVERIFY(QFile::remove(kxkbrc));
        else
            writeFile(kxkbrc, since);
        if (!writable)
            setFileMode(home.filePath(u".config"_s), 0555);
        QString reason;
        QCOMPARE(removeIntegration(env, &reason), error.isEmpty());
        QCOMPARE(reason, error);
        QCOMPARE(QFileInfo::exists(kxkbrc), !since.isNull());
        if (!since.isNull())
            QCOMPARE(readFile(kxkbrc), result);
        // The layouts that could not be given back are still in the record, for the next removal.
        QCOMPARE(QFileInfo::exists(env.recordPath), !error.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(readChangeRecord(env.recordPath).kdeLayouts.value("LayoutList"_L1), u"us,ru"_s);
    }

    void givesKdeLayoutsBackOnceFcitx5HasEnded_data()
    {
        QTest::addColumn<bool>("x11Session");
        QTest::newRow("KWin on Wayland ends Fcitx5 a moment after it is told") << false;
        QTest::newRow("an X session's Fcitx5, which KWin does not end") << true;
    }

    /// While KWin runs Fcitx5, Fcitx5 may write its own layout into kxkbrc at any time: the removal gives KDE's layouts
    /// back only once KWin has ended it, and leaves an ended Fcitx5 to read its switch keys at its next start. A Fcitx5
    /// that no KWin runs, as in an X session, holds nothing up and is asked to reload them.
    void givesKdeLayoutsBackOnceFcitx5HasEnded()
    {
        QFETCH(bool, x11Session);
        const TemporaryHome home;
        const FakeSystem system;
        const QString kxkbrc = home.filePath(u".config/kxkbrc"_s);
        writeFile(kxkbrc, "[Layout]\nLayoutList=us,ru\nOptions=grp:alt_shift_toggle\nUse=true\n");
        writeFile(home.filePath(u".config/fcitx5/config"_s), fcitx5Config);
        const Environment wayland = system.environment(u"KDE"_s, false);
        QVERIFY(noteKdeSettings(wayland));
        QVERIFY(addSwitchKeys(wayland, switchKeysFor(desktopSwitchOptions(wayland))));
        chooseFcitx5InKWin(home);
        const QByteArray fcitx5sLayout =
            "[Layout]\nDisplayNames=\nLayoutList=us\nOptions=grp:alt_shift_toggle\nUse=true\nVariantList=\n";

        // Fcitx5 in the fake /proc; under KWin it writes its layout over and over for as long as it runs.
        const QString process = wayland.procRoot + "/4242"_L1;
        QDir().mkpath(process);
        QVERIFY(QFile::link(u"/usr/bin/fcitx5"_s, process + "/exe"_L1));
        std::optional<ChildProcess> fcitx5;
        if (x11Session) {
            writeFile(kxkbrc, fcitx5sLayout);
        } else {
            writeFile(process + "/running"_L1, {});
            const QString layout = home.filePath(u"fcitx5s-layout"_s);
            writeFile(layout, fcitx5sLayout);
            fcitx5.emplace(u"sh"_s,
                           QStringList{u"-c"_s, u"while [ -e '%1/running' ]; do cp '%2' '%3.new' && mv '%3.new' '%3'; "
                                                "sleep 0.01; done; touch '%1/ended'"_s.arg(process, layout, kxkbrc)});
            VERIFY_EVENTUALLY(readFile(kxkbrc).contains("LayoutList=us\n"));
            // KWin hears the notice and returns at once; it ends Fcitx5 a little later.
            writeScript(system.path(u"bin/gdbus"_s),
                        u"echo \"gdbus $*\" >>'%1'\n(sleep 0.3; rm '%2/running'; timeout %3 sh -c 'while [ ! -e "
                        "\"$0/ended\" ]; do sleep 0.01; done' '%2' && rm -r '%2') </dev/null >/dev/null 2>&1 &\n"_s
                            .arg(system.path(u"calls.log"_s), process, QString::number(waitingTime.count()))
                            .toUtf8());
        }

        const Environment env = x11Session ? system.environment(u"KDE"_s, true) : wayland;
        const qsizetype callsBefore = system.calls().size();
        QElapsedTimer removing;
        removing.start();
        QString error;
        QVERIFY2(removeIntegration(env, &error), qPrintable(error));
        QVERIFY2(!x11Session || removing.elapsed() < 4000, qPrintable(QString::number(removing.elapsed())));
        if (fcitx5)
            QCOMPARE(fcitx5->exitCode(), 0);
        // As it was: Fcitx5 added the keys that it lacked.
        QCOMPARE(readFile(kxkbrc), "[Layout]\nLayoutList=us,ru\nOptions=grp:alt_shift_toggle\nUse=true\n");
        QCOMPARE(readFile(home.filePath(u".config/kwinrc"_s)), QByteArray());
        const QStringList calls = system.calls().mid(callsBefore);
        QCOMPARE(calls.filter(u"gdbus emit"_s).size(), 1);
        QCOMPARE(calls.filter(u"fcitx5-remote -r"_s).size(), x11Session ? 1 : 0);
        QCOMPARE(readFile(fcitx5ConfigPath(env)), QByteArray(fcitx5Config));
        QVERIFY(!QFileInfo::exists(env.recordPath));
    }

    /// KWin ends only the Fcitx5 that it started. The removal waits for that without holding the program up; a Fcitx5
    /// that still runs then would write its own layout over KDE's again, so the layouts stay in the record, and the
    /// removal says so. Once that Fcitx5 has ended, the next removal finishes.
    void keepsTheRecordWhileAFcitx5ThatKWinDoesNotEndRuns()
    {
        const TemporaryHome home;
        const FakeSystem system;
        const Environment env = system.environment(u"KDE"_s, false);
        const QString kxkbrc = home.filePath(u".config/kxkbrc"_s);
        const QByteArray usersLayouts = "[Layout]\nDisplayNames=,\nLayoutList=us,ru\nUse=true\nVariantList=,\n";
        writeFile(kxkbrc, usersLayouts);
        QVERIFY(noteKdeSettings(env));
        QVERIFY(installAddon(env, detect(env, false)));
        // The program has not seen it yet: the removal is the first to look since.
        chooseFcitx5InKWin(home);
        StandInFcitx5 fcitx5(env, kxkbrc);

        IntegrationRemoval removal(env);
        bool waiting = false;
        std::optional<RemovalResult> result;
        int ticksWhileWaiting = 0;
        QTimer programsTimer;
        programsTimer.callOnTimeout([&] { ticksWhileWaiting += int(waiting && !result); });
        programsTimer.start(std::chrono::milliseconds(50));
        QObject::connect(&removal, &IntegrationRemoval::waitingForFcitx5, [&] { waiting = true; });
        QObject::connect(&removal, &IntegrationRemoval::finished, [&](const RemovalResult &ended) { result = ended; });
        removal.start();
        QVERIFY(waiting);
        VERIFY_EVENTUALLY(result);
        QVERIFY(ticksWhileWaiting > 0);

        QVERIFY(!result->removed);
        QVERIFY(result->fcitx5StillRuns);
        QCOMPARE(result->error, u"Fcitx5 still runs, though KWin no longer starts it, and would write its own layout "
                                "over KDE's keyboard layouts us, ru"_s);
        QCOMPARE(result->kwinLeft, KWinInputMethodLeft::SetToNone);
        QCOMPARE(readFile(home.filePath(u".config/kwinrc"_s)), QByteArray());
        const ChangeRecord record = readChangeRecord(env.recordPath);
        QCOMPARE(record.kdeLayouts.value("LayoutList"_L1), u"us,ru"_s);
        QVERIFY(record.kwinNamedFcitx5);
        QVERIFY(hasTraces(env));

        fcitx5.quit();
        QString error;
        QVERIFY2(removeIntegration(env, &error), qPrintable(error));
        QCOMPARE(readFile(kxkbrc), usersLayouts);
        QVERIFY(!QFileInfo::exists(env.recordPath));
        QCOMPARE(system.calls().filter(u"gdbus emit"_s).size(), 1);
    }

    void setsKWinBackAsItWas_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<Predating>("recordPredates");
        QTest::addColumn<QByteArray>("since");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("error");
        const QByteArray desktops = "[Desktops]\nId_1=x\nNumber=1\n";
        const QByteArray fcitx5 = "\n[Wayland]\nInputMethod[$e]=/usr/share/applications/org.fcitx.Fcitx5.desktop\n";
        const QByteArray maliit = "[Wayland]\nInputMethod[$e]=/usr/share/applications/com.github.maliit.desktop\n";
        const auto none = Predating::No;
        QTest::newRow("no kwinrc") << QByteArray() << none << fcitx5.mid(1) << QByteArray() << QString();
        QTest::newRow("KWin's own groups") << desktops << none << desktops + fcitx5 << desktops << QString();
        QTest::newRow("another input method") << maliit << none << fcitx5.mid(1) << maliit << QString();
        QTest::newRow("a record from before this was noted")
            << desktops << Predating::KdeNote << desktops + fcitx5 << desktops + fcitx5 << QString();
        QTest::newRow("a record begun in a KDE X11 session")
            << desktops << Predating::X11SetUp << desktops + fcitx5 << desktops << QString();
        QTest::newRow("None chosen since") << desktops << none << desktops << desktops << QString();
        QTest::newRow("locked")
            << desktops << none << "[$i]\n" + desktops + fcitx5 << "[$i]\n" + desktops + fcitx5
            << u"KWin's Virtual Keyboard could not be set back to None, as kwinrc is locked against "
               "changes"_s;
    }

    /// Where KWin started no input method before, or another one, no login after the removal starts Fcitx5, which would
    /// shrink KDE's layouts again.
    void setsKWinBackAsItWas()
    {
        QFETCH(QByteArray, before);
        QFETCH(Predating, recordPredates);
        QFETCH(QByteArray, since);
        QFETCH(QByteArray, after);
        QFETCH(QString, error);
        const TemporaryHome home;
        const FakeSystem system;
        const Unprivileged user(home);
        const Environment env = system.environment(u"KDE"_s, false);
        const QString kwinrc = home.filePath(u".config/kwinrc"_s);
        writeFile(home.filePath(u".config/kxkbrc"_s), "[Layout]\nLayoutList=us,ru\n");
        if (!before.isNull())
            writeFile(kwinrc, before);
        if (recordPredates == Predating::KdeNote)
            QVERIFY(writeChangeRecord(env.recordPath, {.kdeLayouts = {{u"LayoutList"_s, u"us,ru"_s}}}));
        if (recordPredates == Predating::X11SetUp) {
            const Environment x11 = system.environment(u"KDE"_s, true);
            QVERIFY(installAddon(x11, detect(x11, false)));
        }
        QVERIFY(noteKdeSettings(env));
        writeFile(kwinrc, since);
        QVERIFY(noteKdeSettings(env));

        QString reason;
        QCOMPARE(removeIntegration(env, &reason), error.isEmpty());
        QCOMPARE(reason, error);
        // What the removal could not do is still in the record, for the next try.
        QCOMPARE(readChangeRecord(env.recordPath).kwinInputMethod.has_value(), !error.isEmpty());
        QCOMPARE(readFile(kwinrc), after);
        const QStringList told = system.calls().filter(u"gdbus emit --session --object-path /kwinrc"_s);
        QCOMPARE(told.size(), after == since ? 0 : 1);
    }

    void tellsTheSessionWhereTheAddonIs()
    {
        const TemporaryHome home;
        const FakeSystem system;
        const Unprivileged user(home);
        const Environment env = system.environment(u"KDE"_s, false);
        QString error;
        QVERIFY2(installAddon(env, detect(env, false), &error), qPrintable(error));
        const QString line =
            u"FCITX_ADDON_DIRS=%1/.local/lib/zemto-tolvane/fcitx5:%2"_s.arg(home.path(), system.fcitx5AddonDir());
        QCOMPARE(system.calls(), QStringList{u"systemctl --user set-environment "_s + line});
        QCOMPARE(readFile(InstallPaths(env).environmentFile),
                 "# Written by zemto Tolvane, so that Fcitx5 loads its bridge addon from\n"
                 "# the directory below. Deleting this file and logging out undoes that.\n"
                     + line.toUtf8() + '\n');

        QVERIFY(removeIntegration(env));
        QCOMPARE(system.calls().last(), u"systemctl --user unset-environment FCITX_ADDON_DIRS"_s);
    }
};

QTEST_GUILESS_MAIN(TestSetupRound)
#include "tst_setupround.moc"
