#include "input/keymapbuilder.h"

std::optional<LayoutKeymap> buildKeymap(LayoutHandle handle, const QString &layoutCode, const KeysymSource &keysymAt)
{
    if (handle == 0 || layoutCode.isEmpty())
        return std::nullopt;

    LayoutKeymap keymap = {handle, layoutCode, {}, {}};
    for (uint keyCode = firstKeyCode; keyCode <= lastKeyCode; ++keyCode) {
        for (const int level : {0, 1}) {
            const Keysym keysym = keysymAt(keyCode, level);
            const QString text = keysymText(keysym);
            if (isKeypadKeysym(keysym) || text.size() != 1 || !text.front().isPrint())
                continue;
            keymap.charToKey.insert(text.front(), packKeyStroke(keyCode, level));
            keymap.keyToChar.insert(packKeyStroke(keyCode, level), text.front());
        }
    }
    if (keymap.charToKey.isEmpty())
        return std::nullopt;
    return keymap;
}
