#include "support/settingsstore.h"
#include "testing/childprocess.h"
#include "testing/environment.h"
#include "testing/files.h"

#include <QDir>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

#include <cmath>
#include <csignal>

using LoadResult = SettingsStore::LoadResult;

namespace {

QJsonObject parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

QByteArray objectOfSize(qsizetype bytes)
{
    return QByteArray(R"({"theme": "dark"})").leftJustified(bytes, ' ');
}

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

    std::optional<TemporaryHome> m_home;
    QString m_folder;
    QString m_path;

    SettingsStore loaded(const QByteArray &json)
    {
        writeFile(m_path, json);
        SettingsStore store;
        store.load(m_path);
        return store;
    }

private Q_SLOTS:
    void init()
    {
        m_folder = m_home.emplace().filePath("data");
        m_path = m_folder + "/config.json";
        QVERIFY(QDir().mkpath(m_folder));
    }

    void firstRunWritesTheDefaults()
    {
        SettingsStore store;
        QString error;
        QVERIFY(!store.save(&error));
        QCOMPARE(error, "No configuration path has been loaded.");

        QCOMPARE(store.load(m_path), LoadResult::Missing);
        QVERIFY(store.save(&error));
        QCOMPARE(error, QString());
        QCOMPARE(fileMode(m_path), 0600);
        QCOMPARE(parsed(readFile(m_path)), parsed(R"({
            "auto_switch_layout": false, "clipboard_restore_seconds": 10, "excluded_apps": [],
            "fcitx5_setup_declined": false, "fcitx5_setup_offered": false,
            "hotkey_convert": "Ctrl+Alt+Shift+C", "hotkey_convert_enabled": true,
            "hotkey_learn": "Ctrl+Alt+Shift+L", "hotkey_learn_enabled": false,
            "hotkey_notmistake": "Ctrl+Alt+Shift+N", "hotkey_notmistake_enabled": true,
            "hotkey_pause": "Ctrl+Alt+Shift+P", "hotkey_pause_enabled": true,
            "hotkey_replace": "Ctrl+Alt+Shift+R", "hotkey_replace_enabled": true,
            "hotkey_switch": "Ctrl+Alt+Shift+K", "hotkey_switch_enabled": false,
            "layout_switching_overridden_in": "", "log_debug": false, "popup_enabled": true,
            "sensitivity": "balanced", "sound_enabled": true, "sound_name": "typewriter", "sound_volume": 0.35,
            "success_sound_enabled": true, "success_sound_name": "confirmation_chime", "success_sound_volume": 0.35,
            "theme": "system", "toast_position": "bottom", "toast_screen": "typing", "toast_seconds": 5,
            "use_system_sound": false, "warning_repeat_seconds": 5
        })"));
    }

    void keysThatStayOutOfTheFileUntilSet()
    {
        const auto values = [](const SettingsStore &store) {
            return QVariantList{store.soundsAllowed(), store.restoreAccents(), store.convertFollowsMajority(),
                                store.lastLearnedLanguage(), store.eulaAcceptedVersion()};
        };
        QCOMPARE(values(loaded("damaged")), QVariantList({true, true, false, "", ""}));
        QCOMPARE(values(loaded(R"({"sounds_allowed": false, "restore_accents": false, "convert_follows_majority": true,
                                   "last_learned_language": "el", "eula_accepted_version": "2"})")),
                 QVariantList({false, false, true, "el", "2"}));
    }

    void keepsWhatItDoesNotUnderstand()
    {
        const SettingsStore store =
            loaded(R"({"toast_seconds": "7", "from_the_future": [1], "layout_switching_overridden_by_system": true})");
        QVERIFY(store.save());

        const QJsonObject saved = parsed(readFile(m_path));
        QCOMPARE(saved["toast_seconds"], "7");
        QCOMPARE(saved["from_the_future"], QJsonArray{1});
        QVERIFY(!saved.contains("layout_switching_overridden_by_system"));
    }

