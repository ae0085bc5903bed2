#pragma once

#include <QCoreApplication>
#include <QDialog>

class QHBoxLayout;

/// The program's message box. The title is its heading, and every text is shown as it stands.
///
/// The static functions return when the box has been closed. Blank instructions are left out.
class MessageDialog : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(MessageDialog)

public:
    enum class Severity { Question, Information, Warning, Critical };
    enum class DefaultButton { Dismiss, Affirmative };

    /// \a defaultButton is an index into \a buttons, which are in the order shown.
    MessageDialog(const QString &title, const QString &text, const QString &instructions, const QStringList &buttons,
                  QWidget *parent, Severity severity, int defaultButton);

    static void information(QWidget *parent, const QString &title, const QString &text,
                            const QString &instructions = {});
    static void warning(QWidget *parent, const QString &title, const QString &text, const QString &instructions = {});
    static void critical(QWidget *parent, const QString &title, const QString &text, const QString &instructions = {});
    /// True only if the affirmative button was clicked.
    static bool question(QWidget *parent, const QString &title, const QString &text, const QString &instructions,
                         const QString &affirmative, const QString &dismiss,
                         DefaultButton defaultButton = DefaultButton::Dismiss, Severity severity = Severity::Question);

    /// Empty unless a button closed the box.
    QString clickedText() const { return m_clickedText; }

    void reject() override;

private:
    QWidget *makeRail(Severity severity);
    void addButtons(QHBoxLayout *row, const QStringList &texts, int defaultButton);

    QString m_clickedText;
};
