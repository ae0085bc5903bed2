#pragma once

#include "ui/settings/settingspage.h"

class QFormLayout;
class QLabel;
class QProgressBar;
struct StatusSnapshot;

/// What detection sees right now. It shows what it is told, and asks for nothing.
class StatusPage : public SettingsPage
{
    Q_OBJECT

public:
    StatusPage(SettingsContext &context, QObject *parent);

    void update(const StatusSnapshot &snapshot);

private:
    void addLanguageRows(QFormLayout *form);
    void addRuntimeRows(QFormLayout *form);
    QLabel *addRow(QFormLayout *form, const QString &name, const QString &value, const QString &toolTip);

    QList<QWidget *> m_rowLabels;
    QLabel *m_language = nullptr;
    QLabel *m_confidence = nullptr;
    QProgressBar *m_confidenceBar = nullptr;
    QLabel *m_layout = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_hook = nullptr;
    QLabel *m_lastEvent = nullptr;
    QLabel *m_reinstalls = nullptr;
    QLabel *m_layoutMaps = nullptr;
};
