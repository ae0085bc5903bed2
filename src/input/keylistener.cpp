#include "input/keylistener.h"

#include "support/desktopsession.h"

#include <QDebug>

using namespace Qt::StringLiterals;

KeyListener::KeyListener(QObject *parent)
    : QObject(parent)
    , m_platformName(u"Unknown"_s)
{
}

QString KeyListener::sessionPlatform()
{
    return isWaylandSession() ? u"Fcitx5"_s : u"X11"_s;
}

void KeyListener::reportKeyPressed(int keyCode, const QString &keyText, quintptr layoutHandle)
{
    Q_EMIT keyPressed(keyCode, keyText, layoutHandle);
}

void KeyListener::reportPhysicalKeyPressed()
{
    Q_EMIT physicalKeyPressed();
}

void KeyListener::reportError(const QString &message)
{
    qDebug() << "KeyListener error:" << message;
    Q_EMIT error(message);
}
