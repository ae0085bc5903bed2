#include "fcitx5/bridge/fcitx5platform.h"

#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/bridge/fcitx5layouts.h"
#include "support/desktopsession.h"

using namespace Qt::StringLiterals;

bool isApplicationProgram(const QString &program)
{
    return !program.isEmpty() && program != "?"_L1 && program != "gnome-shell"_L1;
}

Fcitx5Platform::Fcitx5Platform(Fcitx5Bridge *bridge)
    : m_bridge(bridge)
{
}

Fcitx5Platform::~Fcitx5Platform() = default;

QStringList Fcitx5Platform::referenceList() const
{
    return m_bridge ? m_bridge->allInputMethods() : QStringList();
}

bool Fcitx5Platform::isAvailable() const
{
    return m_bridge && m_bridge->isConnected();
}

quintptr Fcitx5Platform::activeWindow() const
{
    return m_bridge ? quintptr(m_bridge->activeContext()) : 0;
}

QString Fcitx5Platform::exeNameForWindow(quintptr window) const
{
    if (!m_bridge || window == 0)
        return {};
    const QString program = m_bridge->programOf(window);
    return isApplicationProgram(program) ? program : QString();
}

bool Fcitx5Platform::windowCenter(quintptr /*window*/, QPoint * /*center*/) const
{
    return false;
}

LayoutHandle Fcitx5Platform::currentLayout() const
{
    if (!m_bridge)
        return 0;
    return layoutHandleForInputMethod(m_bridge->inputMethodOf(m_bridge->currentContext()), referenceList());
}

QStringList Fcitx5Platform::installedLayoutCodes() const
{
    return layoutCodesForInputMethods(referenceList());
}

QList<LayoutHandle> Fcitx5Platform::installedLayouts() const
{
    const QStringList inputMethods = referenceList();
    QList<LayoutHandle> handles;
    handles.reserve(inputMethods.size());
    for (const QString &name : inputMethods)
        handles.append(layoutHandleForInputMethod(name, inputMethods));
    return handles;
}

bool Fcitx5Platform::activateLayout(LayoutHandle handle)
{
    if (!m_bridge)
        return false;
    const QString name = inputMethodForLayoutHandle(handle, referenceList());
    if (name.isEmpty())
        return false;
    return m_bridge->switchInputMethod(m_bridge->currentContext(), name) != 0;
}

bool Fcitx5Platform::isLayoutActive(LayoutHandle handle) const
{
    return m_bridge && handle != 0 && handle == currentLayout();
}

bool Fcitx5Platform::desktopMayRevertLayout() const
{
    return false;
}

bool Fcitx5Platform::knowsForegroundApplication() const
{
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    return Fcitx5Integration::classifyDesktop(desktop) != Fcitx5Integration::Desktop::Gnome;
}

QList<LayoutKeymap> Fcitx5Platform::layoutKeymaps() const
{
    const QStringList inputMethods = referenceList();
    QList<LayoutKeymap> keymaps;
    for (const QString &name : inputMethods) {
        LayoutKeymap keymap;
        if (keymapForInputMethod(name, layoutHandleForInputMethod(name, inputMethods), &keymap))
            keymaps.append(keymap);
    }
    return keymaps;
}
