#include "fcitx5/protocol/hotkey.h"

#include "fcitx5/protocol/codec.h"

namespace tolvane_bridge {

namespace {

bool parseItem(const std::string &item, Hotkey *out)
{
    const std::size_t first = item.find(':');
    if (first == std::string::npos)
        return false;
    const std::size_t second = item.find(':', first + 1);
    if (second == std::string::npos)
        return false;
    std::uint32_t id = 0;
    std::uint32_t keycode = 0;
    std::uint32_t modifiers = 0;
    if (!parseNumber(item.substr(0, first), &id) || !parseNumber(item.substr(first + 1, second - first - 1), &keycode)
        || !parseNumber(item.substr(second + 1), &modifiers))
        return false;
    if (keycode == 0 || (modifiers & ~kHotkeyModifiers) != 0)
        return false;
    *out = {static_cast<int>(id), keycode, modifiers};
    return true;
}

} // namespace

std::string formatHotkeys(const std::vector<Hotkey> &table)
{
    std::vector<std::string> items;
    items.reserve(table.size());
    for (const Hotkey &hotkey : table) {
        items.push_back(std::to_string(hotkey.id) + ':' + std::to_string(hotkey.keycode) + ':'
                        + std::to_string(hotkey.modifiers));
    }
    return joinList(items);
}

bool parseHotkeys(const std::string &list, std::vector<Hotkey> *table)
{
    std::vector<Hotkey> parsed;
    for (const std::string &item : splitList(list)) {
        Hotkey hotkey;
        if (!parseItem(item, &hotkey))
            return false;
        parsed.push_back(hotkey);
    }
    *table = std::move(parsed);
    return true;
}

int matchHotkey(const std::vector<Hotkey> &table, std::uint32_t keycode, std::uint32_t states)
{
    const std::uint32_t modifiers = states & kHotkeyModifiers;
    for (const Hotkey &hotkey : table) {
        if (hotkey.keycode == keycode && hotkey.modifiers == modifiers)
            return hotkey.id;
    }
    return -1;
}

} // namespace tolvane_bridge
