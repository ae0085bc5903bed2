// The stand-in for the program as a process of its own, for tests that stop it. It prints a line when it listens, one
// for each HELLO, one with the capabilities of each FOCUS and one with the text of each KEY.
//
// Its one argument is the runtime folder to listen in: like every test process, it lives in a home of its own.

#include "bridgepeer.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    const QCoreApplication application(argc, argv);
    if (argc != 2)
        qFatal("usage: bridgepeerprobe RUNTIME-FOLDER");
    qputenv("XDG_RUNTIME_DIR", argv[1]);
    BridgePeer peer;
    peer.onMessage = [](const tolvane_bridge::Message &message) {
        if (message.type == tolvane_bridge::kHello)
            std::printf("HELLO\n");
        else if (message.type == tolvane_bridge::kFocus)
            std::printf("FOCUS %s\n", message.get("caps").c_str());
        else if (message.type == tolvane_bridge::kKey)
            std::printf("KEY %s\n", message.get("text").c_str());
        std::fflush(stdout);
    };
    std::printf("LISTENING\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
