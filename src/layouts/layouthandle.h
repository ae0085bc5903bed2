#pragma once

#include <QString>

/// Names one installed layout: bits 0-15 hold the Windows-style identifier of its language, the bits above them its
/// position among the installed layouts. 0 is none.
using LayoutHandle = quintptr;

/// 0 for the identifier 0.
constexpr LayoutHandle makeLayoutHandle(quint16 languageId, qsizetype position)
{
    return languageId == 0 ? 0 : LayoutHandle(position) << 16 | languageId;
}

constexpr uint layoutPosition(LayoutHandle handle)
{
    return uint(handle >> 16);
}

/// The bits of a language identifier that name the language; the others name the region.
inline constexpr quint16 primaryLanguageMask = 0x3FF;

/// The layout code ("us", "gr", ...) of the handle's language, whatever the region; empty if that is unknown.
QString layoutCodeForHandle(LayoutHandle handle);

/// The identifier that handles of this layout carry; 0 for a code that no handle is made for.
quint16 languageIdForLayoutCode(const QString &layoutCode);

/// The layout code for one of XKB's layout names ("ua" is "uk"); empty if no handle is made for that layout.
QString layoutCodeForXkbLayout(const QString &xkbLayout);
