// config.json as any editor or older copy may have left it. Loading never fails, every getter gives a value in its
// range, and what is saved loads back the same.

#include "fuzzing.h"

#include "support/settingsstore.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

void readEverything(const SettingsStore &store)
{
    FUZZ_CHECK(store.soundVolume() >= 0 && store.soundVolume() <= 1);
    FUZZ_CHECK(store.successSoundVolume() >= 0 && store.successSoundVolume() <= 1);
    FUZZ_CHECK(!std::isnan(store.soundVolume()));
    (void)store.theme();
    (void)store.soundsAllowed();
    (void)store.toastScreen();
    (void)store.toastPosition();
    (void)store.toastSeconds();
    (void)store.warningRepeatSeconds();
    (void)store.sensitivity();
    (void)store.sensitivityStrongLen(4);
    (void)store.sensitivityMinRun(2);
    (void)store.clipboardRestoreSeconds();
    (void)store.hotkeyConvert();
    (void)store.lastSettingsPage();
    (void)store.eulaAcceptedVersion();
    (void)store.isAppExcluded(u"firefox"_s);
    for (const QJsonValue entry : store.excludedApps())
        FUZZ_CHECK(entry.isObject());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = Fuzzing::freshFolder(u"settings"_s) + "/config.json"_L1;
    Fuzzing::writeFile(path, Fuzzing::bytes(data, size));

    (void)SettingsStore::peekTheme(path);
    (void)SettingsStore::peekEulaAcceptedVersion(path);

    SettingsStore store;
    const SettingsStore::LoadResult result = store.load(path);
    FUZZ_CHECK(result == SettingsStore::LoadResult::Loaded || result == SettingsStore::LoadResult::SetAside);
    readEverything(store);

    QJsonObject again = store.json();
    SettingsStore::applyDefaults(again);
    FUZZ_CHECK(again == store.json());

    QString error;
    FUZZ_CHECK(store.save(&error));
    SettingsStore reloaded;
    FUZZ_CHECK(reloaded.load(path) == SettingsStore::LoadResult::Loaded);
    FUZZ_CHECK(reloaded.json() == store.json());
    return 0;
}
