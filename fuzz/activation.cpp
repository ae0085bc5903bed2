// What another copy of the program sends the running one. Any message reads as an identity and an action; a
// message the program builds itself reads back as what was put in.

#include "fuzzing.h"

#include "app/activationprotocol.h"

using namespace ActivationProtocol;

/// "activate" and its line feed.
constexpr qsizetype firstLineLength = 9;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray message = Fuzzing::bytes(data, size);
    const QByteArray rest = payload(message);
    const QString identity = identityOf(message);
    const Action action = actionOf(message);
    FUZZ_CHECK(rest.size() <= longestPayload);
    if (rest.isEmpty())
        FUZZ_CHECK(identity.isEmpty() && action == Action::ShowSettings);
    FUZZ_CHECK(!identity.contains(u'\n') && identity == identity.trimmed());

    // The input as a path that a copy reports about itself.
    const QString path = QString::fromUtf8(message).section(u'\n', 0, 0).trimmed();
    for (const Action sent : {Action::ShowSettings, Action::OpenManual, Action::None, Action::Running}) {
        const QByteArray request = encodeRequest(path, sent);
        if (request.size() - firstLineLength > longestPayload)
            continue;
        FUZZ_CHECK(identityOf(request) == path && actionOf(request) == sent);
    }
    return 0;
}