    void readsLeniently()
    {
        const std::pair<QByteArray, int> seconds[] = {{"7", 7}, {"\"7\"", 5}, {"7.5", 5},       {"7.0", 7},
                                                      {"0", 1}, {"25", 20},   {"4294967303", 5}};
        for (const auto &[stored, expected] : seconds)
            QCOMPARE(loaded(R"({"toast_seconds": )" + stored + "}").toastSeconds(), expected);

        const std::pair<QByteArray, double> volumes[] = {{"1.5", 1}, {"-0.2", 0}, {"1", 1}, {"\"1\"", 0.35}};
        for (const auto &[stored, expected] : volumes)
            QCOMPARE(loaded(R"({"sound_volume": )" + stored + "}").soundVolume(), expected);

        const SettingsStore store = loaded(R"({"toast_screen": "Primary", "toast_position": "top", "theme": 1,
            "sound_enabled": 0, "last_settings_page": -3, "excluded_apps": {}, "sensitivity_strong_len": "3"})");
        QCOMPARE(store.toastScreen(), "typing");
        QCOMPARE(store.toastPosition(), "top");
        QCOMPARE(store.theme(), "system");
        QVERIFY(store.soundEnabled());
        QCOMPARE(store.lastSettingsPage(), 0);
        QCOMPARE(store.excludedApps(), QJsonArray());
        QCOMPARE(store.sensitivityStrongLen(1), 2);
        QCOMPARE(store.sensitivityMinRun(9), 9);
    }

    void settersClamp()
    {
        SettingsStore store;
        store.setSoundVolume(NAN);
        store.setSuccessSoundVolume(2);
        store.setClipboardRestoreSeconds(1);
        store.setWarningRepeatSeconds(99);
        store.setSensitivityStrongLen(9);
        store.setSensitivityMinRun(0);
        store.setLastSettingsPage(-1);
        store.setEulaAccepted("1.2", "2026-01-02T03:04:05Z");
        QCOMPARE(store.json(), parsed(R"({"sound_volume": 0, "success_sound_volume": 1, "clipboard_restore_seconds": 5,
            "warning_repeat_seconds": 15, "sensitivity_strong_len": 6, "sensitivity_min_run": 1,
            "last_settings_page": 0, "eula_accepted_version": "1.2", "eula_accepted_at": "2026-01-02T03:04:05Z"})"));
    }

    void exclusions()
    {
        SettingsStore store = loaded(R"({"excluded_apps": [
            {"exe": "ZEMTO TOLVANE.EXE"}, {"exe": "__Windows_Desktop__"}, 7, {"exe": "vault"},
            {"exe": "Code", "enabled": false}, {"exe": "code", "enabled": true}]})");
        QCOMPARE(store.excludedApps().size(), 4);
        QVERIFY(store.isAppExcluded("Vault"));
        QVERIFY(!store.isAppExcluded("CODE"));
        QVERIFY(!store.isAppExcluded("editor"));
        QVERIFY(!store.isAppExcluded(""));

        store.setExcludedApps({QJsonObject{{"exe", "tst_settingsstore"}}});
        QCOMPARE(store.excludedApps(), QJsonArray());
        QVERIFY(store.isAppExcluded("tst_settingsstore"));
    }

    void unusableFileIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("cut short") << QByteArray(R"({"theme": "dark", )");
        QTest::newRow("nested without end") << QByteArray(100'000, '[');
        QTest::newRow("oversized") << objectOfSize(1'048'577);
    }

    void unusableFileIsSetAside()
    {
        QFETCH(QByteArray, bytes);
        writeFile(m_path, bytes);
        QCOMPARE(SettingsStore::peekTheme(m_path), "system");
        QCOMPARE(entriesOf(m_folder), {"config.json"});

        SettingsStore store;
        QCOMPARE(store.load(m_path), LoadResult::SetAside);
        QCOMPARE(store.theme(), "system");
        QVERIFY(store.save());
        QCOMPARE(store.setAsidePath(), m_path + ".bak");
        QVERIFY(QFile::exists(store.setAsidePath()));
        QCOMPARE(readFile(store.setAsidePath()), bytes);

        QCOMPARE(store.load(m_path), LoadResult::Loaded);
        QCOMPARE(store.setAsidePath(), QString());
    }

    void fileOfTheLargestSizeLoads()
    {
        QCOMPARE(loaded(objectOfSize(1'048'576)).theme(), "dark");
        QCOMPARE(SettingsStore::peekTheme(m_path), "dark");
    }

    void keepsFiveBackups()
    {
        for (int version = 1; version <= 6; ++version)
            loaded("damaged " + QByteArray::number(version));
        QCOMPARE(entriesOf(m_folder).size(), 5);
        QCOMPARE(readFile(m_path + ".bak"), "damaged 6");
        QCOMPARE(readFile(m_path + ".2.bak"), "damaged 5");
        QCOMPARE(readFile(m_path + ".5.bak"), "damaged 2");
    }

    void fileThatCannotBeSetAsideIsNeverWrittenOver_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("modeOfFile");
        QTest::addColumn<int>("modeOfFolder");
        QTest::newRow("unreadable") << QByteArray(R"({"theme": "dark"})") << 0200 << 0700;
        QTest::newRow("damaged, in a read-only folder") << QByteArray("{") << 0600 << 0500;
    }

    void fileThatCannotBeSetAsideIsNeverWrittenOver()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, modeOfFile);
        QFETCH(int, modeOfFolder);
        const Unprivileged user(*m_home);
        writeFile(m_path, bytes);
        setFileMode(m_path, modeOfFile);
        setFileMode(m_folder, modeOfFolder);

        SettingsStore store;
        const LoadResult result = store.load(m_path);
        setFileMode(m_folder, 0700);
        setFileMode(m_path, 0600);
        QCOMPARE(result, LoadResult::ReadOnly);
        QCOMPARE(store.setAsidePath(), QString());
        QCOMPARE(store.theme(), "system");

        const SettingsStore draft = store;
        QString error;
        QVERIFY(!draft.save(&error));
        QVERIFY(error.startsWith("The settings file could not be read"));
        QCOMPARE(readFile(m_path), bytes);
        QCOMPARE(entriesOf(m_folder), {"config.json"});
    }

    void failedSaveLeavesTheOldFile()
    {
        const Unprivileged user(*m_home);
        const QByteArray old = R"({"theme": "dark"})";
        const SettingsStore store = loaded(old);
        QString error;
        {
            const FullDisk fullDisk;
            store.save(&error);
        }
        QVERIFY2(error.startsWith("Could not write the complete configuration: "), qPrintable(error));

        setFileMode(m_folder, 0500);
        store.save(&error);
        setFileMode(m_folder, 0700);
        QVERIFY2(error.startsWith("Could not open an atomic temporary file: "), qPrintable(error));

        QCOMPARE(readFile(m_path), old);
        QCOMPARE(entriesOf(m_folder), {"config.json"});
    }

    void killedWhileSavingLeavesAWholeFile()
    {
        for (int round = 0; round < 25; ++round) {
            ChildProcess saver(PROBE_PATH, {"save", m_path});
            QCOMPARE(saver.readLine(), "saved");
            QThread::usleep(round * 400); // Spreads the kills over the steps of a save.
            saver.sendSignal(SIGKILL);
            QCOMPARE(saver.exitCode(), ChildProcess::NoExitCode);

            SettingsStore store;
            QCOMPARE(store.load(m_path), LoadResult::Loaded);
            const QString text = store.soundName();
            QCOMPARE(text.count(text.front()), 500'000);
        }
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
