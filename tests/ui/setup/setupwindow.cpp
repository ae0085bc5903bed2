#include "setupwindow.h"

#include "ui/kit/messagedialog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextDocumentFragment>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QString shownText(const QLabel *label)
{
    if (label->textFormat() != Qt::RichText)
        return label->text();
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

QString labelText(const QWidget *parent, const char *objectName)
{
    const auto *label = parent->findChild<QLabel *>(QString::fromLatin1(objectName));
    return label ? label->text() : QString();
}

/// Whether the widget is meant to be seen when the dialog is. A widget just added to a shown window is still
/// hidden for a moment, but not on purpose.
bool isShownIn(const QWidget *widget, const QWidget *dialog)
{
    for (; widget && widget != dialog; widget = widget->parentWidget()) {
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    }
    return widget == dialog;
}

} // namespace

QList<StepRow> rowsOf(const QDialog &dialog)
{
    QList<StepRow> rows;
    const auto *container = dialog.findChild<QWidget *>(u"waylandSetupRows"_s);
    for (const QWidget *widget : container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (widget->isWindow() || !isShownIn(widget, &dialog))
            continue;
        StepRow row;
        const QList<QLabel *> labels = widget->findChildren<QLabel *>();
        if (labels.size() < 2)
            continue; // A button or a command box that is on its way into a row.
        row.mark = labels[0]->accessibleName();
        row.title = labels[1]->text();
        row.text = labels.size() > 2 ? shownText(labels[2]) : QString();
        for (const QLineEdit *field : widget->findChildren<QLineEdit *>())
            row.actions.append(u'[' + field->text() + u']');
        for (const QPushButton *button : widget->findChildren<QPushButton *>())
            row.actions.append(button->isEnabled() ? button->text() : button->text() + u" (off)"_s);
        rows.append(row);
    }
    return rows;
}

StepRow rowTitled(const QDialog &dialog, const QString &title)
{
    for (const StepRow &row : rowsOf(dialog)) {
        if (row.title.endsWith(u". "_s + title))
            return row;
    }
    qFatal("No row is titled %s", qPrintable(title));
}

QPushButton *buttonOf(const QDialog &dialog, const QString &text)
{
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == text && isShownIn(button, &dialog) && button->isEnabled())
            return button;
    }
    return nullptr;
}

QString headingOf(const QDialog &dialog)
{
    return labelText(&dialog, "messageDialogHeading");
}

BoxAnswerer::BoxAnswerer(const QString &button)
    : m_button(button)
{
    m_poll.setInterval(20ms);
    QObject::connect(&m_poll, &QTimer::timeout, [this] {
        auto *box = dynamic_cast<MessageDialog *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        m_seen.append(labelText(box, "messageDialogHeading") + u'|' + labelText(box, "messageDialogText") + u'|'
                      + labelText(box, "messageDialogInstructions"));
        QPushButton *chosen = nullptr;
        for (QPushButton *candidate : box->findChildren<QPushButton *>()) {
            if (candidate->text() == m_button)
                chosen = candidate;
        }
        if (chosen)
            chosen->click();
        else
            box->reject();
    });
    m_poll.start();
}
