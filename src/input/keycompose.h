#pragma once

#include "input/keysyms.h"

struct xkb_compose_state;

/// Combines dead keys and compose sequences as applications do, by the table of the process's locale.
class KeyCompose
{
public:
    /// Without a table it warns, and then every key stands for itself.
    KeyCompose();
    ~KeyCompose();

    /// The text that the key adds: none while a sequence is under way, or when the key breaks one off.
    QString feed(Keysym keysym);
    void reset();

private:
    Q_DISABLE_COPY_MOVE(KeyCompose)

    xkb_compose_state *m_state = nullptr;
};
