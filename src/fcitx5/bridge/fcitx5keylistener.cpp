#include "fcitx5/bridge/fcitx5keylistener.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/bridge/fcitx5layouts.h"

#include <QDebug>

using namespace Qt::StringLiterals;

Fcitx5KeyListener::Fcitx5KeyListener(Fcitx5Bridge *bridge, QObject *parent)
    : KeyListener(parent)
    , m_bridge(bridge)
{
    m_platformName = u"Fcitx5"_s;
    m_supported = bridge != nullptr;
    if (!bridge)
        return;
    connect(bridge, &Fcitx5Bridge::keyReceived, this, &Fcitx5KeyListener::onKeyReceived);
    connect(bridge, &Fcitx5Bridge::connectionChanged, this, &Fcitx5KeyListener::onConnectionChanged);
    connect(bridge, &Fcitx5Bridge::focusChanged, this, [this](qulonglong context) {
        if (context != 0 && m_started)
            Q_EMIT activeWindowChanged();
    });
    connect(bridge, &Fcitx5Bridge::caretMoved, this, [this] {
        if (m_started)
            Q_EMIT caretMoved();
    });
    connect(bridge, &Fcitx5Bridge::inputMethodChanged, this, [this] {
        if (m_started)
            Q_EMIT activeLayoutChanged();
    });
}

Fcitx5KeyListener::~Fcitx5KeyListener()
{
    stop();
}

bool Fcitx5KeyListener::prepare()
{
    m_ready = m_bridge != nullptr;
    return m_ready;
}

bool Fcitx5KeyListener::start()
{
    if (!m_bridge || !m_bridge->isListening())
        return false;
    if (m_started)
        return true;
    m_started = true;
    m_bridge->setMuted(false);
    qInfo("Fcitx5 keyboard listener started.");
    Q_EMIT hookHealthChanged(m_bridge->isConnected(), 0, 0);
    // The focus and input-method changes of a stopped listener were not passed on, and the first report of the
    // layouts may have been among them: those who follow the layout read it again.
    Q_EMIT activeLayoutChanged();
    return true;
}

void Fcitx5KeyListener::stop()
{
    if (!m_started)
        return;
    m_started = false;
    if (m_bridge)
        m_bridge->setMuted(true);
}

void Fcitx5KeyListener::onConnectionChanged(bool connected)
{
    if (m_started)
        Q_EMIT hookHealthChanged(connected, 0, 0);
}

void Fcitx5KeyListener::onKeyReceived(quint64 /*context*/, const QString &text, const QString &inputMethod,
                                      bool physical)
{
    if (!m_started || !m_bridge)
        return;
    if (physical)
        reportPhysicalKeyPressed();
    reportKeyPressed(0, text, layoutHandleForInputMethod(inputMethod, m_bridge->allInputMethods()));
}
