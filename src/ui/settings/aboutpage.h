#pragma once

#include "ui/settings/settingspage.h"

/// What the program is, how it is used, and under which terms. It has no title, and so makes its own page widget.
class AboutPage : public SettingsPage
{
    Q_OBJECT

public:
    AboutPage(SettingsContext &context, QWidget *contentParent, QObject *parent);

    QWidget *contentWidget() const { return m_content; }

private:
    void addIdentity(QVBoxLayout *group);
    void addHelp(QVBoxLayout *group);
    void addLicense(QVBoxLayout *group);

    QWidget *m_content;
};
