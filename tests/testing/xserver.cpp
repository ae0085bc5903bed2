#include "testing/xserver.h"

#include <csignal>

XServer::XServer()
    : m_process("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x800x24"})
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
