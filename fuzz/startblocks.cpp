// A shell start file or environment file that may hold the loader block, in any state the user left it. The set-up
// puts its block at the end and the removal must take out exactly that block again.

#include "fuzzing.h"

#include "fcitx5/setup/desktopfiles.h"

using namespace Qt::StringLiterals;
using namespace Fcitx5Integration;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = Fuzzing::bytes(data, size);
    const QString block = markedBlock(bytes);
    bool found = false;
    const QByteArray rest = withoutMarkedBlock(bytes, &found);
    FUZZ_CHECK(found == !block.isEmpty());
    FUZZ_CHECK(found ? rest.size() < bytes.size() : rest == bytes);
    if (found) {
        FUZZ_CHECK(block.startsWith(QString::fromUtf8(blockBeginMarker)));
        // What is left is the file with one span cut out.
        qsizetype head = 0;
        while (head < rest.size() && rest[head] == bytes[head])
            ++head;
        FUZZ_CHECK(bytes.endsWith(rest.sliced(head)));
    }

    // The set-up's own block, as it appends it, and the removal after it.
    QByteArray written = rest;
    if (!written.isEmpty() && !written.endsWith('\n'))
        written += '\n';
    const QByteArray ours = blockBeginMarker + " (note)\nexport FCITX_ADDON_DIRS=/a:/b\n" + blockEndMarker + '\n';
    FUZZ_CHECK(markedBlock(written + ours).isEmpty() == false);
    if (!markedBlock(written).isEmpty())
        return 0; // A second block of an earlier set-up is still in the file; the removal takes one at a time.
    FUZZ_CHECK(withoutMarkedBlock(written + ours) == written);
    return 0;
}
