// config.json as any editor or older copy may have left it. Loading never fails, every getter gives a value in its
// range, and what is saved loads back the same.

#include "fuzzing.h"

#include "support/settingsstore.h"

using namespace Qt::StringLiterals;

namespace {

void readEverything(const SettingsStore &store)
{
    const auto within = [](double value, double low, double high) { return value >= low && value <= high; };
    FUZZ_CHECK(within(store.soundVolume(), 0, 1) && within(store.successSoundVolume(), 0, 1));
    FUZZ_CHECK(within(store.toastSeconds(), 1, 20) && within(store.warningRepeatSeconds(), 1, 15));
    FUZZ_CHECK(within(store.clipboardRestoreSeconds(), 5, 30) && store.lastSettingsPage() >= 0);
    FUZZ_CHECK(within(store.sensitivityStrongLen(4), 2, 6) && within(store.sensitivityMinRun(2), 1, 4));
    (void)store.theme();
    (void)store.soundsAllowed();
    (void)store.toastScreen();
    (void)store.toastPosition();
    (void)store.sensitivity();
    (void)store.hotkeyConvert();
    (void)store.eulaAcceptedVersion();
    (void)store.isAppExcluded(u"firefox"_s);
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
