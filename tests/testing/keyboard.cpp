#include "testing/keyboard.h"

#include "detection/mismatchdetector.h"
#include "input/keymapbuilder.h"
#include "support/owned.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <map>

namespace {

using enum Stroke::Level;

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
        const QByteArray name = xkbNameOf(code).toLatin1();
        const xkb_rule_names names = {"evdev", "pc105", name.constData(), "", ""};
        const Owned<xkb_context, xkb_context_unref> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
        const Owned<xkb_keymap, xkb_keymap_unref> keymap(
            xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
        const Owned<xkb_compose_table, xkb_compose_table_unref> table(
            xkb_compose_table_new_from_locale(context.get(), "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS));
        if (!keymap || !table)
            qFatal("No keymap or compose table for %s", name.constData());

        m_state.reset(xkb_state_new(keymap.get()));
        m_compose.reset(xkb_compose_state_new(table.get(), XKB_COMPOSE_STATE_NO_FLAGS));
        m_shift = 1 << xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
        m_altGr = 1 << xkb_keymap_mod_get_index(keymap.get(), "Mod5");
        learnToType();
    }

    xkb_keysym_t keysym(Stroke stroke)
    {
        const xkb_mod_mask_t modifiers = (stroke.level & Shift ? m_shift : 0) | (stroke.level & AltGr ? m_altGr : 0);
        xkb_state_update_mask(m_state.get(), modifiers, 0, 0, 0, 0, 0);
        return xkb_state_key_get_one_sym(m_state.get(), stroke.keyCode);
    }

    QList<Stroke> strokesFor(const QString &text) const
    {
        QList<Stroke> strokes;
        for (const QChar unit : text)
            strokes += m_strokes.value(unit);
        return strokes;
    }

    QStringList type(const QList<Stroke> &strokes)
    {
        xkb_compose_state_reset(m_compose.get());
        QStringList texts;
        for (const Stroke stroke : strokes)
            texts.append(feed(keysym(stroke)));
        return texts;
    }

private:
    QString feed(xkb_keysym_t keysym)
    {
        xkb_compose_state_feed(m_compose.get(), keysym);
        if (xkb_compose_state_get_status(m_compose.get()) == XKB_COMPOSE_NOTHING)
            return keysymText(keysym);
        char utf8[32] = {};
        xkb_compose_state_get_utf8(m_compose.get(), utf8, sizeof utf8);
        return QString::fromUtf8(utf8);
    }

    /// Finds for each character the way that a typist would take: without AltGr if possible, then the fewest keys.
    void learnToType()
    {
        const auto tryOut = [this](const QList<Stroke> &strokes) {
            if (const QString text = type(strokes).join(QString()); text.size() == 1 && !m_strokes.contains(text[0]))
                m_strokes.insert(text[0], strokes);
        };
        QList<Stroke> keys;
        QList<Stroke> deadKeys;
        for (const int level : {Plain, Shift, AltGr, AltGrShift}) {
            for (xkb_keycode_t keyCode = firstKeyCode; keyCode <= lastKeyCode; ++keyCode) {
                const xkb_keysym_t symbol = keysym({keyCode, level});
                if (symbol != XKB_KEY_NoSymbol && !isKeypadKeysym(symbol))
                    (isDead(symbol) ? deadKeys : keys).append(Stroke{keyCode, level});
            }
            if (level == Plain || level == AltGr)
                continue;
            for (const Stroke key : std::as_const(keys))
                tryOut({key});
            for (const Stroke dead : std::as_const(deadKeys)) {
                for (const Stroke key : std::as_const(keys))
                    tryOut({dead, key});
            }
            for (const Stroke first : std::as_const(deadKeys)) {
                for (const Stroke second : std::as_const(deadKeys)) {
                    for (const Stroke key : std::as_const(keys))
                        tryOut({first, second, key});
                }
            }
        }
    }

    Owned<xkb_state, xkb_state_unref> m_state;
    Owned<xkb_compose_state, xkb_compose_state_unref> m_compose;
    xkb_mod_mask_t m_shift = 0;
    xkb_mod_mask_t m_altGr = 0;
    QHash<QChar, QList<Stroke>> m_strokes;
};

} // namespace

QStringList allLayoutCodes()
{
    return {"us", "gr", "ru", "uk", "he", "ar", "de", "fr"};
}

QString xkbNameOf(const QString &layoutCode)
{
    return QHash<QString, QString>{{"uk", "ua"}, {"he", "il"}, {"ar", "ara"}}.value(layoutCode, layoutCode);
}

uint keyCodeOf(const QString &name)
{
    const QHash<QString, QString> modifiers = {
        {"Ctrl", "Control_L"}, {"Alt", "Alt_L"}, {"Shift", "Shift_L"}, {"Meta", "Super_L"}, {"AltGr", "Alt_R"}};
    const xkb_keysym_t keysym =
        xkb_keysym_from_name(qPrintable(modifiers.value(name, name)), XKB_KEYSYM_CASE_INSENSITIVE);
    for (uint keyCode = firstKeyCode; keysym != XKB_KEY_NoSymbol && keyCode <= lastKeyCode; ++keyCode) {
        if (Layout::withCode("us").keysym({keyCode, Plain}) == keysym)
            return keyCode;
    }
    qFatal("No key is called %s", qPrintable(name));
}

QList<Stroke> strokesFor(const QString &text, const QString &layoutCode)
{
    return Layout::withCode(layoutCode).strokesFor(text);
}

QList<LayoutKeymap> keymapsOf(const QStringList &layoutCodes)
{
    QList<LayoutKeymap> keymaps;
    for (const QString &code : layoutCodes) {
        const LayoutHandle handle = makeLayoutHandle(languageIdForLayoutCode(code), keymaps.size());
        Layout &layout = Layout::withCode(code);
        keymaps.append(buildKeymap(handle, code, [&](uint key, int level) {
                           return layout.keysym({key, level});
                       }).value());
    }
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
    return Layout::withCode(activeLayout).type(strokesFor(text, meantLayout));
}
