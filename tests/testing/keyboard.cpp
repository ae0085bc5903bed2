#include "testing/keyboard.h"

#include "detection/mismatchdetector.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <map>
#include <memory>

namespace {

template<typename T>
using Owned = std::unique_ptr<T, void (*)(T *)>;

enum Level { Plain, Shift, AltGr, AltGrShift };

constexpr xkb_keycode_t firstKeyCode = 8;
constexpr xkb_keycode_t lastKeyCode = 255;

struct Press
{
    xkb_keycode_t keyCode;
    int level;
};

QString textOf(xkb_keysym_t keysym)
{
    char utf8[8] = {};
    xkb_keysym_to_utf8(keysym, utf8, sizeof utf8);
    return QString::fromUtf8(utf8);
}

bool isOnKeypad(xkb_keysym_t keysym)
{
    return keysym >= XKB_KEY_KP_Space && keysym <= XKB_KEY_KP_Equal;
}

bool isDead(xkb_keysym_t keysym)
{
    return keysym >= XKB_KEY_dead_grave && keysym <= XKB_KEY_dead_greek;
}

class Layout
{
public:
    static Layout &withCode(const QString &code)
    {
        static std::map<QString, Layout> layouts;
        return layouts.try_emplace(code, code).first->second;
    }

    explicit Layout(const QString &code)
    {
        const QHash<QString, QByteArray> xkbNames = {{"uk", "ua"}, {"he", "il"}, {"ar", "ara"}};
        const QByteArray name = xkbNames.value(code, code.toLatin1());
        const xkb_rule_names names = {"evdev", "pc105", name.constData(), "", ""};
        const Owned<xkb_context> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref);
        const Owned<xkb_keymap> keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS),
                                       xkb_keymap_unref);
        const Owned<xkb_compose_table> table(
            xkb_compose_table_new_from_locale(context.get(), "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS),
            xkb_compose_table_unref);
        if (!keymap || !table)
            qFatal("No keymap or compose table for %s", name.constData());

        m_state.reset(xkb_state_new(keymap.get()));
        m_compose.reset(xkb_compose_state_new(table.get(), XKB_COMPOSE_STATE_NO_FLAGS));
        m_shift = 1 << xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
        m_altGr = 1 << xkb_keymap_mod_get_index(keymap.get(), "Mod5");
        learnToType();
    }

    xkb_keysym_t keysym(Press press)
    {
        const xkb_mod_mask_t modifiers = (press.level & Shift ? m_shift : 0) | (press.level & AltGr ? m_altGr : 0);
        xkb_state_update_mask(m_state.get(), modifiers, 0, 0, 0, 0, 0);
        return xkb_state_key_get_one_sym(m_state.get(), press.keyCode);
    }

    QList<Press> pressesFor(const QString &text) const
    {
        QList<Press> presses;
        for (const QChar unit : text)
            presses += m_presses.value(unit);
        return presses;
    }

    QStringList type(const QList<Press> &presses)
    {
        xkb_compose_state_reset(m_compose.get());
        QStringList texts;
        for (const Press press : presses)
            texts.append(feed(keysym(press)));
        return texts;
    }

private:
    QString feed(xkb_keysym_t keysym)
    {
        xkb_compose_state_feed(m_compose.get(), keysym);
        if (xkb_compose_state_get_status(m_compose.get()) == XKB_COMPOSE_NOTHING)
            return textOf(keysym);
        char utf8[32] = {};
        xkb_compose_state_get_utf8(m_compose.get(), utf8, sizeof utf8);
        return QString::fromUtf8(utf8);
    }

    /// Finds for each character the way that a typist would take: without AltGr if possible, then the fewest keys.
    void learnToType()
    {
        const auto tryOut = [this](const QList<Press> &presses) {
            if (const QString text = type(presses).join(QString()); text.size() == 1 && !m_presses.contains(text[0]))
                m_presses.insert(text[0], presses);
        };
        QList<Press> keys;
        QList<Press> deadKeys;
        for (const int level : {Plain, Shift, AltGr, AltGrShift}) {
            for (xkb_keycode_t keyCode = firstKeyCode; keyCode <= lastKeyCode; ++keyCode) {
                const xkb_keysym_t symbol = keysym({keyCode, level});
                if (symbol != XKB_KEY_NoSymbol && !isOnKeypad(symbol))
                    (isDead(symbol) ? deadKeys : keys).append(Press{keyCode, level});
            }
            if (level == Plain || level == AltGr)
                continue;
            for (const Press key : std::as_const(keys))
                tryOut({key});
            for (const Press dead : std::as_const(deadKeys)) {
                for (const Press key : std::as_const(keys))
                    tryOut({dead, key});
            }
            for (const Press first : std::as_const(deadKeys)) {
                for (const Press second : std::as_const(deadKeys)) {
                    for (const Press key : std::as_const(keys))
                        tryOut({first, second, key});
                }
            }
        }
    }

    Owned<xkb_state> m_state{nullptr, xkb_state_unref};
    Owned<xkb_compose_state> m_compose{nullptr, xkb_compose_state_unref};
    xkb_mod_mask_t m_shift = 0;
    xkb_mod_mask_t m_altGr = 0;
    QHash<QChar, QList<Press>> m_presses;
};

LayoutKeymap keymapOf(const QString &code, LayoutHandle position)
{
    Layout &layout = Layout::withCode(code);
    LayoutKeymap keymap = {position << 16 | languageIdForLayoutCode(code), code, {}, {}};
    for (xkb_keycode_t keyCode = firstKeyCode; keyCode <= lastKeyCode; ++keyCode) {
        for (const int level : {Plain, Shift}) {
            const xkb_keysym_t keysym = layout.keysym({keyCode, level});
            const QString text = textOf(keysym);
            if (isOnKeypad(keysym) || text.size() != 1 || !text[0].isPrint())
                continue;
            keymap.charToKey.insert(text[0], packKeyStroke(keyCode, level));
            keymap.keyToChar.insert(packKeyStroke(keyCode, level), text[0]);
        }
    }
    return keymap;
}

} // namespace

QStringList allLayoutCodes()
{
    return {"us", "gr", "ru", "uk", "he", "ar", "de", "fr"};
}

QList<LayoutKeymap> keymapsOf(const QStringList &layoutCodes)
{
    QList<LayoutKeymap> keymaps;
    for (const QString &code : layoutCodes)
        keymaps.append(keymapOf(code, keymaps.size()));
    return keymaps;
}

void installLayouts(MismatchDetector &detector, const QStringList &layoutCodes)
{
    detector.model().runtimeMaps().setKeymapSource([layoutCodes] { return keymapsOf(layoutCodes); });
    detector.model().refreshRuntimeMaps();
    detector.setInstalledLayouts(layoutCodes);
    detector.setActiveLayout(layoutCodes.first());
}

QStringList keyTexts(const QString &text, const QString &meantLayout, const QString &activeLayout)
{
    return Layout::withCode(activeLayout).type(Layout::withCode(meantLayout).pressesFor(text));
}
