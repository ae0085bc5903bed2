#pragma once

#include <QObject>

class QSocketNotifier;

/// The one accepted connection of a Fcitx5Bridge: its descriptor and the two notifiers on it, which it owns.
class Fcitx5BridgeClient : public QObject
{
public:
    Fcitx5BridgeClient(int socket, QObject *parent);
    /// Closes the descriptor, which nothing else does.
    ~Fcitx5BridgeClient() override;

    int fd;
    QSocketNotifier *readNotifier;
    /// Enabled only while output waits.
    QSocketNotifier *writeNotifier;

private:
    Q_DISABLE_COPY_MOVE(Fcitx5BridgeClient)
};
