#pragma once

#include "input/keylistener.h"

#include <QPointer>

class Fcitx5Bridge;

/// Hears the keyboard through the Fcitx5 addon: what each key typed, in whatever application has the focus.
///
/// The key code is always 0 on this route; text that the input method commits without a key comes as a key too.
/// Nothing is reported, and the addon is muted, while the listener is stopped. It may start before the addon
/// connects: the addon learns that it is unmuted when it says HELLO.
class Fcitx5KeyListener : public KeyListener
{
    Q_OBJECT

public:
    /// Not supported without a bridge.
    explicit Fcitx5KeyListener(Fcitx5Bridge *bridge, QObject *parent = nullptr);
    ~Fcitx5KeyListener() override;

    bool prepare() override;
    /// False while the bridge has no socket to listen on.
    bool start() override;
    void stop() override;
    bool isRunning() const override { return m_started; }

    /// Null once it is gone.
    Fcitx5Bridge *bridge() const { return m_bridge; }

private:
    void onConnectionChanged(bool connected);
    void onKeyReceived(quint64 context, const QString &text, const QString &inputMethod, bool physical);

    QPointer<Fcitx5Bridge> m_bridge;
    bool m_started = false;
};
