#pragma once

#include <QPoint>

/// The screen of a compositor that runs in a window of the test desktop. While one exists, the programs that the test
/// reads and clicks are on it, and its points are its own.
class NestedScreen
{
public:
    NestedScreen();
    virtual ~NestedScreen();

    /// The one that exists, if any.
    static const NestedScreen *current();

    /// As XClient::processAt(), on this screen.
    virtual qint64 processAt(QPoint position) const = 0;
    /// A click of the first button, on the test desktop, at a point of this screen.
    virtual void click(QPoint position) const = 0;
    /// Where a point of this screen lies on the test desktop.
    virtual QPoint onDesktop(QPoint position) const = 0;

private:
    Q_DISABLE_COPY_MOVE(NestedScreen)
};
