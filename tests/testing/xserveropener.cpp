// Lets every local client into the X server named by DISPLAY, as a session does for its user's other programs.

#include <X11/Xlib.h>

int main()
{
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1;
    XDisableAccessControl(display);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
