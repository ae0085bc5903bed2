#include "clipboard/clipboardactions.h"

#include "input/desktopplatform.h"
#include "input/x11/x11desktop.h"
#include "input/x11/x11synthetickeys.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ClipboardActions {
namespace {

class ClipboardCounter : public QObject
{
public:
    ClipboardCounter()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ++m_count; });
    }

    quint64 count() const { return m_count; }

private:
    quint64 m_count = 0;
};

} // namespace

bool sendCopy()
{
    return X11SyntheticKeys::sendCtrlChord('c');
}

bool sendPaste()
{
    return X11SyntheticKeys::sendCtrlChord('v');
}

quint64 changeCount()
{
    static ClipboardCounter counter;
    return counter.count();
}

void catchUp()
{
    changeCount(); // so that the counter is there to hear the notices
    X11Desktop::syncQtConnection();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                                    | QEventLoop::X11ExcludeTimers);
}

quintptr activeWindow()
{
    return DesktopPlatform::instance().activeWindow();
}

quintptr clipboardOwner()
{
    return X11Desktop::clipboardOwner();
}

} // namespace ClipboardActions
