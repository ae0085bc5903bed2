#pragma once

class QString;
class QWidget;

namespace Theme {

/// From now on every tooltip of the application is one themed label of wrapped, plain text. Harmless to repeat.
void installCustomTooltips();

/// Shows a text as the widget's tooltip without waiting for the pointer.
void showTooltipNow(QWidget *widget, const QString &text);

} // namespace Theme
