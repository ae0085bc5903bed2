#include "input/layoutdetector.h"

#include "input/desktopplatform.h"
#include "layouts/languages.h"

#include <QDebug>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr auto pollInterval = 1s;

} // namespace

LayoutDetector::LayoutDetector(QObject *parent)
    : QObject(parent)
    , m_currentHandle(queryCurrentLayout())
    , m_installedCodes(queryInstalledLayouts())
    , m_pollTimer(this)
{
    m_currentCode = layoutCodeForHandle(m_currentHandle);
    if (m_currentCode.isEmpty())
        m_currentCode = u"us"_s;

    connect(&m_pollTimer, &QTimer::timeout, this, &LayoutDetector::updateCurrentLayout);
    m_pollTimer.start(pollInterval);
}

void LayoutDetector::announce()
{
    Q_EMIT layoutChanged(currentLayoutCode(), layoutName(m_currentCode));
    m_activeWindowId = DesktopPlatform::instance().activeWindow();
    refreshForegroundApp();
}

void LayoutDetector::refreshForegroundApp()
{
    const QString exe = exeNameForWindow(m_activeWindowId);
    if (std::exchange(m_foregroundExe, exe) != exe)
        Q_EMIT foregroundAppChanged(exe, exe);
}

QString LayoutDetector::layoutName(const QString &layoutCode)
{
    return Languages::displayName(layoutCode);
}

LayoutHandle LayoutDetector::queryCurrentLayout()
{
    return DesktopPlatform::instance().currentLayout();
}

QStringList LayoutDetector::queryInstalledLayouts()
{
    return DesktopPlatform::instance().installedLayoutCodes();
}

QString LayoutDetector::exeNameForWindow(quintptr window)
{
    return DesktopPlatform::instance().exeNameForWindow(window);
}

void LayoutDetector::updateCurrentLayout()
{
    refreshFocus();
    refreshForegroundApp();
    observeLayoutHandle(queryCurrentLayout());
    refreshInstalledLayouts();
}

void LayoutDetector::observeLayoutHandle(quintptr layoutHandle)
{
    // This is the way of nearly every key.
    if (layoutHandle == m_currentHandle)
        return;

    const QString code = layoutCodeForHandle(layoutHandle);
    if (code.isEmpty())
        return;
    m_currentHandle = layoutHandle;
    const QString previous = std::exchange(m_currentCode, code);
    if (code == previous)
        return;
    Q_EMIT layoutChanged(code, layoutName(code));
    qDebug() << "Layout changed from" << previous << "to" << code;
}

void LayoutDetector::refreshFocus()
{
    const quintptr window = DesktopPlatform::instance().activeWindow();
    if (window == 0 || window == m_activeWindowId)
        return;
    if (std::exchange(m_activeWindowId, window) != 0)
        Q_EMIT focusChanged();
}

void LayoutDetector::refreshInstalledLayouts()
{
    const QStringList codes = queryInstalledLayouts();
    if (std::exchange(m_installedCodes, codes) == codes)
        return;
    Q_EMIT installedLayoutsChanged(codes);
    qDebug() << "Installed layouts changed:" << codes;
}
