#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

/// Whether a Chinese, Japanese or Korean layout is among them.
bool hasCjkLayout(const QStringList &layoutCodes);

/// Asks whether a window's input method is open, and in its native-script mode. X11 has no way to ask: both are
/// false, and so is the result. Either pointer may be null.
bool queryImeState(quintptr window, bool *open, bool *native);

/// Asks a window's input method to close, and tells \a done whether it did. X11 has no way to ask, so that is false
/// and told at once.
void requestImeOff(quintptr window, QObject *context, const std::function<void(bool)> &done);

/// Follows the state of a CJK input method, for as long as such a layout is installed.
class ImeStateWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ImeStateWatcher(QObject *parent = nullptr);

    /// Emits the present state, for receivers that have just been connected.
    void announce();

Q_SIGNALS:
    void imeStateChanged(bool open, bool native);

public Q_SLOTS:
    void pollNow();
    void setCjkPresent(bool present);

private:
    void setState(bool open, bool native);

    bool m_open = false;
    bool m_native = false;
    QTimer m_pollTimer;
};
