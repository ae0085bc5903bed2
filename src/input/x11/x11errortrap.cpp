#include "input/x11/x11errortrap.h"

#include <X11/Xlib.h>

namespace {

quint64 trappedErrors = 0;

int onXError(Display * /*display*/, XErrorEvent * /*error*/)
{
    ++trappedErrors;
    return 0;
}

} // namespace

X11ErrorTrap::X11ErrorTrap()
    : m_previousHandler(reinterpret_cast<Handler>(XSetErrorHandler(onXError)))
    , m_errorsBefore(trappedErrors)
{
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_previousHandler));
}

bool X11ErrorTrap::failed() const
{
    return trappedErrors != m_errorsBefore;
}

bool X11ErrorTrap::failedAfterSync(Display *display) const
{
    XSync(display, False);
    return failed();
}
