#pragma once

#include <QtGlobal>

/// What copying and pasting on the user's behalf needs of the desktop. GUI thread only.
namespace ClipboardActions {

/// These two are true if the keys were sent, whatever the application makes of them.
bool sendCopy();
bool sendPaste();

/// Grows with every change of the clipboard that the event loop has seen since the first call.
quint64 changeCount();

/// Has the event loop take in the clipboard and selection changes that the X server reported before now, handling no
/// key, timer or socket meanwhile. Until then Qt may still describe the clipboard or the primary selection as they
/// were, and the notice of a change made before a copy was sent would pass for the copy's result.
void catchUp();

/// 0 for none.
quintptr activeWindow();
/// The window that owns the clipboard as the X server has it now, which may differ from what Qt describes until its
/// event loop has taken in the latest changes; 0 for none.
quintptr clipboardOwner();

} // namespace ClipboardActions
