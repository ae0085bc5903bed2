#include "addon/bridgelogic.h"

#include "fcitx5/protocol/inputmethodnames.h"

#include <algorithm>

namespace tolvane_bridge {

namespace {

constexpr std::uint32_t controlState = 1 << 2;
constexpr std::uint32_t backSpaceKeysym = 0xFF08;
constexpr char deleteCharacter[] = "\x7F";

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t codePointCount(const std::string &text)
{
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return !isContinuationByte(c); }));
}

/// The byte offset of the code point numbered `index`; text.size() for the end, npos beyond it.
std::size_t byteOffsetOf(const std::string &text, std::size_t index)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isContinuationByte(text[i]))
            continue;
        if (seen == index)
            return i;
        ++seen;
    }
    return seen == index ? text.size() : std::string::npos;
}

bool contains(const std::vector<std::string> &list, const std::string &item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

std::string keyText(std::uint32_t keysym, std::uint32_t states, const std::string &utf8)
{
    if ((states & controlState) != 0)
        return keysym == backSpaceKeysym ? deleteCharacter : std::string();
    return utf8;
}

bool KeyAssembler::begin(std::uint64_t context, bool isPhysical, const std::string &inputMethod, Key *pending)
{
    const bool hadKey = active;
    if (hadKey)
        *pending = finished();
    active = true;
    ctx = context;
    physical = isPhysical;
    im = inputMethod;
    text.clear();
    passedText.clear();
    passedKeysym = 0;
    passedStates = 0;
    return hadKey;
}

bool KeyAssembler::absorb(std::uint64_t context, const std::string &commit)
{
    if (!active || context != ctx)
        return false;
    text += commit;
    return true;
}

bool KeyAssembler::passedOn(std::uint64_t context, const std::string &keyText, std::uint32_t keysym,
                            std::uint32_t states)
{
    if (!active || context != ctx)
        return false;
    passedText = keyText;
    passedKeysym = keysym;
    passedStates = states;
    return true;
}

KeyAssembler::Key KeyAssembler::finished() const
{
    Key key{ctx, text.empty() ? passedText : text, physical, im};
    if (key.text.empty()) {
        key.keysym = passedKeysym;
        key.states = passedStates;
    }
    return key;
}

bool KeyAssembler::flush(Key *out)
{
    if (!active)
        return false;
    *out = finished();
    active = false;
    return true;
}

std::string groupFor(const std::vector<Group> &groups, const std::string &currentGroup, const std::string &im)
{
    for (const Group &group : groups) {
        if (group.name == currentGroup && contains(group.inputMethods, im))
            return currentGroup;
    }
    for (const Group &group : groups) {
        if (contains(group.inputMethods, im))
            return group.name;
    }
    return {};
}

std::string groupLayout(const std::string &layout, const std::vector<std::string> &items)
{
    const std::string prefix{kKeyboardInputMethodPrefix};
    std::string first;
    bool keyboardsOnly = true;
    for (const std::string &item : items) {
        if (item.compare(0, prefix.size(), prefix) != 0) {
            keyboardsOnly = false;
            continue;
        }
        if (item.size() == prefix.size())
            continue;
        const std::string itemLayout = item.substr(prefix.size());
        // The keyboard stays as it is while the user keeps its layout.
        if (itemLayout == layout)
            return layout;
        if (first.empty())
            first = itemLayout;
    }
    // An input method of another kind types on the group's layout, which stays. A group of keyboards alone takes its
    // first: under KWin, Fcitx5 gives the desktop this layout alone, and one the user never had would take theirs away.
    if (first.empty() || (!layout.empty() && !keyboardsOnly))
        return layout;
    return first;
}

std::vector<std::string> groupsMergedInto(const std::vector<Group> &groups, const std::string &newGroup,
                                          const std::vector<std::string> &items)
{
    std::vector<std::string> names;
    for (const Group &group : groups) {
        if (group.name == newGroup || group.inputMethods.empty())
            continue;
        if (std::all_of(group.inputMethods.begin(), group.inputMethods.end(),
                        [&](const std::string &im) { return contains(items, im); }))
            names.push_back(group.name);
    }
    return names;
}

std::vector<std::string> allInputMethods(const std::vector<Group> &groups)
{
    std::vector<const Group *> byName;
    byName.reserve(groups.size());
    for (const Group &group : groups)
        byName.push_back(&group);
    std::stable_sort(byName.begin(), byName.end(), [](const Group *a, const Group *b) { return a->name < b->name; });
    std::vector<std::string> all;
    for (const Group *group : byName) {
        for (const std::string &im : group->inputMethods) {
            if (!contains(all, im))
                all.push_back(im);
        }
    }
    return all;
}

bool primaryAsSelection(const std::string &text, std::uint32_t cursor, const std::string &primary,
                        std::uint32_t *anchorOut, std::uint32_t *cursorOut)
{
    if (primary.empty())
        return false;
    const std::size_t cursorByte = byteOffsetOf(text, cursor);
    if (cursorByte == std::string::npos)
        return false;
    const auto length = static_cast<std::uint32_t>(codePointCount(primary));
    if (cursor >= length) {
        const std::size_t startByte = byteOffsetOf(text, cursor - length);
        if (text.compare(startByte, cursorByte - startByte, primary) == 0) {
            *anchorOut = cursor - length;
            *cursorOut = cursor;
            return true;
        }
    }
    if (text.compare(cursorByte, primary.size(), primary) == 0) {
        *anchorOut = cursor;
        *cursorOut = cursor + length;
        return true;
    }
    return false;
}

std::string primaryMissDetail(const std::string &text, std::uint32_t cursor, const std::string &primary)
{
    const bool inField = !primary.empty() && text.find(primary) != std::string::npos;
    return "primary " + std::to_string(codePointCount(primary)) + " chars, in the field: " + (inField ? "yes" : "no")
           + "; field " + std::to_string(codePointCount(text)) + " chars, cursor " + std::to_string(cursor);
}

} // namespace tolvane_bridge
