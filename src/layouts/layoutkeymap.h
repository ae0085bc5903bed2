#pragma once

#include "layouts/layouthandle.h"

#include <QHash>

/// A key together with a shift level, the same on every layout.
using KeyStroke = quint16;

constexpr KeyStroke packKeyStroke(uint keyCode, int level)
{
    return KeyStroke(uint(level) << 8 | (keyCode & 0xFF));
}

/// Which key stroke types which character on one installed layout.
struct LayoutKeymap
{
    LayoutHandle handle = 0;
    QString layoutCode;
    QHash<QChar, KeyStroke> charToKey;
    QHash<KeyStroke, QChar> keyToChar;
};
