#pragma once

#include "layouts/layouthandle.h"

#include <QObject>
#include <QTimer>

/// Follows the focused window, its application, the active layout and the installed ones, by asking the
/// DesktopPlatform once a second.
class LayoutDetector : public QObject
{
    Q_OBJECT

public:
    /// Reads the layouts and emits nothing.
    explicit LayoutDetector(QObject *parent = nullptr);

    /// Emits the present layout and application, for receivers that have just been connected.
    void announce();
    void refreshForegroundApp();

    /// Never empty: the last known layout, or "us".
    QString currentLayoutCode() const { return m_currentCode; }
    LayoutHandle currentLayoutHandle() const { return m_currentHandle; }

    static QString layoutName(const QString &layoutCode);
    static LayoutHandle queryCurrentLayout();
    static QStringList queryInstalledLayouts();
    static QString exeNameForWindow(quintptr window);

Q_SIGNALS:
    void layoutChanged(const QString &layoutCode, const QString &layoutName);
    void installedLayoutsChanged(const QStringList &layoutCodes);
    /// From one window to another. A time without any focused window does not count.
    void focusChanged();
    void foregroundAppChanged(const QString &exeName, const QString &displayName);

public Q_SLOTS:
    /// Asks the platform now.
    void updateCurrentLayout();
    /// Adopts the layout that a key was typed on, unless its language is unknown.
    void observeLayoutHandle(quintptr layoutHandle);

private:
    void refreshFocus();
    void refreshInstalledLayouts();

    QString m_currentCode;
    LayoutHandle m_currentHandle;
    QStringList m_installedCodes;
    QTimer m_pollTimer;
    quintptr m_activeWindowId = 0;
    QString m_foregroundExe;
};
