#include "fakesystem.h"
#include "fcitx5/setup/changerecord.h"
#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/kdesettings.h"
#include "fcitx5/setup/kwinlayouts.h"
#include "fcitx5/setup/packageinstall.h"
#include "fcitx5/setup/switchkeys.h"
#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/files.h"

#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace Fcitx5Integration;

namespace {

/// KDE's writer of Plasma 6 or 5 ends with this when a lock keeps it from writing.
constexpr int refusedByKde = 2;

/// KDE's tool for its settings files ("kreadconfig", "kwriteconfig") of Plasma 6 or 5; empty when neither is there.
QString kdeTool(const char *name)
{
    for (const char *version : {"6", "5"}) {
        if (const QString tool = QStandardPaths::findExecutable(QLatin1StringView(name) + QLatin1StringView(version));
            !tool.isEmpty())
            return tool;
    }
    return {};
}

QString readByKde(const QString &reader, const QString &path)
{
    return runProgram(reader, {u"--file"_s, path, u"--group"_s, u"Layout"_s, u"--key"_s, u"LayoutList"_s}).trimmed();
}

/// KDE's writer writes a byte that is not UTF-8 as "\\x" and its two hexadecimal digits, which its reader takes back
/// as that byte. For bytes that contain no UTF-8 beyond ASCII.
QByteArray escapedAsKdeWritesThem(const QByteArray &bytes)
{
    QByteArray escaped;
    for (const char c : bytes)
        escaped += uchar(c) < 0x80 ? QByteArray(1, c) : "\\x" + QByteArray::number(uchar(c), 16);
    return escaped;
}

const QByteArray block = "# >>> zemto Tolvane: Fcitx5 loads its bridge addon from here (note)\nexport A=1\n"
                         "# <<< zemto Tolvane\n";

} // namespace

class TestDesktopFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutsTheMarkedBlock_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("without");
        QTest::addColumn<bool>("found");
        QTest::newRow("only the block") << block << QByteArray() << true;
        QTest::newRow("after a line") << "a\n" + block + "b\n" << QByteArray("a\nb\n") << true;
        QTest::newRow("end marker first") << QByteArray("# <<< zemto Tolvane\n# >>> zemto Tolvane: Fcitx5 loads "
                                                        "its bridge addon from here\n")
                                          << QByteArray("# <<< zemto Tolvane\n# >>> zemto Tolvane: Fcitx5 loads "
                                                        "its bridge addon from here\n")
                                          << false;
        QTest::newRow("begin marker without end")
            << "# >>> zemto Tolvane: Fcitx5 loads its bridge addon from here\nmine\n" + block
            << QByteArray("# >>> zemto Tolvane: Fcitx5 loads its bridge addon "
                          "from here\nmine\n")
            << true;
        QTest::newRow("only the first block") << block + block << block << true;
    }

    void cutsTheMarkedBlock()
    {
        QFETCH(QByteArray, bytes);
        bool found = false;
        QTEST(withoutMarkedBlock(bytes, &found), "without");
        QTEST(found, "found");
        QCOMPARE(markedBlock(bytes).isEmpty(), !found);
        if (found)
            QCOMPARE(markedBlock(bytes), QString::fromUtf8(block.chopped(int(blockEndMarker.size()) + 1)));
    }

    void readsKdeFilesAsKdeDoes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("layouts");
        QTest::newRow("a key's flags") << QByteArray("[Layout]\nLayoutList[$e]=de,ru\n") << u"de,ru"_s;
        QTest::newRow("Fcitx5's plain key after KDE's flagged one")
            << QByteArray("[Layout]\nDisplayNames[$e]=,\nLayoutList[$e]=us,ru\nDisplayNames=\nLayoutList=us\n")
            << u"us"_s;
        QTest::newRow("the last of two, in two parts of the group")
            << QByteArray("[Layout]\nLayoutList=us,ru\n[Other]\nLayoutList=fr\n[Layout]\nUse=true\nLayoutList=de\n")
            << u"de"_s;
        QTest::newRow("a locked key keeps its first value")
            << QByteArray("[Layout]\nLayoutList[$ei]=us,ru\nLayoutList=us\n") << u"us,ru"_s;
        QTest::newRow("so does a locked group")
            << QByteArray("[Layout][$i]\nLayoutList=us,ru\nLayoutList=us\n") << u"us,ru"_s;
        QTest::newRow("and a locked file")
            << QByteArray("[$i]\n[Layout]\nLayoutList=us,ru\nLayoutList=us\n") << u"us,ru"_s;
        QTest::newRow("a group locked later")
            << QByteArray("[Layout]\nLayoutList=us,ru\n[Layout][$i]\nLayoutList=de\n") << u"de"_s;
        QTest::newRow("a file locked later, after which the keys are outside the group")
            << QByteArray("[Layout]\nLayoutList=us,ru\n[$i]\nLayoutList=de\n") << u"us,ru"_s;
        QTest::newRow("deleted") << QByteArray("[Layout]\nLayoutList=us,ru\nLayoutList[$d]\n") << QString();
        QTest::newRow("set again after its deletion")
            << QByteArray("[Layout]\nLayoutList[$d]=us\nLayoutList=de\n") << u"de"_s;
        QTest::newRow("a locale makes another key")
            << QByteArray("[Layout]\nLayoutList=us\nLayoutList[de]=de\n") << u"us"_s;
        QTest::newRow("comments, blank lines and white space")
            << QByteArray("# KDE\n[Layout]\n#LayoutList=de\n=fr\n\n  LayoutList  =  us, de  \n") << u"us, de"_s;
        QTest::newRow("a header that cannot be read stays in the group before it")
            << QByteArray("[Layout]\nLayoutList=us,ru\n[Other\nLayoutList=de\n") << u"de"_s;
        QTest::newRow("other groups: a subgroup, a flag on a header, blanks in it, none")
            << QByteArray("LayoutList=us\n[Layout][Sub]\nLayoutList=de\n[Layout][$e]\nLayoutList=fr\n"
                          "[ Layout ]\nLayoutList=it\n")
            << QString();
        QTest::newRow("a blank before the flags makes another key")
            << QByteArray("[Layout]\nLayoutList [$e]=de\n") << QString();
    }

    /// What KDE makes of the file is what the user gets: KDE's own reader, where it is installed, says so too.
    void readsKdeFilesAsKdeDoes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, layouts);
        const TemporaryHome home;
        const QString path = home.filePath(u"kxkbrc"_s);
        writeFile(path, bytes);
        QCOMPARE(iniValue(path, u"Layout"_s, u"LayoutList"_s), layouts);
        if (const QString reader = kdeTool("kreadconfig"); !reader.isEmpty())
            QCOMPARE(readByKde(reader, path), layouts);
    }

    void findsKdeLocks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("locked");
        QTest::newRow("the key") << QByteArray("[Layout]\nUse=true\nLayoutList[$i]=de,ru\n") << true;
        QTest::newRow("the key, among other flags, on a later line")
            << QByteArray("[Layout]\nLayoutList=us\nLayoutList[$ei]=ru\n") << true;
        QTest::newRow("another key") << QByteArray("[Layout]\nOptions[$i]=grp:alt_shift_toggle\nLayoutList=de\n")
                                     << false;
        QTest::newRow("the group") << QByteArray("[Layout][$i]\nLayoutList[$e]=de,ru\n") << true;
        QTest::newRow("the group, at a later part of it")
            << QByteArray("[Layout]\nLayoutList=de\n[Layout][$i]\n") << true;
        QTest::newRow("another group and its key, a subgroup")
            << QByteArray("[Other][$i]\nKey[$i]=1\n[Layout]\nLayoutList=de\n[Layout][Sub][$i]\nA=1\n") << false;
        QTest::newRow("the whole file") << QByteArray("# KDE\n[$i]\n[Layout]\nLayoutList=de,ru\n") << true;
        QTest::newRow("the whole file, from after a group") << QByteArray("[Layout]\nLayoutList=de\n[$i]\n") << true;
        QTest::newRow("other flags") << QByteArray("[Layout][$e]\nLayoutList[$e]=de\n") << false;
        QTest::newRow("a value with the flag's letters")
            << QByteArray("[Layout]\nDisplayNames=[$i]\nLayoutList=de\n") << false;
    }

    /// A lock is what makes KDE's own writer refuse the key.
    void findsKdeLocks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, locked);
        const TemporaryHome home;
        const QString path = home.filePath(u"kxkbrc"_s);
        writeFile(path, bytes);
        QCOMPARE(isLockedIniKey(path, u"Layout"_s, u"LayoutList"_s), locked);
        if (const QString writer = kdeTool("kwriteconfig"); !writer.isEmpty()) {
            ChildProcess kde(writer,
                             {u"--file"_s, path, u"--group"_s, u"Layout"_s, u"--key"_s, u"LayoutList"_s, u"fr"_s});
            QCOMPARE(kde.exitCode(), locked ? refusedByKde : 0);
        }
    }

    void setsIniValues_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("in place, later lines out, other groups alone")
            << QByteArray("[Other]\nLayoutList=x\n[Layout]\nUse=true\nLayoutList=us\nLayoutList=old\n"
                          "VariantList=\nDisplayNames=\n[Tail]\nA=1")
            << QByteArray("[Other]\nLayoutList=x\n[Layout]\nUse=true\nLayoutList=us,ru\nVariantList=,\n"
                          "DisplayNames=\n[Tail]\nA=1\n");
        QTest::newRow("Fcitx5's plain keys after KDE's flagged ones")
            << QByteArray("[Layout]\nDisplayNames[$e]=,\nLayoutList[$e]=us,ru\nUse=true\nVariantList[$e]=,\n"
                          "DisplayNames=\nLayoutList=us\nVariantList=\n")
            << QByteArray("[Layout]\nDisplayNames[$e]=\nLayoutList[$e]=us,ru\nUse=true\nVariantList[$e]=,\n");
        QTest::newRow("deleted, and set in a later part of the group")
            << QByteArray("[Layout]\nLayoutList[$d]\n[Other]\nA=1\n[Layout]\nLayoutList=us\n")
            << QByteArray("[Layout]\nLayoutList=us,ru\n[Other]\nA=1\n[Layout]\nVariantList=,\nDisplayNames=\n");
        QTest::newRow("missing keys at the end of the group")
            << QByteArray("[Layout]\nUse=true\n\n[Tail]\nA=1\n")
            << QByteArray("[Layout]\nUse=true\nLayoutList=us,ru\nVariantList=,\nDisplayNames=\n\n[Tail]\nA=1\n");
        QTest::newRow("missing group") << QByteArray("[Tail]\nA=1\n")
                                       << QByteArray("[Tail]\nA=1\n\n[Layout]\nLayoutList=us,ru\nVariantList=,\n"
                                                     "DisplayNames=\n");
        QTest::newRow("no file") << QByteArray()
                                 << QByteArray("[Layout]\nLayoutList=us,ru\nVariantList=,\nDisplayNames=\n");
        QTest::newRow("bytes that are not UTF-8 in the lines left alone")
            << QByteArray("[Other]\nName=caf\xe9\n# r\xe9sum\xe9\n[Layout]\nLayoutList=us\nOptions=\xff\xfe\n")
            << QByteArray("[Other]\nName=caf\xe9\n# r\xe9sum\xe9\n[Layout]\nLayoutList=us,ru\nOptions=\xff\xfe\n"
                          "VariantList=,\nDisplayNames=\n");
    }

    void setsIniValues()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, result);
        const QList<std::pair<QString, QString>> values = {
            {u"LayoutList"_s, u"us,ru"_s}, {u"VariantList"_s, u","_s}, {u"DisplayNames"_s, QString()}};
        QCOMPARE(withIniValues(bytes, u"Layout"_s, values), result);
        if (const QString reader = kdeTool("kreadconfig"); !reader.isEmpty()) {
            const TemporaryHome home;
            const QString path = home.filePath(u"kxkbrc"_s);
            writeFile(path, result);
            QCOMPARE(readByKde(reader, path), u"us,ru"_s);
        }
    }

    void takesKWinsInputMethodOut_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("the only key") << QByteArray(
            "[Wayland]\nInputMethod[$e]=/usr/share/applications/org.fcitx.Fcitx5.desktop\n")
                                      << QByteArray();
        QTest::newRow("after another group")
            << QByteArray("[Desktops]\nId_1=x\nNumber=1\n\n[Wayland]\nInputMethod=/usr/share/applications/f.desktop\n")
            << QByteArray("[Desktops]\nId_1=x\nNumber=1\n");
        QTest::newRow("twice, between two groups")
            << QByteArray("[A]\nk=1\n\n[Wayland]\nInputMethod=/x\nInputMethod[$e]=/y\n\n[Xwayland]\nScale=1\n")
            << QByteArray("[A]\nk=1\n\n[Xwayland]\nScale=1\n");
        QTest::newRow("beside another key") << QByteArray("[Wayland]\nInputMethod=/x\nVirtualKeyboardEnabled=true\n")
                                            << QByteArray("[Wayland]\nVirtualKeyboardEnabled=true\n");
        QTest::newRow("none to take out") << QByteArray("[Wayland]\nVirtualKeyboardEnabled=true\n\n[Xwayland]\nA=1\n")
                                          << QByteArray("[Wayland]\nVirtualKeyboardEnabled=true\n\n[Xwayland]\nA=1\n");
        QTest::newRow("bytes that are not UTF-8 in the lines left alone")
            << QByteArray(
                   "[Desktops]\nName_1=caf\xe9\nNumber=1\n\n[Wayland]\nInputMethod=/x\nVirtualKeyboardEnabled=\xff\n")
            << QByteArray("[Desktops]\nName_1=caf\xe9\nNumber=1\n\n[Wayland]\nVirtualKeyboardEnabled=\xff\n");
    }

    /// As KDE's own writer leaves a file that it wrote, when a key goes back to its default.
    void takesKWinsInputMethodOut()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, result);
        QCOMPARE(withoutIniKey(bytes, u"Wayland"_s, u"InputMethod"_s), result);
        if (const QString writer = kdeTool("kwriteconfig"); !writer.isEmpty()) {
            const TemporaryHome home;
            const QString path = home.filePath(u"kwinrc"_s);
            writeFile(path, bytes);
            runProgram(writer,
                       {u"--file"_s, path, u"--group"_s, u"Wayland"_s, u"--key"_s, u"InputMethod"_s, u"--delete"_s});
            QCOMPARE(readFile(path), escapedAsKdeWritesThem(result));
        }
    }

    void namesKeyboardLayouts()
    {
        QCOMPARE(inputMethodsFromSources(u"[('xkb', 'us'), ('ibus', 'anthy'), ('xkb','de+neo+extra')]"_s),
                 (QStringList{u"keyboard-us"_s, u"keyboard-de-neo"_s}));
        QCOMPARE(keyboardLayoutCount({u"keyboard-us"_s, u"pinyin"_s, u"keyboard-ru"_s}), 2);
        QCOMPARE(layoutNamesOf({u"keyboard-us"_s, u"keyboard-de-nodeadkeys"_s, u"hangul"_s}),
                 u"us, de-nodeadkeys, hangul"_s);
    }

    /// IBus engines that GNOME's sources name give way to Fcitx5's own where that is installed, in the sources' order.
    void namesWhatTakesTheIbusEnginesPlace()
    {
        const auto sources = u"[('xkb', 'us'), ('ibus', 'hangul'), ('xkb', 'ru'), ('ibus', 'mozc-jp'), "
                             "('ibus', 'libpinyin'), ('ibus','m17n:hi:inscript')]"_s;
        QCOMPARE(ibusEnginesFromSources(sources),
                 (QStringList{u"hangul"_s, u"mozc-jp"_s, u"libpinyin"_s, u"m17n:hi:inscript"_s}));
        const TemporaryHome system;
        Environment env;
        env.systemRoot = system.path();
        for (const auto name : {"hangul", "pinyin"})
            writeFile(system.filePath(u"usr/share/fcitx5/inputmethod/%1.conf"_s.arg(QLatin1StringView(name))), "");
        QCOMPARE(fcitx5InputMethodsFromSources(env, sources),
                 (QStringList{u"keyboard-us"_s, u"hangul"_s, u"keyboard-ru"_s, u"pinyin"_s}));

        struct Row
        {
            const char *engine;
            const char *inputMethod;
            const char *package;
        };
        for (const Row row : {Row{"anthy", "anthy", "fcitx5-anthy"}, Row{"mozc-jp", "mozc", "fcitx5-mozc"},
                              Row{"hangul", "hangul", "fcitx5-hangul"}, Row{"pinyin", "pinyin", "fcitx5-pinyin"},
                              Row{"rime", "rime", "fcitx5-rime"}, Row{"chewing", "chewing", "fcitx5-chewing"},
                              Row{"m17n:hi:inscript", "", ""}, Row{"Anthy", "", ""}}) {
            const Fcitx5Counterpart counterpart = fcitx5CounterpartOf(QString::fromLatin1(row.engine));
            QCOMPARE(counterpart.inputMethod, QString::fromLatin1(row.inputMethod));
            QCOMPARE(counterpart.package, QString::fromLatin1(row.package));
        }
        QCOMPARE(missingCounterpartPackages(env, sources + u"('ibus', 'mozc-on')"_s), QStringList{u"fcitx5-mozc"_s});
        QVERIFY(!fcitx5HasInputMethod(env, QString()));
    }

    /// KWin names each layout and its description, not its variant: the list of xkeyboard-config tells the variant.
    void namesKWinsLayoutsWithTheirVariants()
    {
        const QByteArray rulesList = "! layout\n  us              English (US)\n  ru              Russian\n"
                                     "! variant\n  dvorak          us: English (Dvorak)\n"
                                     "  phonetic        ru: Russian (phonetic)\n"
                                     "  tam_tamilnet_with_tam_nums in: Tamil (TamilNet '99 with Tamil numerals)\n"
                                     "  ruu             by: Russian\n";
        const QList<KWinLayout> layouts = kwinLayoutsFromReply(
            u"([('us', '', 'English (Dvorak)'), ('ru', 'ру', 'Russian (phonetic)'), ('ru', '', 'Russian'), "
            "('in', '', \"Tamil (TamilNet '99 with Tamil numerals)\"), ('ru', '', 'Русский')],)"_s);
        QCOMPARE(layouts.size(), 5);
        QCOMPARE(layouts.at(3).longName, u"Tamil (TamilNet '99 with Tamil numerals)"_s);
        // A translated description is not in the list, and gives the layout alone.
        QCOMPARE(kwinLayoutNames(layouts, rulesList),
                 (QStringList{u"keyboard-us-dvorak"_s, u"keyboard-ru-phonetic"_s, u"keyboard-ru"_s,
                              u"keyboard-in-tam_tamilnet_with_tam_nums"_s, u"keyboard-ru"_s}));
        QCOMPARE(kwinLayoutsFromReply(QString()).size(), 0);
    }

    void tellsWhatIsInTheHome()
    {
        Environment env;
        env.home = u"/home/u"_s;
        env.configHome = u"/home/u/.config"_s;
        env.dataHome = u"/data/u/"_s;
        for (const auto path : {"/home/u/.xprofile", "/data/u/x"})
            QVERIFY2(env.isInHome(QString::fromLatin1(path)), path);
        for (const auto path : {"/home/u", "/home/u/", "/home/u/../v", "home/u/x", "/home/user/x", "/home/u//x", ""})
            QVERIFY2(!env.isInHome(QString::fromLatin1(path)), path);
    }

    void trustsOnlyFoldersThatNobodyElseCanChange()
    {
        const TemporaryHome home;
        QVERIFY(!isTrustedPath(home.filePath(u"missing"_s)));
        QDir().mkpath(home.filePath(u"open/inner"_s));
        setFileMode(home.filePath(u"open"_s), 0777);
        QVERIFY(!isTrustedPath(home.filePath(u"open/inner"_s)));
        QDir().mkpath(home.filePath(u"own"_s));
        QVERIFY(isTrustedPath(home.filePath(u"own"_s)));
        QFile::link(home.filePath(u"open/inner"_s), home.filePath(u"own/link"_s));
        QVERIFY(!isTrustedPath(home.filePath(u"own/link"_s)));
    }

    void findsTheUsersOwnProcess()
    {
        const FakeSystem system;
        const QString proc = system.path(u"proc"_s);
        QDir().mkpath(proc + "/self"_L1);
        QFile::link(u"/usr/bin/fcitx5"_s, proc + "/self/exe"_L1);
        QDir().mkpath(proc + "/42"_L1);
        QFile::link(u"/usr/bin/fcitx5 (deleted)"_s, proc + "/42/exe"_L1);
        Environment env = system.environment(u"KDE"_s, false);
        QCOMPARE(processId(env, u"fcitx5"_s), 42);
        QCOMPARE(processId(env, u"ibus-daemon"_s), 0);
        ++env.uid;
        QCOMPARE(processId(env, u"fcitx5"_s), 0);
    }

    void mapsSwitchOptionsToFcitx5Keys()
    {
        QCOMPARE(switchKeysFor({u"caps:escape"_s, u" GRP:CTRL_SHIFT_TOGGLE "_s}).label, u"Ctrl+Shift"_s);
        QCOMPARE(switchKeysFor({u"grp:ctrl_alt_toggle"_s, u"grp:alt_shift_toggle"_s}).keys,
                 (QStringList{u"Control+Alt_L"_s, u"Alt+Control_L"_s, u"Control+ISO_Next_Group"_s,
                              u"Alt+ISO_Next_Group"_s}));
        QCOMPARE(switchKeysFor({u"caps:escape"_s}), SwitchKeys());
    }

    void readsAndReplacesTriggerKeys()
    {
        const QStringList defaults = {u"Control+space"_s, u"Zenkaku_Hankaku"_s, u"Hangul"_s};
        QCOMPARE(triggerKeysIn({}), defaults);
        QCOMPARE(triggerKeysIn("[Hotkey/TriggerKeys]\n"), QStringList());
        QCOMPARE(triggerKeysIn("[Hotkey/TriggerKeys]\n0=\n#1=Alt+a\n=Alt+b\n2= Alt+c\n3=Alt+d\n[Next]\n4=Alt+e\n"),
                 (QStringList{u" Alt+c"_s, u"Alt+d"_s}));

        QCOMPARE(
            withTriggerKeys("[A]\nx=1\n\n[Hotkey/TriggerKeys]\n0=Hangul\n# note\n\n\n[B]\ny=2\n", {u"Alt+space"_s}),
            "[A]\nx=1\n\n[Hotkey/TriggerKeys]\n0=Alt+space\n\n[B]\ny=2\n");
        QCOMPARE(withTriggerKeys("[A]\nx=1", {u"Hangul"_s}), "[A]\nx=1\n\n[Hotkey/TriggerKeys]\n0=Hangul\n");
        QCOMPARE(withTriggerKeys({}, {u"Hangul"_s}), "[Hotkey/TriggerKeys]\n0=Hangul\n");
    }

    void addsSwitchKeysOnce()
    {
        const TemporaryHome home;
        const FakeSystem system;
        const Environment env = system.environment(u"KDE"_s, false);
        const SwitchKeys altSpace = switchKeysFor({u"grp:alt_space_toggle"_s});
        QVERIFY(!hasSwitchKeys(env, altSpace));
        QVERIFY(addSwitchKeys(env, altSpace));
        QCOMPARE(readFile(fcitx5ConfigPath(env)),
                 "[Hotkey/TriggerKeys]\n0=Control+space\n1=Zenkaku_Hankaku\n2=Hangul\n3=Alt+space\n");
        QCOMPARE(readChangeRecord(env.recordPath).triggerKeys, QStringList{u"Alt+space"_s});
        QCOMPARE(system.calls(), QStringList{u"fcitx5-remote -r"_s});

        QVERIFY(hasSwitchKeys(env, altSpace));
        QVERIFY(addSwitchKeys(env, altSpace));
        QCOMPARE(system.calls().size(), 1);
        QString error;
        QVERIFY(!addSwitchKeys(env, {}, &error));
        QCOMPARE(error, u"the desktop has no switch keys to add"_s);
    }

    void writesTheRecordItsOwnWay()
    {
        const TemporaryHome home;
        const QString path = home.filePath(u"record.json"_s);
        QCOMPARE(readChangeRecord(path), ChangeRecord());
        QVERIFY(writeChangeRecord(path, {.files = {u"/a"_s}, .dirs = {}}));
        QCOMPARE(readFile(path), "{\n    \"dirs\": [\n    ],\n    \"files\": [\n        \"/a\"\n    ]\n}\n");
        writeFile(path, R"({"files": ["/a", 7], "gnomeSources": 3, "blocks": "x", "extra": 1})");
        QCOMPARE(readChangeRecord(path), (ChangeRecord{.files = {u"/a"_s, QString()}}));

        // KWin that started no input method before the set-up is told apart from a record from before that was noted.
        QVERIFY(writeChangeRecord(path, {.kwinInputMethod = QString()}));
        QCOMPARE(readChangeRecord(path).kwinInputMethod, QString());
        writeFile(path, R"({"kwinInputMethod": null})");
        QCOMPARE(readChangeRecord(path).kwinInputMethod, std::nullopt);
    }

    void findsTheInstallCommand_data()
    {
        QTest::addColumn<QByteArray>("osRelease");
        QTest::addColumn<QString>("manualCommand");
        QTest::newRow("like debian") << QByteArray("ID=mint\nID_LIKE=\"ubuntu debian\"\n")
                                     << u"sudo apt install fcitx5 fcitx5-config-qt"_s;
        QTest::newRow("suse by likeness") << QByteArray("ID=opensuse-tumbleweed\nID_LIKE=\"suse\"\n")
                                          << u"sudo zypper install fcitx5 fcitx5-configtool"_s;
        QTest::newRow("capitals") << QByteArray("ID=Fedora\n") << QString();
        QTest::newRow("indented") << QByteArray(" ID=arch\n") << QString();
        QTest::newRow("none") << QByteArray() << QString();
    }

    void findsTheInstallCommand()
    {
        QFETCH(QByteArray, osRelease);
        QFETCH(QString, manualCommand);
        const FakeSystem system;
        writeFile(system.path(u"etc/os-release"_s), osRelease);
        writeFile(system.path(u"usr/bin/zypper"_s), "");
        const PackageCommand command = packageInstall(system.environment(u"KDE"_s, false));
        QCOMPARE(command.manualCommand, manualCommand);
        QCOMPARE(command.command.isEmpty(), manualCommand.isEmpty());
        QVERIFY(!command.available);
        if (manualCommand.contains("zypper"_L1)) {
            QCOMPARE(command.command.first(), u"/usr/bin/zypper"_s);
            writeFile(system.path(u"usr/bin/pkexec"_s), "");
            QVERIFY(packageInstall(system.environment(u"KDE"_s, false)).available);
        }
    }
};

QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
