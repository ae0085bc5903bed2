#include "testing/childprocess.h"

#include "testing/files.h"

#include <QDeadlineTimer>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int graceMs = 3000;

} // namespace

ChildProcess::ChildProcess(const QString &program, const QStringList &arguments)
{
    if (!m_errorFile.open())
        qFatal("Cannot make a temporary file: %s", qPrintable(m_errorFile.errorString()));
    m_process.setStandardErrorFile(m_errorFile.fileName());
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

QString ChildProcess::readLine(QDeadlineTimer deadline)
{
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            if (m_process.state() != QProcess::NotRunning)
                qWarning("Gave up waiting until %s writes a line", qPrintable(m_process.program()));
            return {};
        }
    }
    return QString::fromUtf8(m_process.readLine().chopped(1));
}

void ChildProcess::sendSignal(int signalNumber)
{
    // An id of 0 would reach the whole process group.
    if (const auto id = pid_t(m_process.processId()); id > 0)
        ::kill(id, signalNumber);
}

void ChildProcess::waitForEnd()
{
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(deadlineMs))
        qWarning("Gave up waiting until %s ends", qPrintable(m_process.program()));
}

int ChildProcess::exitCode()
{
    waitForEnd();
    const bool exited = m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit;
    return exited ? m_process.exitCode() : NoExitCode;
}

QString ChildProcess::output()
{
    waitForEnd();
    return QString::fromUtf8(m_process.readAllStandardOutput());
}

QString ChildProcess::errorOutput()
{
    waitForEnd();
    return QString::fromUtf8(readFile(m_errorFile.fileName()));
}

QString ChildProcess::errorOutputSoFar() const
{
    return QString::fromUtf8(readFile(m_errorFile.fileName()));
}

QString runProgram(const QString &program, const QStringList &arguments)
{
    ChildProcess process(program, arguments);
    if (process.exitCode() != 0)
        qFatal("%s %s failed: %s", qPrintable(program), qPrintable(arguments.join(' ')),
               qPrintable(process.errorOutput()));
    return process.output();
}
