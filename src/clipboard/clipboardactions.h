#pragma once

#include <QtGlobal>

/// What copying and pasting on the user's behalf needs of the desktop. GUI thread only.
namespace ClipboardActions {

/// These two are true if the keys were sent, whatever the application makes of them.
bool sendCopy();
bool sendPaste();

/// Grows with every change of the clipboard that the event loop has seen since the first call.
quint64 changeCount();

/// 0 for none.
quintptr activeWindow();

} // namespace ClipboardActions
