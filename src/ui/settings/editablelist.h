#pragma once

#include <QListWidget>

class QPushButton;
class SettingsContext;

namespace SettingsChrome {

/// A list whose stripes go on below its last item.
class StripedListWidget : public QListWidget
{
public:
    using QListWidget::QListWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace SettingsChrome

/// A list from which the user removes rows: with a button, the Delete key or a context menu that also offers Undo.
class EditableList : public SettingsChrome::StripedListWidget
{
    Q_OBJECT

public:
    explicit EditableList(SettingsContext &context);

    /// A button for the caller to place. It is enabled while rows are selected.
    QPushButton *makeRemoveButton(const QString &toolTip);

    /// From the top down.
    QList<int> selectedRows() const;
    /// Asks whether the selected rows shall go, and takes the focus if so.
    bool confirmRemoval(const QString &title, const QString &text, const QString &instructions);

Q_SIGNALS:
    /// Only while rows are selected.
    void removalRequested();

private:
    bool hasSelection() const;
    void requestRemoval();
    void showContextMenu(QPoint position);

    SettingsContext &m_context;
};
