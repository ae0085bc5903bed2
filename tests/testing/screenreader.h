#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QRect>
#include <QThread>

/// Reads the windows of Qt programs as assistive software does, over the test desktop's session bus.
///
/// It must exist before such a program starts, and only one can at a time. Asking runs the event loop.
class ScreenReader : private QDBusVirtualObject
{
public:
    struct Item
    {
        QString text;
        QRect geometry;      ///< On the screen.
        bool enabled = true; ///< False while it, or its window, takes no input.
    };

    ScreenReader();
    ~ScreenReader() override;

    /// The names of all that the process has on the screen, windows before what is in them, and the texts of what
    /// has no name. Menus are not among it.
    QList<Item> read(qint64 processId);

private:
    QString introspect(const QString & /*path*/) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

    QVariant call(const QString &service, const QString &path, const QString &method,
                  const QVariantList &arguments = {});
    QString serviceOf(qint64 processId);
    void readChildren(const QString &service, const QString &path, QList<Item> &items);

    const QString m_address;
    QDBusConnection m_bus;
    QThread m_answeringThread; ///< Programs block on the answers, and this process may be one of them.
};
