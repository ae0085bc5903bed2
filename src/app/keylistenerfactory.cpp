// The choice of the back-end, which only this layer can make because only it knows them all.

#include "input/x11/x11keylistener.h"

#include <QDebug>

KeyListener *KeyListener::create(QObject *parent)
{
    auto listener = std::make_unique<X11KeyListener>();
    if (!listener->isSupported()) {
        qDebug() << "Platform" << listener->platformName() << "is not supported here";
        return nullptr;
    }
    listener->setParent(parent);
    return listener.release();
}

QStringList KeyListener::supportedPlatforms()
{
    const X11KeyListener probe;
    return probe.isSupported() ? QStringList{probe.platformName()} : QStringList();
}
