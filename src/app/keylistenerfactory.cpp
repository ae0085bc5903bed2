// The choice of the back-end, which only this layer can make because only it knows them all.

#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/bridge/fcitx5keylistener.h"
#include "fcitx5/bridge/fcitx5platform.h"
#include "fcitx5/bridge/x11fcitx5keylistener.h"
#include "fcitx5/bridge/x11fcitx5platform.h"
#include "input/desktopplatform.h"
#include "input/x11/x11keylistener.h"
#include "support/desktopsession.h"

#include <QDebug>

using namespace Qt::StringLiterals;

namespace {

/// The bridge belongs to the listener from here on. Whether it could listen, the listener tells later.
Fcitx5KeyListener *makeFcitx5Listener(QObject *parent)
{
    auto *bridge = new Fcitx5Bridge;
    auto *listener = new Fcitx5KeyListener(bridge, parent);
    bridge->setParent(listener);
    bridge->listen(Fcitx5Bridge::socketPath());
    return listener;
}

} // namespace

KeyListener *KeyListener::create(QObject *parent)
{
    if (isWaylandSession()) {
        Fcitx5KeyListener *listener = makeFcitx5Listener(parent);
        DesktopPlatform::replace(std::make_unique<Fcitx5Platform>(listener->bridge()));
        return listener;
    }

    auto x11 = std::make_unique<X11KeyListener>();
    if (!x11->isSupported()) {
        qDebug() << "Platform" << x11->platformName() << "is not supported here";
        return nullptr;
    }
    Fcitx5KeyListener *fcitx5 = makeFcitx5Listener(nullptr);
    auto *listener = new X11Fcitx5KeyListener(x11.release(), fcitx5, parent);
    DesktopPlatform::replace(std::make_unique<X11Fcitx5Platform>(fcitx5->bridge()));
    return listener;
}

QStringList KeyListener::supportedPlatforms()
{
    if (isWaylandSession())
        return {u"Fcitx5"_s};
    const X11KeyListener probe;
    return probe.isSupported() ? QStringList{probe.platformName()} : QStringList();
}
