#pragma once

#include "fcitx5/setup/environment.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>

class QTimer;

namespace Fcitx5Integration {

/// What kwinrc names as KWin's input method once a removal is over, for the words that tell the user.
enum class KWinInputMethodLeft {
    NotFcitx5,   ///< Not Fcitx5 when the removal began, or no kwinrc at all: nothing to tell.
    SetToNone,   ///< Set back to none, as it was when KDE's settings were first noted; KWin was told, and ends Fcitx5.
    Fcitx5,      ///< Still Fcitx5: chosen before the set-up, or kept by a lock.
    SetToFormer, ///< Set back to the other input method that it named at the first note; KWin was told, as for none.
};

/// How a removal ended.
struct RemovalResult
{
    /// Everything undone, and the record deleted.
    bool removed = false;
    /// Otherwise a one-line plain English reason: that of the last failure.
    QString error;
    KWinInputMethodLeft kwinLeft = KWinInputMethodLeft::NotFcitx5;
    /// With SetToFormer: that input method's name, as its desktop file gives it.
    QString formerInputMethod;
    /// The reason is a Fcitx5 that still runs, though KWin was told to start another input method or none: one
    /// started by hand or by an autostart entry, which KWin does not end. Once it has ended, a removal can finish.
    bool fcitx5StillRuns = false;
};

/// Undoes everything that the change record names, and what the set-up always puts in place, touching only paths
/// inside the home, configuration and data folders. Deletes the record when every step succeeded; a damaged record
/// is set aside as a backup instead. What is already gone is no error; a failed removal keeps the record, so that the
/// next one works from the same list.
///
/// Fcitx5 writes kxkbrc while it runs under KWin. Where kwinrc goes back to none or to the input method before the
/// set-up in a Wayland session, and KWin was told, the removal waits a few seconds for Fcitx5 to end, on a timer: the
/// event loop goes on meanwhile. Fcitx5 is then asked to reload its settings only if it still runs, and KDE's layouts
/// are given back last, and only once no Fcitx5 runs that would write its own over them.
///
/// GUI thread, or the main thread of a command line; one run per object.
class IntegrationRemoval : public QObject
{
    Q_OBJECT

public:
    explicit IntegrationRemoval(const Environment &env, QObject *parent = nullptr);
    ~IntegrationRemoval() override;

    /// Runs the steps up to the wait. finished() follows once, from the event loop, never from within this call.
    void start();

Q_SIGNALS:
    /// The wait for Fcitx5 to end begins, from within start(); finished() comes when it has ended, or after a few
    /// seconds.
    void waitingForFcitx5();
    void finished(const Fcitx5Integration::RemovalResult &result);

private:
    void pollFcitx5();
    void finish();

    class Steps;
    std::unique_ptr<Steps> m_steps;
    QTimer *m_poll = nullptr;
    QDeadlineTimer m_deadline;
    QElapsedTimer m_waited;
};

/// The same removal for a caller that has no event loop of its own to serve, such as a command line: it runs one
/// until the removal has ended. False with the reason otherwise.
bool removeIntegration(const Environment &env, QString *error = nullptr, KWinInputMethodLeft *kwinLeft = nullptr);

} // namespace Fcitx5Integration
