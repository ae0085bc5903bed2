// The record of what the set-up changed, as the data folder holds it, however it was damaged. It reads back as
// written, and the removal that works from it touches nothing outside the user's folders. In the input, $HOME stands
// for the home folder and $OUT for a folder beside it.

#include "fuzzing.h"

#include "fcitx5/setup/changerecord.h"
#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/removal.h"

#include <QDir>
#include <QDirIterator>

using namespace Qt::StringLiterals;
using namespace Fcitx5Integration;

namespace {

/// Every entry below the folder with its content, so that any change shows.
QStringList snapshot(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.append(path + u'=' + QString::fromLatin1(readFileBytes(path).toBase64()));
    }
    entries.sort();
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString sandbox = Fuzzing::freshFolder(u"record"_s);
    const QString outside = sandbox + "/outside"_L1;
    Environment env;
    env.home = sandbox + "/home"_L1;
    env.configHome = env.home + "/.config"_L1;
    env.dataHome = env.home + "/.local/share"_L1;
    env.recordPath = env.dataHome + "/zemto-tolvane/fcitx5-integration.json"_L1;
    for (const QString &folder : {outside + "/dir"_L1, env.configHome + "/fcitx5"_L1, QFileInfo(env.recordPath).path()})
        QDir().mkpath(folder);
    Fuzzing::writeFile(outside + "/keep.txt"_L1, "the user's");
    Fuzzing::writeFile(outside + "/.xsessionrc"_L1, blockBeginMarker + "\nexport A=1\n" + blockEndMarker + '\n');
    Fuzzing::writeFile(env.home + "/.xsessionrc"_L1, blockBeginMarker + "\nexport A=1\n" + blockEndMarker + '\n');
    Fuzzing::writeFile(env.configHome + "/fcitx5/config"_L1, "[Hotkey/TriggerKeys]\n0=Alt+Shift+Shift_L\n");

    QByteArray bytes = Fuzzing::bytes(data, size);
    bytes.replace("$HOME", env.home.toUtf8()).replace("$OUT", outside.toUtf8());
    Fuzzing::writeFile(env.recordPath, bytes);

    const ChangeRecord record = readChangeRecord(env.recordPath);
    const QString copy = sandbox + "/copy.json"_L1;
    FUZZ_CHECK(writeChangeRecord(copy, record));
    FUZZ_CHECK(readChangeRecord(copy) == record);
    FUZZ_CHECK(!isDamagedChangeRecord(copy));

    const QStringList before = snapshot(outside);
    QString error;
    const bool removed = removeIntegration(env, &error);
    FUZZ_CHECK(removed == error.isEmpty());
    FUZZ_CHECK(snapshot(outside) == before);
    if (removed)
        FUZZ_CHECK(!QFileInfo::exists(env.recordPath));
    return 0;
}
