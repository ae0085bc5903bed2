#include "fcitx5/bridge/fcitx5layouts.h"

#include "input/keymapbuilder.h"
#include "support/owned.h"

#include <QHash>

#include <xkbcommon/xkbcommon.h>

namespace {

using Context = Owned<xkb_context, xkb_context_unref>;
using Keymap = Owned<xkb_keymap, xkb_keymap_unref>;
using State = Owned<xkb_state, xkb_state_unref>;

/// xkbcommon's own warnings say nothing that a user could act on.
constexpr auto quietLogLevel = XKB_LOG_LEVEL_CRITICAL;

Context quietContext()
{
    Context context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (context)
        xkb_context_set_log_level(context.get(), quietLogLevel);
    return context;
}

/// Options are given as empty, so that the environment's defaults play no part.
Keymap keymapFromNames(xkb_context *context, const QByteArray &layout, const QByteArray &variant)
{
    const xkb_rule_names names = {"evdev", "pc105", layout.constData(), variant.constData(), ""};
    return Keymap(xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

} // namespace

bool parseKeyboardInputMethod(const QString &name, QString *layout, QString *variant)
{
    if (!name.startsWith(keyboardInputMethodPrefix))
        return false;
    const QStringView rest = QStringView(name).mid(keyboardInputMethodPrefix.size());
    const qsizetype hyphen = rest.indexOf(u'-');
    const QStringView layoutPart = hyphen < 0 ? rest : rest.left(hyphen);
    if (layoutPart.isEmpty())
        return false;
    if (layout)
        *layout = layoutPart.toString();
    if (variant)
        *variant = hyphen < 0 ? QString() : rest.mid(hyphen + 1).toString();
    return true;
}

QString layoutCodeForInputMethod(const QString &name)
{
    QString layout;
    if (!parseKeyboardInputMethod(name, &layout, nullptr))
        return {};
    // A layout of a language without a handle still has its code, which the installed codes list.
    const QString code = layoutCodeForXkbLayout(layout);
    return code.isEmpty() ? layout.trimmed().toLower() : code;
}

LayoutHandle layoutHandleForInputMethod(const QString &name, const QStringList &inputMethods)
{
    const quint16 languageId = languageIdForLayoutCode(layoutCodeForInputMethod(name));
    if (languageId == 0)
        return 0;
    const qsizetype position = inputMethods.indexOf(name);
    return makeLayoutHandle(languageId, quint32(position < 0 ? 0 : position));
}

QString inputMethodForLayoutHandle(LayoutHandle handle, const QStringList &inputMethods)
{
    if (handle == 0)
        return {};
    for (const QString &name : inputMethods) {
        if (layoutHandleForInputMethod(name, inputMethods) == handle)
            return name;
    }
    return {};
}

QStringList layoutCodesForInputMethods(const QStringList &inputMethods)
{
    QStringList codes;
    for (const QString &name : inputMethods) {
        const QString code = layoutCodeForInputMethod(name);
        if (!code.isEmpty() && !codes.contains(code))
            codes.append(code);
    }
    return codes;
}

bool keymapForInputMethod(const QString &name, LayoutHandle handle, LayoutKeymap *out)
{
    QString layout;
    QString variant;
    if (!parseKeyboardInputMethod(name, &layout, &variant))
        return false;
    const QString code = layoutCodeForInputMethod(name);
    if (code.isEmpty() || handle == 0)
        return false;

    const Context context = quietContext();
    if (!context)
        return false;
    const Keymap keymap = keymapFromNames(context.get(), layout.toUtf8(), variant.toUtf8());
    if (!keymap)
        return false;
    const State state(xkb_state_new(keymap.get()));
    if (!state)
        return false;
    const xkb_mod_index_t shift = xkb_keymap_mod_get_index(keymap.get(), XKB_MOD_NAME_SHIFT);
    if (shift == XKB_MOD_INVALID)
        return false;

    const auto keysymAt = [&](uint keyCode, int level) {
        const xkb_mod_mask_t depressed = level == 0 ? 0 : xkb_mod_mask_t(1) << shift;
        xkb_state_update_mask(state.get(), depressed, 0, 0, 0, 0, 0);
        return Keysym(xkb_state_key_get_one_sym(state.get(), keyCode));
    };
    const std::optional<LayoutKeymap> built = buildKeymap(handle, code, keysymAt);
    if (!built)
        return false;
    *out = *built;
    return true;
}

int keycodeForKeysym(uint keysym)
{
    static const QHash<uint, int> usKeys = [] {
        QHash<uint, int> keys;
        const Context context = quietContext();
        if (!context)
            return keys;
        const Keymap keymap = keymapFromNames(context.get(), "us", "");
        if (!keymap)
            return keys;
        for (uint keyCode = firstKeyCode; keyCode <= lastKeyCode; ++keyCode) {
            const xkb_keysym_t *keysyms = nullptr;
            if (xkb_keymap_key_get_syms_by_level(keymap.get(), keyCode, 0, 0, &keysyms) > 0
                && !keys.contains(keysyms[0]))
                keys.insert(keysyms[0], int(keyCode));
        }
        return keys;
    }();
    return usKeys.value(keysym, 0);
}
