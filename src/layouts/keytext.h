#pragma once

#include <QChar>

// The key texts that stand for editing keys, when a text consists of nothing else.

inline constexpr QChar backspaceKey = u'\u0008';
/// Delete, or Ctrl+Backspace: what is left of the word being typed can no longer be told.
inline constexpr QChar deleteKey = u'\u007F';
