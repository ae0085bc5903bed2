#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryFile>

/// A running program that does not outlive its object, or the test process. Every wait has a deadline.
///
/// A sanitizer's report on its standard error fails the test.
class ChildProcess
{
public:
    /// What exitCode() gives for a process that a signal ended, or that did not end in time.
    static constexpr int NoExitCode = -1;
    /// For the program's start, its output and its end.
    static constexpr int deadlineMs = 60'000;

    explicit ChildProcess(const QString &program, const QStringList &arguments = {});
    ~ChildProcess();

    /// Waits for the next line of standard output. Empty if the process ends first, or the deadline passes.
    QString readLine(QDeadlineTimer deadline = QDeadlineTimer(deadlineMs));
    /// Whether a whole line of standard output has come. The event loop brings the output in.
    bool canReadLine() const { return m_process.canReadLine(); }
    qint64 id() const { return m_process.processId(); }
    void sendSignal(int signalNumber);

    /// Waits for the end of the process.
    int exitCode();
    /// Waits for the end of the process, and gives what has not been read yet.
    QString output();
    /// Waits for the end of the process, and gives all of its standard error.
    QString errorOutput();
    /// What the process has written to its standard error so far, without waiting.
    QString errorOutputSoFar() const;

private:
    Q_DISABLE_COPY_MOVE(ChildProcess)

    /// Says so when the process has not ended by the deadline.
    void waitForEnd();

    QTemporaryFile m_errorFile; ///< Not a pipe, which a talkative server would fill while nobody reads it.
    QProcess m_process;
};

/// Runs a program to its end and gives its output. A failure ends the test program.
QString runProgram(const QString &program, const QStringList &arguments = {});
