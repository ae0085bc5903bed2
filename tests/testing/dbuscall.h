#pragma once

#include <QDBusConnection>
#include <QDBusMessage>

#include <chrono>

/// Sends a call and gives its answer, or an invalid message if none came within \a answerTime. The wait runs the
/// event loop, without user input, since the peer may be waiting for this process meanwhile (say, for its clipboard).
/// Qt's own blocking call now and then misses its answer and waits for good.
QDBusMessage callWithin(const QDBusConnection &bus, const QDBusMessage &message, std::chrono::milliseconds answerTime);
