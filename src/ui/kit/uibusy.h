#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

/// Shows that the GUI thread is about to block: a wait cursor, disabled windows, and no input. Cards stay as they are.
///
/// Calls nest, and each begin() needs its end(). The state lingers for a moment after the last, so that clicks made
/// meanwhile are dropped and one piece of work can follow another without a flicker.
class UiBusy : public QObject
{
    Q_OBJECT

public:
    static UiBusy &instance();

    static void begin();
    static void end();
    /// False while the state only lingers.
    static bool isBusy();
    /// Runs \a then, from the event loop, once the user's input passes again: soon when it does now, else as the state
    /// lets go. A box shown before would drop the first clicks on it. Nothing runs once \a context is gone.
    static void whenInputPasses(QObject *context, const std::function<void()> &then);

Q_SIGNALS:
    void changed(bool busy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    UiBusy() = default;

    void block();
    void unblock();

    int m_depth = 0;
    bool m_endPending = false;
    bool m_blocked = false;
    QList<QPointer<QWidget>> m_disabledWindows;
};
