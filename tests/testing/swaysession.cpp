#include "testing/swaysession.h"

#include "testing/files.h"

SwaySession::SwaySession()
    : WaylandSession("sway")
{
    const QString config = filePath("config");
    // Xwayland lets in only its own user unless told otherwise; the program and its peers may run as another.
    writeFile(config, QString("xwayland force\nexec %1\n").arg(readyCommand()).toUtf8());
    start("sway", {"-c", config}, {{"HOME", filePath({})}, {"WLR_BACKENDS", "x11"}, {"WLR_RENDERER", "pixman"}});
}

SwaySession::~SwaySession()
{
    stop();
}
