#pragma once

#include <QPushButton>
#include <QStringList>
#include <QTimer>

class QDialog;

/// One step row of the set-up window, as the user reads it.
struct StepRow
{
    QString mark;  ///< "Done", "Next step" or "Not done yet".
    QString title; ///< With its number.
    QString text;  ///< Bulleted lines as plain lines.
    /// "Text", or "Text (off)" for a disabled one; a command box adds "[command]" before its buttons.
    QStringList actions;
};

QList<StepRow> rowsOf(const QDialog &dialog);
/// The row whose title ends with the text; fails the test program if there is none.
StepRow rowTitled(const QDialog &dialog, const QString &title);
/// The enabled button of that text in the rows or the button row; null if there is none.
QPushButton *buttonOf(const QDialog &dialog, const QString &text);
QString headingOf(const QDialog &dialog);

/// Answers every message box that opens meanwhile by closing it, and keeps what each said.
class BoxAnswerer
{
public:
    /// \a button: the button to click; empty to close the box without an answer.
    explicit BoxAnswerer(const QString &button = {});

    /// "Title|text|instructions" of each box, in order.
    QStringList seen() const { return m_seen; }

private:
    QTimer m_poll;
    QString m_button;
    QStringList m_seen;
};
