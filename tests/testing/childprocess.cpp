#include "testing/childprocess.h"

#include <QDeadlineTimer>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int deadlineMs = 60'000;
constexpr int graceMs = 3000;

} // namespace

ChildProcess::ChildProcess(const QString &program, const QStringList &arguments)
{
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(deadlineMs))
        qFatal("Cannot start %s: %s", qPrintable(program), qPrintable(m_process.errorString()));
}

ChildProcess::~ChildProcess()
{
    m_process.terminate();
    if (!m_process.waitForFinished(graceMs)) {
        m_process.kill();
        m_process.waitForFinished(deadlineMs);
    }
    const QString errors = errorOutput();
    if (errors.contains("Sanitizer:") || errors.contains(": runtime error: "))
        QTest::qFail(qPrintable(m_process.program() + ": " + errors), __FILE__, __LINE__);
}

QString ChildProcess::readLine()
{
    const QDeadlineTimer deadline(deadlineMs);
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
    return QString::fromUtf8(m_process.readLine().chopped(1));
}

void ChildProcess::sendSignal(int signalNumber)
{
    // An id of 0 would reach the whole process group.
    if (const auto id = pid_t(m_process.processId()); id > 0)
        ::kill(id, signalNumber);
}

int ChildProcess::exitCode()
{
    m_process.waitForFinished(deadlineMs);
    const bool exited = m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit;
    return exited ? m_process.exitCode() : NoExitCode;
}

QString ChildProcess::output()
{
    m_process.waitForFinished(deadlineMs);
    return QString::fromUtf8(m_process.readAllStandardOutput());
}

QString ChildProcess::errorOutput()
{
    m_process.waitForFinished(deadlineMs);
    m_errorOutput += m_process.readAllStandardError();
    return QString::fromUtf8(m_errorOutput);
}
