#pragma once

#include "testing/keyboard.h"
#include "testing/xclient.h"

/// Types on the test server's own keyboard device, which no client can tell from hardware.
///
/// The server has dealt with the keys by the time a function returns; its clients need not have.
class PhysicalKeyboard
{
public:
    PhysicalKeyboard();
    ~PhysicalKeyboard();

    /// Presses the keys that give the text on this layout, whichever one is active.
    void type(const QString &text, const QString &layoutCode = "us");
    /// One key, with the Shift and AltGr that its level needs.
    void type(Stroke stroke);

    /// These take names as keyCodeOf() does, joined by plus signs: "Ctrl+Alt+L", "BackSpace".
    void tap(const QString &keys);
    void press(const QString &keys);
    /// From the last to the first.
    void release(const QString &keys);

private:
    Q_DISABLE_COPY_MOVE(PhysicalKeyboard)

    struct Device;

    void send(const QList<uint> &down, QList<uint> up);

    XClient m_client;
    std::unique_ptr<Device> m_device;
};
