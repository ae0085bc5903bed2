#include "ui/settings/settingschrome.h"

#include "ui/kit/boxlayout.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/labels.h"
#include "ui/kit/switch.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace SettingsChrome {
namespace {

constexpr int groupSpacing = 10;
constexpr int rowSpacing = 12;
constexpr int comboHeight = 22;
constexpr int comboVisibleItems = 10;
constexpr int fieldButtonWidth = 112;
constexpr int warningGlyphSize = 16;

class EnterOpensList : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isPlainReturn(event))
            return false;
        auto *combo = qobject_cast<QComboBox *>(watched);
        if (!combo || combo->isEditable())
            return false;
        combo->showPopup();
        return true;
    }
};

QGroupBox *addGroupBox(QVBoxLayout *page, const QString &title, int stretch)
{
    auto *group = new QGroupBox(title);
    page->addWidget(group, stretch);
    return group;
}

QString withLastWordsBound(const QString &text)
{
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (const qsizetype space = line.lastIndexOf(u' '); space > 0)
            line[space] = QChar::Nbsp;
    }
    return lines.join(u'\n');
}

int valueLabelWidth()
{
    constexpr int padding = 8;
    return QFontMetrics(Theme::dataFont()).horizontalAdvance(u"100%"_s) + padding;
}

void makeValueLabel(QLabel *label)
{
    markDataValue(label);
    label->setFixedWidth(valueLabelWidth());
}

/// Widgets, because a layout puts no spacing around its own spacer items.
void addRowSpacers(QHBoxLayout *row, bool hasValueLabel, bool hasButton)
{
    const auto addSpacer = [row](int width) {
        auto *spacer = new QWidget;
        spacer->setFixedWidth(width);
        spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(spacer);
    };
    if (!hasValueLabel)
        addSpacer(valueLabelWidth());
    if (!hasButton)
        addSpacer(fieldButtonWidth);
}

QLabel *makeFieldLabel(const QString &text, const QHBoxLayout *field)
{
    QLabel *label = makePlainLabel({}, text);
    label->setBuddy(field->itemAt(0)->widget());
    return label;
}

} // namespace

QVBoxLayout *addGroup(QVBoxLayout *page, const QString &title, int stretch)
{
    auto *column = new QVBoxLayout(addGroupBox(page, title, stretch));
    column->setSpacing(groupSpacing);
    return column;
}

QFormLayout *addFormGroup(QVBoxLayout *page, const QString &title)
{
    auto *form = new QFormLayout(addGroupBox(page, title, 0));
    styleForm(form);
    return form;
}

void styleForm(QFormLayout *form)
{
    form->setContentsMargins(8, 10, 8, 8);
    form->setSpacing(rowSpacing);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
}

QLabel *makeHeading(const QString &text)
{
    return makePlainLabel("settingsHeading"_L1, text);
}

QLabel *makeHint(const QString &text)
{
    return makeWrappedLabel("settingsHint"_L1, withLastWordsBound(text));
}

QWidget *makeWarningRow(const QString &text)
{
    auto *widget = new QWidget;
    auto *glyph = new QLabel;
    glyph->setPixmap(Theme::glyphInColor(u"warning"_s, Theme::color(u"warning_rail"_s))
                         .pixmap(QSize(warningGlyphSize, warningGlyphSize), widget->devicePixelRatio()));
    glyph->setAlignment(Qt::AlignTop);
    glyph->setFixedWidth(warningGlyphSize + 2);

    QLabel *hint = makeHint(text);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *row = makeLayout<QHBoxLayout>(widget, {}, 6);
    row->addWidget(glyph);
    row->addWidget(hint, 1);
    return widget;
}

void markDataValue(QObject *widget)
{
    widget->setProperty("dataValue", true);
}

Switch *makeSwitch(const QString &text, bool checked, const QString &toolTip)
{
    auto *option = new Switch(text);
    option->setChecked(checked);
    option->setToolTip(toolTip);
    return option;
}

QPushButton *makeButton(const QString &text, const QString &toolTip)
{
    auto *button = new QPushButton(text);
    button->setAutoDefault(false);
    button->setToolTip(toolTip);
    return button;
}

