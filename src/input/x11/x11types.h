#pragma once

// Xlib's own headers define macros such as None and KeyPress, which break Qt's. Only source files include them, last.

using Display = struct _XDisplay;
using XEvent = union _XEvent;
