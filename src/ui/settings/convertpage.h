#pragma once

#include "ui/settings/settingspage.h"

#include <QTimer>

class QPlainTextEdit;

/// Converts text that is typed or pasted into it. The text is kept nowhere but in its two boxes.
class ConvertPage : public SettingsPage
{
    Q_OBJECT

public:
    ConvertPage(SettingsContext &context, QObject *parent);

private:
    void convert();
    void clear();

    QPlainTextEdit *m_input;
    QPlainTextEdit *m_output;
    QTimer m_debounce;
};
