#include "ui/kit/uibusy.h"

#include "ui/kit/notification.h"

#include <QApplication>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

constexpr auto lingerTime = 150ms;

} // namespace

UiBusy &UiBusy::instance()
{
    static UiBusy busy;
    return busy;
}

void UiBusy::begin()
{
    UiBusy &self = instance();
    if (self.m_depth++ == 0 && !std::exchange(self.m_endPending, false))
        self.block();
}

void UiBusy::end()
{
    UiBusy &self = instance();
    if (self.m_depth == 0 || --self.m_depth > 0)
        return;
    self.m_endPending = true;
    QTimer::singleShot(lingerTime, &self, [&self] {
        if (std::exchange(self.m_endPending, false))
            self.unblock();
    });
}

bool UiBusy::isBusy()
{
    return instance().m_depth > 0;
}

void UiBusy::whenInputPasses(QObject *context, const std::function<void()> &then)
{
    UiBusy &self = instance();
    if (!self.m_blocked) {
        QTimer::singleShot(0, context, then);
        return;
    }
    connect(
        &self, &UiBusy::changed, context,
        [then](bool busy) {
            if (!busy)
                then();
        },
        Qt::SingleShotConnection);
}

/// Releases and moves pass, so that a press from before can finish.
bool UiBusy::eventFilter(QObject * /*watched*/, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Enter:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

void UiBusy::block()
{
    m_blocked = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::instance()->installEventFilter(this);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isEnabled() && !qobject_cast<Notification *>(window)) {
            window->setEnabled(false);
            m_disabledWindows.append(window);
        }
    }
    Q_EMIT changed(true);
    // All this must be on the screen before the work starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void UiBusy::unblock()
{
    for (const QPointer<QWidget> &window : std::exchange(m_disabledWindows, {})) {
        if (window)
            window->setEnabled(true);
    }
    QCoreApplication::instance()->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    m_blocked = false;
    Q_EMIT changed(false);
}
