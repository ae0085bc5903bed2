#pragma once

#include <QString>

/// Names one installed layout: bits 0-15 hold the Windows-style identifier of its language, the bits above them its
/// position among the installed layouts. 0 is none.
using LayoutHandle = quintptr;

/// The layout code ("us", "gr", ...) of the handle's language, whatever the region; empty if that is unknown.
QString layoutCodeForHandle(LayoutHandle handle);

/// The identifier that handles of this layout carry; 0 for a code that no handle is made for.
quint16 languageIdForLayoutCode(const QString &layoutCode);
