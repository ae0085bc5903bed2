#include "fcitx5/bridge/x11fcitx5keylistener.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/bridge/fcitx5keylistener.h"
#include "input/x11/x11keylistener.h"

#include <QDebug>

using namespace Qt::StringLiterals;

X11Fcitx5KeyListener::X11Fcitx5KeyListener(X11KeyListener *x11, Fcitx5KeyListener *fcitx5, QObject *parent)
    : KeyListener(parent)
    , m_x11(x11)
    , m_fcitx5(fcitx5)
{
    m_platformName = u"X11"_s;
    m_supported = x11 && x11->isSupported();
    if (x11)
        x11->setParent(this);
    if (fcitx5)
        fcitx5->setParent(this);
    if (x11)
        connectX11Half();
    if (fcitx5)
        connectFcitx5Half();
}

X11Fcitx5KeyListener::~X11Fcitx5KeyListener()
{
    stop();
}

void X11Fcitx5KeyListener::connectX11Half()
{
    connect(m_x11, &KeyListener::keyPressed, this, [this](int keyCode, const QString &text, quintptr handle) {
        if (!usesFcitx5())
            reportKeyPressed(keyCode, text, handle);
    });
    connect(m_x11, &KeyListener::physicalKeyPressed, this, [this] {
        if (!usesFcitx5())
            reportPhysicalKeyPressed();
    });
    connect(m_x11, &KeyListener::caretMoved, this, [this] {
        if (!usesFcitx5())
            Q_EMIT caretMoved();
    });
    connect(m_x11, &KeyListener::activeLayoutChanged, this, [this] {
        if (!usesFcitx5())
            Q_EMIT activeLayoutChanged();
    });
    // The X server hears the pointer on either side; a field need not tell Fcitx5 of a click.
    connect(m_x11, &KeyListener::pointerPressed, this, &KeyListener::pointerPressed);
    connect(m_x11, &KeyListener::activeWindowChanged, this, &KeyListener::activeWindowChanged);
    connect(m_x11, &KeyListener::activeWorkspaceChanged, this, &KeyListener::activeWorkspaceChanged);
    connect(m_x11, &KeyListener::hookHealthChanged, this, &KeyListener::hookHealthChanged);
    connect(m_x11, &KeyListener::injectedInputIgnored, this, &KeyListener::injectedInputIgnored);
    connect(m_x11, &KeyListener::error, this, &KeyListener::error);
}

void X11Fcitx5KeyListener::connectFcitx5Half()
{
    // A click is heard from the X server: one made before the key goes first.
    connect(m_fcitx5, &KeyListener::keyPressed, this, [this](int keyCode, const QString &text, quintptr handle) {
        if (!usesFcitx5())
            return;
        if (m_x11)
            m_x11->catchUp();
        reportKeyPressed(keyCode, text, handle);
    });
    connect(m_fcitx5, &KeyListener::physicalKeyPressed, this, [this] {
        if (usesFcitx5())
            reportPhysicalKeyPressed();
    });
    connect(m_fcitx5, &KeyListener::caretMoved, this, [this] {
        if (usesFcitx5())
            Q_EMIT caretMoved();
    });
    connect(m_fcitx5, &KeyListener::activeLayoutChanged, this, [this] {
        if (usesFcitx5())
            Q_EMIT activeLayoutChanged();
    });
    connect(m_fcitx5, &KeyListener::error, this, &KeyListener::error);

    if (Fcitx5Bridge *bridge = m_fcitx5->bridge()) {
        connect(bridge, &Fcitx5Bridge::connectionChanged, this, [this](bool connected) {
            qInfo(connected ? "X11: Fcitx5 is connected; keys and layouts come from Fcitx5."
                            : "X11: Fcitx5 disconnected; keys and layouts come from the X server.");
            // The platform's layout answers have just changed sides.
            if (isRunning())
                Q_EMIT activeLayoutChanged();
        });
    }
}

bool X11Fcitx5KeyListener::prepare()
{
    if (!m_x11 || !m_x11->prepare())
        return false;
    if (m_fcitx5)
        m_fcitx5->prepare();
    m_ready = true;
    return true;
}

bool X11Fcitx5KeyListener::start()
{
    if (!m_x11 || !m_x11->start())
        return false;
    if (m_fcitx5)
        m_fcitx5->start();
    return true;
}

void X11Fcitx5KeyListener::stop()
{
    if (m_fcitx5)
        m_fcitx5->stop();
    if (m_x11)
        m_x11->stop();
}

bool X11Fcitx5KeyListener::isRunning() const
{
    return m_x11 && m_x11->isRunning();
}

void X11Fcitx5KeyListener::refresh()
{
    if (m_x11)
        m_x11->refresh();
}

qint64 X11Fcitx5KeyListener::injectedTotal() const
{
    return m_x11 ? m_x11->injectedTotal() : 0;
}

Fcitx5Bridge *X11Fcitx5KeyListener::bridge() const
{
    return m_fcitx5 ? m_fcitx5->bridge() : nullptr;
}

bool X11Fcitx5KeyListener::usesFcitx5() const
{
    const Fcitx5Bridge *current = bridge();
    return current && current->isConnected();
}
