#include "ui/kit/theme.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

struct Token
{
    QLatin1StringView name;
    QRgb dark;
    QRgb light;
};

// clang-format off
constexpr Token tokens[] = {
    {"background"_L1,             0x181818, 0xffffff},
    {"background_alt"_L1,         0x232323, 0xf8f8f8},
    {"background_elev"_L1,        0x1e1e1e, 0xffffff},
    {"surface"_L1,                0x2a2a2a, 0xf0f0f0},
    {"text"_L1,                   0xe3e3e3, 0x1c1c1c},
    {"text_data"_L1,              0xf3efd5, 0x2a260c},
    {"text_secondary"_L1,         0x9a9a9a, 0x666666},
    {"border"_L1,                 0x3a3b40, 0xd4d4d4},
    {"accent"_L1,                 0x748cab, 0x748cab},
    {"accent_text"_L1,            0x0d1321, 0x0d1321},
    {"hover"_L1,                  0x748cab, 0x748cab},
    {"selected"_L1,               0x566f8f, 0x566f8f},
    {"link"_L1,                   0x748cab, 0x4c6b94},
    {"pressed"_L1,                0x98aac1, 0x98aac1},
    {"success"_L1,                0x58e48b, 0x168840},
    {"warning"_L1,                0xe4aa58, 0xa26a1a},
    {"error"_L1,                  0xe45870, 0xdd314e},
    {"info"_L1,                   0xf3efd5, 0x837625},
    {"disabled_bg"_L1,            0x1a1a1a, 0xececec},
    {"disabled_text"_L1,          0x636363, 0xa4a4a4},
    {"selected_hover"_L1,         0x98aac1, 0x98aac1},
    {"hint_text"_L1,              0x9a9a9a, 0x666666},
    {"scrollbar_handle"_L1,       0x4a4a4a, 0xa8adb3},
    {"scrollbar_handle_hover"_L1, 0x5a5a5a, 0x8a8f95},
    {"tooltip_bg"_L1,             0x3e5c76, 0xdfe9f6},
    {"tooltip_text"_L1,           0xe3e3e3, 0x1c1c1c},
    {"tooltip_border"_L1,         0x748cab, 0x4c6b94},
    {"hover_text"_L1,             0xffffff, 0xffffff},
    {"selected_text"_L1,          0xffffff, 0xffffff},
    {"selected_hover_text"_L1,    0x0d1321, 0x0d1321},
    {"outline"_L1,                0x748cab, 0x748cab},
    {"input_focus_bg"_L1,         0x212121, 0xffffff},
    {"input_bg"_L1,               0x212121, 0xffffff},
    {"hotkey_focus_bg"_L1,        0x4a4b50, 0xe8e8e8},
    {"text_tertiary"_L1,          0x666666, 0x767676},
    {"border_light"_L1,           0x4a4b50, 0xe8e8e8},
    {"warning_rail"_L1,           0xff7e19, 0xff7e19},
    {"error_rail"_L1,             0xff2400, 0xff2400},
    {"success_rail"_L1,           0x4ade80, 0x2e7d32},
    {"info_rail"_L1,              0x60a5fa, 0x1976d2},
};
// clang-format on

} // namespace

QColor Theme::color(Palette palette, const QString &token)
{
    for (const auto &[name, dark, light] : tokens) {
        if (token == name)
            return QColor::fromRgb(palette == Palette::Light ? light : dark);
    }
    return Qt::magenta;
}

QColor Theme::color(const QString &token)
{
    return color(currentPalette(), token);
}

QColor Theme::blend(const QColor &from, const QColor &to, double t)
{
    const auto mix = [share = float(std::clamp(t, 0.0, 1.0))](float a, float b) { return std::lerp(a, b, share); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}
