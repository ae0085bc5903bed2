#include "testing/physicalkeyboard.h"

#include "support/owned.h"
#include "testing/keyboard.h"

#include <span>

#include <X11/extensions/XInput.h>
#include <X11/extensions/XTest.h>

namespace {

QList<uint> keyCodesOf(const QString &keys)
{
    QList<uint> keyCodes;
    for (const QString &name : keys.split('+'))
        keyCodes.append(keyCodeOf(name));
    return keyCodes;
}

} // namespace

struct PhysicalKeyboard::Device
{
    XDevice *handle;
};

PhysicalKeyboard::PhysicalKeyboard()
{
    int count = 0;
    const Owned<XDeviceInfo, XFreeDeviceList> devices(XListInputDevices(m_client.display(), &count));
    for (const XDeviceInfo &device : std::span(devices.get(), count)) {
        if (qstrcmp(device.name, "Xvfb keyboard") == 0)
            m_device = std::make_unique<Device>(Device{XOpenDevice(m_client.display(), device.id)});
    }
    if (!m_device || !m_device->handle)
        qFatal("The test server has no keyboard");
}

PhysicalKeyboard::~PhysicalKeyboard()
{
    XCloseDevice(m_client.display(), m_device->handle);
}

void PhysicalKeyboard::type(const QString &text, const QString &layoutCode)
{
    for (const Stroke stroke : strokesFor(text, layoutCode))
        type(stroke);
}

void PhysicalKeyboard::type(Stroke stroke)
{
    static const uint shift = keyCodeOf("Shift");
    static const uint altGr = keyCodeOf("AltGr");
    QList<uint> keyCodes;
    if (stroke.level & Stroke::AltGr)
        keyCodes.append(altGr);
    if (stroke.level & Stroke::Shift)
        keyCodes.append(shift);
    keyCodes.append(stroke.keyCode);
    send(keyCodes, keyCodes);
    XSync(m_client.display(), True);
}

void PhysicalKeyboard::tap(const QString &keys)
{
    send(keyCodesOf(keys), keyCodesOf(keys));
    XSync(m_client.display(), True);
}

void PhysicalKeyboard::press(const QString &keys)
{
    send(keyCodesOf(keys), {});
    XSync(m_client.display(), True);
}

void PhysicalKeyboard::release(const QString &keys)
{
    send({}, keyCodesOf(keys));
    XSync(m_client.display(), True);
}

void PhysicalKeyboard::send(const QList<uint> &down, QList<uint> up)
{
    std::ranges::reverse(up);
    for (const uint keyCode : down)
        XTestFakeDeviceKeyEvent(m_client.display(), m_device->handle, keyCode, True, nullptr, 0, CurrentTime);
    for (const uint keyCode : up)
        XTestFakeDeviceKeyEvent(m_client.display(), m_device->handle, keyCode, False, nullptr, 0, CurrentTime);
}
