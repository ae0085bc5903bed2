#pragma once

#include "testing/childprocess.h"

#include <optional>

/// A text field of another program, native on Wayland: an entry of GTK 4 or a line edit of Qt 6, alone in its window.
/// It opens in the Wayland session that the environment names, has the keyboard as any new window does, and reaches
/// Fcitx5 as a user's program of its toolkit would.
class WaylandField
{
public:
    enum class Toolkit { Gtk, Qt };

    explicit WaylandField(Toolkit toolkit = Toolkit::Gtk);

    /// Waits until the field holds \a text: what an input method gives it comes apart from the keys, and later.
    [[nodiscard]] bool holds(const QString &text);
    /// Presses Return, which closes the field, and gives what it held then.
    QString finish();

private:
    Q_DISABLE_COPY_MOVE(WaylandField)

    std::optional<ChildProcess> m_process;
};
