#pragma once

#include <QDialog>

class QBoxLayout;
class QCheckBox;

/// Asks for consent to the licence agreement. Accepted means that the user gave it.
class EulaDialog : public QDialog
{
    Q_OBJECT

public:
    /// Without a path, the line about the privacy policy is left out.
    EulaDialog(const QString &agreement, const QString &privacyPolicyPath, QWidget *parent = nullptr);

private:
    QWidget *makePrivacyLine(const QString &path);
    void addButtons(QBoxLayout *column, const QCheckBox *consent);
};
