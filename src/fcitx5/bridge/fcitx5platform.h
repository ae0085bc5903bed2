#pragma once

#include "input/desktopplatform.h"

#include <QPointer>

class Fcitx5Bridge;

/// The desktop as the input-method addon tells it: a window is an input context, a layout a keyboard input method.
///
/// Answers from the bridge's state at the moment of the call; a bridge that is gone answers like a missing desktop.
class Fcitx5Platform : public DesktopPlatform
{
public:
    explicit Fcitx5Platform(Fcitx5Bridge *bridge);
    ~Fcitx5Platform() override;

    bool isAvailable() const override;
    /// An input context's id.
    quintptr activeWindow() const override;
    QString exeNameForWindow(quintptr window) const override;
    /// Fcitx5 does not say where a field is.
    bool windowCenter(quintptr window, QPoint *center) const override;
    LayoutHandle currentLayout() const override;
    QStringList installedLayoutCodes() const override;
    QList<LayoutHandle> installedLayouts() const override;
    /// True as soon as the addon has been asked; whether it held shows in currentLayout().
    bool activateLayout(LayoutHandle handle) override;
    bool isLayoutActive(LayoutHandle handle) const override;
    bool desktopMayRevertLayout() const override;
    /// GNOME's shell holds the focus for itself, so its contexts say nothing of the application.
    bool knowsForegroundApplication() const override;
    QList<LayoutKeymap> layoutKeymaps() const override;

private:
    QStringList referenceList() const;

    QPointer<Fcitx5Bridge> m_bridge;
};

/// Whether a context's program name is an application's, rather than nothing or the desktop's own shell.
bool isApplicationProgram(const QString &program);
