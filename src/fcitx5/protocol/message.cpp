#include "fcitx5/protocol/message.h"

namespace tolvane_bridge {

std::string Message::get(const std::string &key, const std::string &fallback) const
{
    for (const auto &[fieldKey, value] : fields) {
        if (fieldKey == key)
            return value;
    }
    return fallback;
}

Message &Message::set(const std::string &key, const std::string &value)
{
    for (auto &[fieldKey, fieldValue] : fields) {
        if (fieldKey == key) {
            fieldValue = value;
            return *this;
        }
    }
    fields.emplace_back(key, value);
    return *this;
}

} // namespace tolvane_bridge
