#pragma once

#include "support/filedescriptor.h"

#include <QObject>

#include <csignal>
#include <memory>
#include <vector>

class QSocketNotifier;

/// Brings SIGTERM, SIGHUP and SIGINT into the event loop. Destroying it puts the earlier signal actions back.
class PosixSignalBridge : public QObject
{
    Q_OBJECT

public:
    explicit PosixSignalBridge(QObject *parent = nullptr);
    ~PosixSignalBridge() override;

    /// False, with nothing changed, if it fails or a bridge is installed in this process already.
    bool install();

Q_SIGNALS:
    /// Once for all the signals that arrived since the loop last ran. The session log has its marker by then.
    void terminationRequested();

private:
    struct SavedAction
    {
        int signalNumber;
        struct sigaction action;
    };

    static void handleSignal(int signalNumber);

    bool openSocketPair();
    bool installHandler(int signalNumber);
    void uninstall();
    void drain();

    FileDescriptor m_readEnd;
    FileDescriptor m_writeEnd;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<SavedAction> m_savedActions;
};
