#pragma once

class QString;

/// Sends an urgent notification through the desktop's service, for when the program can open no window of its own.
/// Blocks for up to three seconds. True if the service took it.
bool notifyDesktop(const QString &summary, const QString &body);
