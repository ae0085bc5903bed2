#pragma once

#include "ui/settings/settingspage.h"

class EditableList;
class QLayout;
class QListWidgetItem;
class QPushButton;

/// The applications in which detection pauses by itself. No two rows name the same executable, in whatever case.
class ApplicationsPage : public SettingsPage
{
    Q_OBJECT

public:
    /// \a previousExe is empty if the application that the user was in before is not known.
    ApplicationsPage(SettingsContext &context, const QString &previousExe, const QString &previousDisplay,
                     QObject *parent);

    void apply(SettingsStore &draft) const override;

private:
    struct Exclusion
    {
        QString exe;
        QString displayName;
        bool enabled = true;
    };

    static Exclusion exclusionOf(const QListWidgetItem *item);

    QLayout *makeButtons();
    void loadRows();
    QListWidgetItem *findRow(const QString &exe) const;
    /// At the end, unless a row is given. An application that is listed already is selected instead.
    void addApplication(const Exclusion &exclusion, int row = -1);
    void browse();
    void removeSelected();
    void updateCurrentAppButton();

    Exclusion m_previousApp;
    EditableList *m_list;
    QPushButton *m_currentAppButton = nullptr;
};