QComboBox *makeCombo(const QList<Choice> &choices, const QString &current, const QString &toolTip)
{
    auto *combo = new QComboBox;
    styleCombo(combo);
    combo->setToolTip(toolTip);
    for (const auto &[text, value] : choices)
        combo->addItem(text, value);
    combo->setCurrentIndex(std::max(combo->findData(current), 0));
    return combo;
}

QString chosenValue(const QComboBox *combo)
{
    return combo->currentData().toString();
}

void styleCombo(QComboBox *combo)
{
    combo->setFixedHeight(comboHeight);
    combo->installEventFilter(new EnterOpensList(combo));
    combo->setMaxVisibleItems(comboVisibleItems);
    // The combo box's own delegate ignores the stylesheet.
    combo->setItemDelegate(new QStyledItemDelegate(combo));

    QAbstractItemView *view = combo->view();
    view->setAlternatingRowColors(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    QWidget *popup = view->window();
    if (auto *frame = qobject_cast<QFrame *>(popup)) {
        frame->setFrameShape(QFrame::NoFrame);
        frame->setLineWidth(0);
    }
    popup->setContentsMargins({});
    if (popup->layout())
        popup->layout()->setContentsMargins({});
}

QSlider *makeSlider(const SliderSpec &spec)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(spec.objectName);
    slider->setAccessibleName(spec.accessibleName);
    slider->setRange(spec.minimum, spec.maximum);
    slider->setValue(spec.value);
    slider->setToolTip(spec.toolTip);
    return slider;
}

QHBoxLayout *makeComboField(QComboBox *combo)
{
    auto *field = makeLayout<QHBoxLayout>(nullptr, {}, rowSpacing);
    field->addWidget(combo, 1);
    addRowSpacers(field, false, false);
    return field;
}

QHBoxLayout *makeSliderField(QSlider *slider, const QString &pattern, QPushButton *button)
{
    QLabel *reading = makePlainLabel({}, pattern.arg(slider->value()));
    makeValueLabel(reading);
    QObject::connect(slider, &QSlider::valueChanged, reading,
                     [reading, pattern](int value) { reading->setText(pattern.arg(value)); });

    auto *field = makeLayout<QHBoxLayout>(nullptr, {}, rowSpacing);
    field->addWidget(slider, 1);
    field->addWidget(reading);
    if (button) {
        button->setFixedWidth(fieldButtonWidth);
        field->addWidget(button);
    }
    addRowSpacers(field, true, button != nullptr);
    return field;
}

void setFieldEnabled(const QLayout *field, bool enabled)
{
    for (int index = 0; index < field->count(); ++index)
        field->itemAt(index)->widget()->setEnabled(enabled);
}

QLabel *addFormRow(QFormLayout *form, const QString &text, QHBoxLayout *field)
{
    QLabel *label = makeFieldLabel(text, field);
    form->addRow(label, field);
    return label;
}

LabelledRow addLabelledRow(QVBoxLayout *group, const QString &text, QHBoxLayout *field)
{
    const LabelledRow row = {new QWidget, makeFieldLabel(text, field)};
    auto *layout = makeLayout<QHBoxLayout>(row.widget, {}, rowSpacing);
    layout->addWidget(row.label);
    layout->addLayout(field, 1);
    group->addWidget(row.widget);
    return row;
}

QHBoxLayout *makeButtonRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

int equalizeMinimumWidths(const QList<QWidget *> &widgets)
{
    int width = 0;
    for (const QWidget *widget : widgets)
        width = std::max(width, widget->sizeHint().width());
    for (QWidget *widget : widgets)
        widget->setMinimumWidth(width);
    return width;
}

void equalizeButtonWidths(const QList<QPushButton *> &buttons)
{
    if (buttons.isEmpty())
        return;
    constexpr int padding = 28;
    int width = buttons.first()->fontMetrics().horizontalAdvance(u"Cancel"_s) + padding;
    for (const QPushButton *button : buttons)
        width = std::max(width, button->sizeHint().width());
    for (QPushButton *button : buttons)
        button->setFixedWidth(width);
}

QString chooseFile(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, {}, filter);
}

bool isPlainReturn(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *press = static_cast<const QKeyEvent *>(event);
    return (press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter)
           && !(press->modifiers() & ~Qt::KeypadModifier);
}

} // namespace SettingsChrome
