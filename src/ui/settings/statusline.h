#pragma once

#include <QLabel>
#include <QTimer>

class QSoundEffect;

/// The line at the foot of the settings window. A message that does not fit is cut short, and whole in the tooltip.
class StatusLine : public QLabel
{
public:
    StatusLine();

    /// For six seconds.
    void showMessage(const QString &text);
    void playClick();

private:
    QTimer m_timer;
    QSoundEffect *m_clickSound = nullptr;
};
