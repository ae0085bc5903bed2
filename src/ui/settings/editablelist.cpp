#include "ui/settings/editablelist.h"

#include "ui/kit/glyphs.h"
#include "ui/kit/messagedialog.h"
#include "ui/kit/theme.h"
#include "ui/settings/settingschrome.h"
#include "ui/settings/settingspage.h"

#include <QMenu>
#include <QPainter>
#include <QShortcut>

using namespace Qt::StringLiterals;

void SettingsChrome::StripedListWidget::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);

    QPainter painter(viewport());
    int top = count() == 0 ? 0 : visualItemRect(item(count() - 1)).bottom() + 1;
    for (int row = count(); top < viewport()->height(); ++row, top += Theme::listRowHeight()) {
        painter.fillRect(0, top, viewport()->width(), Theme::listRowHeight(),
                         row % 2 == 1 ? palette().alternateBase() : palette().base());
    }
}

EditableList::EditableList(SettingsContext &context)
    : m_context(context)
{
    setObjectName("applicationsList"_L1);
    setAlternatingRowColors(true);
    setUniformItemSizes(true);
    setSelectionMode(ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &EditableList::showContextMenu);
    new QShortcut(Qt::Key_Delete, this, this, &EditableList::requestRemoval, Qt::WidgetShortcut);
}

QPushButton *EditableList::makeRemoveButton(const QString &toolTip)
{
    QPushButton *button = SettingsChrome::makeButton(tr("Remove selected"), toolTip);
    button->setEnabled(false);
    connect(button, &QPushButton::clicked, this, &EditableList::requestRemoval);
    connect(this, &QListWidget::itemSelectionChanged, button, [this, button] { button->setEnabled(hasSelection()); });
    return button;
}

QList<int> EditableList::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectedIndexes())
        rows.append(index.row());
    std::ranges::sort(rows);
    return rows;
}

bool EditableList::confirmRemoval(const QString &title, const QString &text, const QString &instructions)
{
    if (!MessageDialog::question(this, title, text, instructions, tr("Remove"), tr("Cancel"),
                                 MessageDialog::DefaultButton::Dismiss, MessageDialog::Severity::Warning)) {
        return false;
    }
    setFocus(Qt::OtherFocusReason);
    return true;
}

bool EditableList::hasSelection() const
{
    return selectionModel()->hasSelection();
}

void EditableList::requestRemoval()
{
    if (hasSelection())
        Q_EMIT removalRequested();
}

void EditableList::showContextMenu(QPoint position)
{
    if (QListWidgetItem *item = itemAt(position); item && !item->isSelected())
        setCurrentItem(item, QItemSelectionModel::ClearAndSelect);

    auto *menu = new QMenu(this);
    menu->setObjectName("tolvaneTrayMenu"_L1);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto addAction = [menu](const QString &glyph, const QString &text, const QKeySequence &keys, bool enabled) {
        QAction *action = menu->addAction(Theme::glyph(glyph, u"text_secondary"_s), text, keys);
        action->setShortcutVisibleInContextMenu(true);
        action->setEnabled(enabled);
        return action;
    };
    connect(addAction(u"delete"_s, tr("Remove selected"), Qt::Key_Delete, hasSelection()), &QAction::triggered, this,
            &EditableList::requestRemoval);
    connect(addAction(u"undo"_s, tr("Undo"), QKeySequence::Undo, m_context.canUndo()), &QAction::triggered, this,
            [this] { m_context.undo(); });
    menu->popup(viewport()->mapToGlobal(position));
}
