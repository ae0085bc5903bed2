// Fcitx5's config file, the ini files of the desktop as they stand on disk, and gsettings' list of input sources.
// The trigger keys the set-up writes read back as written, and writing them twice changes nothing more.

#include "fuzzing.h"

#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/kdesettings.h"
#include "fcitx5/setup/switchkeys.h"

using namespace Qt::StringLiterals;
using namespace Fcitx5Integration;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray config = Fuzzing::bytes(data, size);
    const QStringList present = triggerKeysIn(config);
    for (const QString &key : present)
        FUZZ_CHECK(!key.isEmpty() && !key.contains(u'\n'));

    for (const QStringList &keys : {QStringList{u"Alt+Shift+Shift_L"_s, u"Shift+Alt+Alt_L"_s}, present}) {
        const QByteArray written = withTriggerKeys(config, keys);
        FUZZ_CHECK(withTriggerKeys(written, keys) == written);
        const QStringList readBack = triggerKeysIn(written);
        FUZZ_CHECK(QSet<QString>(readBack.cbegin(), readBack.cend()) == QSet<QString>(keys.cbegin(), keys.cend()));
    }

    // The same bytes as gsettings' text of a desktop's input sources.
    const QStringList inputMethods = inputMethodsFromSources(QString::fromUtf8(config));
    FUZZ_CHECK(keyboardLayoutCount(inputMethods) == inputMethods.size());

    const QString path = Fuzzing::freshFolder(u"ini"_s) + "/kxkbrc"_L1;
    Fuzzing::writeFile(path, config);
    for (const auto &[group, key] : {std::pair{u"Layout"_s, u"Options"_s}, std::pair{u"Wayland"_s, u"InputMethod"_s}}) {
        const QString value = iniValue(path, group, key);
        FUZZ_CHECK(value == value.trimmed() && !value.contains(u'\n'));
        if (isLockedIniKey(path, group, key))
            continue;
        // What the removal writes is what KDE reads afterwards.
        Fuzzing::writeFile(path, withIniValues(config, group, {{key, u"us,ru"_s}}));
        FUZZ_CHECK(iniValue(path, group, key) == "us,ru"_L1);
        Fuzzing::writeFile(path, withoutIniKey(config, group, key));
        FUZZ_CHECK(iniValue(path, group, key).isEmpty());
        Fuzzing::writeFile(path, config);
    }
    return 0;
}
