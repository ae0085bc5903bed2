#pragma once

#include "input/keylistener.h"

#include <QPointer>

class Fcitx5Bridge;
class Fcitx5KeyListener;
class X11KeyListener;

/// The keyboard of an X11 session, heard from Fcitx5 while its addon is connected and from the X server otherwise.
///
/// Both halves run at once, and each key and layout report passes exactly when its half is the one in use at that
/// moment, so that a key is heard once. Windows, workspaces, health and injected input always come from the X11 half.
class X11Fcitx5KeyListener : public KeyListener
{
    Q_OBJECT

public:
    /// Takes both halves as its children; either may be null.
    X11Fcitx5KeyListener(X11KeyListener *x11, Fcitx5KeyListener *fcitx5, QObject *parent = nullptr);
    ~X11Fcitx5KeyListener() override;

    /// Fails only through the X11 half: without the addon the session still works from the X server.
    bool prepare() override;
    bool start() override;
    void stop() override;
    bool isRunning() const override;
    void refresh() override;
    qint64 injectedTotal() const override;

    /// Null without one.
    Fcitx5Bridge *bridge() const;
    /// Whether keys and layouts come from Fcitx5 now.
    bool usesFcitx5() const;

private:
    void connectX11Half();
    void connectFcitx5Half();

    QPointer<X11KeyListener> m_x11;
    QPointer<Fcitx5KeyListener> m_fcitx5;
};
