#pragma once

#include "testing/childprocess.h"

#include <functional>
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
    /// Types letters until the field shows one, then a full stop, and gives what it holds once that has come. A new
    /// window has the keyboard only once the compositor has given it, and the keys before that go elsewhere.
    QString typeUntilItHasTheKeyboard();
    /// Types on at full speed, a word at a time, each once the field holds the one before, until \a until holds after a
    /// word, and for ten words more; adds what it typed to \a typed. False once the field does not hold it all.
    [[nodiscard]] bool typeOn(QString &typed, const std::function<bool()> &until);
    /// Presses Return, which closes the field, and gives what it held then.
    QString finish();

private:
    Q_DISABLE_COPY_MOVE(WaylandField)

    std::optional<ChildProcess> m_process;
};
