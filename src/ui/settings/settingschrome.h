#pragma once

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

class Switch;

/// The parts that the pages of the settings window are built from, so that they all look and line up alike.
namespace SettingsChrome {

// Groups

/// Each appends a titled group to the page and gives the group's layout.
QVBoxLayout *addGroup(QVBoxLayout *page, const QString &title, int stretch = 0);
QFormLayout *addFormGroup(QVBoxLayout *page, const QString &title);
void styleForm(QFormLayout *form);

// Texts

QLabel *makeHeading(const QString &text);
/// An explanation in small print. Its last word never stands alone on a line.
QLabel *makeHint(const QString &text);
/// A hint behind the warning glyph. Its layout is a row, to which more can be added.
QWidget *makeWarningRow(const QString &text);
/// Gives the widget the typeface and ink of values.
void markDataValue(QObject *widget);

// Editors

Switch *makeSwitch(const QString &text, bool checked, const QString &toolTip);
QPushButton *makeButton(const QString &text, const QString &toolTip = {});

struct Choice
{
    QString text;
    QString value;
};

/// Shows the choice that has exactly the value \a current, or else the first.
QComboBox *makeCombo(const QList<Choice> &choices, const QString &current, const QString &toolTip);
QString chosenValue(const QComboBox *combo);
/// Among other things, Return opens its list.
void styleCombo(QComboBox *combo);

struct SliderSpec
{
    QString objectName = {};
    QString accessibleName;
    int minimum;
    int maximum;
    int value;
    QString toolTip;
};

QSlider *makeSlider(const SliderSpec &spec);

// Fields: an editor with what stands beside it, or with as much empty space, so that all editors are equally wide

QHBoxLayout *makeComboField(QComboBox *combo);
/// The reading beside the slider is \a pattern, filled with its value.
QHBoxLayout *makeSliderField(QSlider *slider, const QString &pattern, QPushButton *button = nullptr);
void setFieldEnabled(const QLayout *field, bool enabled);

/// Gives the row's label, which also names the editor to screen readers.
QLabel *addFormRow(QFormLayout *form, const QString &text, QHBoxLayout *field);

/// A label and a field that are shown and enabled as one.
struct LabelledRow
{
    QWidget *widget;
    QLabel *label;
};

LabelledRow addLabelledRow(QVBoxLayout *group, const QString &text, QHBoxLayout *field);

/// Buttons at the right edge.
QHBoxLayout *makeButtonRow(const QList<QPushButton *> &buttons);

// Widths

/// Gives all the width that the widest needs as their minimum, and returns it.
int equalizeMinimumWidths(const QList<QWidget *> &widgets);
void equalizeButtonWidths(const QList<QPushButton *> &buttons);

/// Empty if the user cancels.
QString chooseFile(QWidget *parent, const QString &caption, const QString &filter);

/// Whether the event is a press of Return or of the keypad's Enter, with no modifier held.
bool isPlainReturn(const QEvent *event);

} // namespace SettingsChrome
