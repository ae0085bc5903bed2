#include "testing/xserver.h"

#include <csignal>

XServer::XServer(QSize screenSize)
    : m_process("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-dpi", "96", "-screen", "0",
                         QString("%1x%2x24").arg(screenSize.width()).arg(screenSize.height())})
{
    const QString number = m_process.readLine();
    if (number.isEmpty())
        qFatal("Xvfb did not start: %s", qPrintable(m_process.errorOutput()));
    m_environment.set("DISPLAY", ':' + number);
}

void XServer::kill()
{
    m_process.sendSignal(SIGTERM);
    m_process.exitCode();
}
