#pragma once

#include <QWidget>

class QBoxLayout;

/// A taskbar window in place of the tray icon, for a desktop without a tray. Closing it only minimises it.
class TraylessStandIn : public QWidget
{
    Q_OBJECT

public:
    explicit TraylessStandIn(QWidget *parent = nullptr);

Q_SIGNALS:
    void openSettingsRequested();
    void quitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void addButtons(QBoxLayout *column);
};
