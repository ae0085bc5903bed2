#pragma once

class QHBoxLayout;
class QWidget;

/// Of the buttons at the foot of a window.
inline constexpr int dialogButtonWidth = 120;

/// Whether this desktop puts "Save" before "Cancel".
bool affirmativeButtonFirst();

/// Adds the two in the desktop's order, which is their tab order too. They must be in their window already, or the
/// row must.
void addButtonPair(QHBoxLayout *row, QWidget *dismiss, QWidget *affirmative);
