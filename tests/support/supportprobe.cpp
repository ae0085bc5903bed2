// Does one thing, named by the first argument, that can only be observed from another process.

#include "support/apppaths.h"
#include "support/posixsignalbridge.h"
#include "support/sessionlog.h"
#include "support/settingsstore.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstdio>

namespace {

/// Logs while the process runs its static destructors.
const struct LateLogger
{
    ~LateLogger() { qWarning("from a static destructor"); }
} lateLogger;

int printPaths()
{
    std::printf("%s\n%s\n%s\n", AppPaths::isRunningFromAppImage() ? "image" : "plain",
                AppPaths::hasBundledManual() ? "manual" : "no manual", qPrintable(AppPaths::licensesDirectory()));
    return 0;
}

/// Saves a large file again and again, its text each time all of one letter.
int saveForever(const QString &path)
{
    SettingsStore store;
    store.load(path);
    for (int round = 0;; ++round) {
        store.setSoundName(QString(500'000, QChar(u'a' + round % 26)));
        if (!store.save())
            return 1;
        std::puts("saved");
    }
}

/// Runs a logged session, and ends it in the given way.
int runSession(const QString &ending)
{
    SessionLog::start();
    SessionLog::setDebugEnabled(true);

    PosixSignalBridge bridge;
    QObject::connect(&bridge, &PosixSignalBridge::terminationRequested, [&ending] {
        std::puts("termination requested");
        if (ending != "hang")
            QCoreApplication::quit();
    });
    if (!bridge.install())
        return 1;

    qDebug("still in the buffer");
    std::puts(SessionLog::previousSessionEndedUncleanly() ? "after unclean" : "after clean");
    if (ending == "exit")
        std::exit(0);
    if (ending != "end")
        QCoreApplication::exec();
    SessionLog::end();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QCoreApplication application(argc, argv);
    setlinebuf(stdout);

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.value(1) == "paths")
        return printPaths();
    if (arguments.value(1) == "save")
        return saveForever(arguments.value(2));
    return runSession(arguments.value(2));
}
