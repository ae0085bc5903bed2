// ~/.xinputrc, as im-config or the user wrote it: whether it selects Fcitx5.

#include "fuzzing.h"

#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/detection.h"

using namespace Qt::StringLiterals;
using namespace Fcitx5Integration;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Environment env;
    env.home = Fuzzing::freshFolder(u"xinputrc"_s);
    env.systemRoot = env.home + "/root"_L1;
    const QByteArray bytes = Fuzzing::bytes(data, size);
    Fuzzing::writeFile(xinputrcPath(env), bytes);

    Status status;
    probeImConfig(env, status);
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    FUZZ_CHECK(status.imConfigSelectsFcitx5 == std::ranges::any_of(lines, isRunImFcitx5Line));
    FUZZ_CHECK(!status.imConfigPresent);
    return 0;
}
