#include "input/keycompose.h"

#include "support/owned.h"

#include <xkbcommon/xkbcommon-compose.h>

#include <clocale>

KeyCompose::KeyCompose()
{
    const Owned<xkb_context, xkb_context_unref> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context)
        return;

    const char *locale = std::setlocale(LC_CTYPE, nullptr);
    const Owned<xkb_compose_table, xkb_compose_table_unref> table(
        xkb_compose_table_new_from_locale(context.get(), locale ? locale : "C", XKB_COMPOSE_COMPILE_NO_FLAGS));
    // The state keeps the table alive, and the table the context.
    if (table)
        m_state = xkb_compose_state_new(table.get(), XKB_COMPOSE_STATE_NO_FLAGS);
    if (!m_state)
        qWarning("No compose table for this locale; dead keys will not combine.");
}

KeyCompose::~KeyCompose()
{
    xkb_compose_state_unref(m_state);
}

QString KeyCompose::feed(Keysym keysym)
{
    if (!m_state || isModifierKeysym(keysym))
        return keysymText(keysym);

    xkb_compose_state_feed(m_state, keysym);
    const xkb_compose_status status = xkb_compose_state_get_status(m_state);
    if (status == XKB_COMPOSE_NOTHING)
        return keysymText(keysym);
    if (status == XKB_COMPOSE_COMPOSING)
        return {};

    char utf8[32] = {};
    if (status == XKB_COMPOSE_COMPOSED)
        xkb_compose_state_get_utf8(m_state, utf8, sizeof utf8);
    reset();
    return QString::fromUtf8(utf8, qsizetype(qstrnlen(utf8, sizeof utf8)));
}

void KeyCompose::reset()
{
    if (m_state)
        xkb_compose_state_reset(m_state);
}
