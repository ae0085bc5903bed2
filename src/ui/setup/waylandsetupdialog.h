#pragma once

#include "fcitx5/setup/detection.h"
#include "fcitx5/setup/environment.h"
#include "fcitx5/setup/kwinlayouts.h"
#include "fcitx5/setup/removal.h"
#include "fcitx5/setup/setupsteps.h"
#include "fcitx5/setup/switchkeys.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

class Fcitx5Bridge;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;

/// The window that takes the user through making Fcitx5 and the program's addon work: one numbered row per step,
/// marked done, next or not yet, with the action that the step needs.
///
/// It looks at the system again every few seconds, when the bridge connects or disconnects, when Fcitx5 reports
/// another group and after each of its actions, and rebuilds its rows only when what it saw has changed; not while a
/// removal runs, nor after one that ends the program. It stores no setting: declining the set-up is the owner's
/// business. GUI thread only.
class WaylandSetupDialog : public QDialog
{
    Q_OBJECT

public:
    /// Runs the first look before it returns. The bridge may be null, or go away; the addon then counts as
    /// not connected.
    WaylandSetupDialog(Fcitx5Bridge *bridge, const Fcitx5Integration::Environment &environment, QWidget *parent);
    /// In the live environment.
    WaylandSetupDialog(Fcitx5Bridge *bridge, QWidget *parent);
    ~WaylandSetupDialog() override;

    /// Looks at the system again, and rebuilds the rows if anything differs. Nothing while a removal runs or after one
    /// that ends the program.
    void refresh();
    /// For a dialog that opened by itself: "Not now" stops that.
    void showNotNow();

Q_SIGNALS:
    /// The user chose "Not now"; the dialog closes right after.
    void notNow();

protected:
    void showEvent(QShowEvent *event) override;
    /// Refused while a removal runs: its end is told only in this window.
    void closeEvent(QCloseEvent *event) override;

private:
    enum class RemovalStage { None, Running, Done };

    // The shell.
    void buildWindow();
    void addButtonRow(QVBoxLayout *layout);
    void addStepRow(bool done, const QString &title, const QString &text, QWidget *action);
    void fitToWorstCase();
    void clearRows();
    /// After a rebuild that took the keyboard's row away: to the next step's action, else to "Close".
    void focusNextStep();

    // The rows, one function for each.
    void rebuildRows(const Fcitx5Integration::Status &status);
    void addInstallRow(const Fcitx5Integration::Status &status);
    QWidget *makeCommandBox(const QString &command, bool offerRetry);
    void addChooseRow(const Fcitx5Integration::Status &status);
    void addAddonRow(const Fcitx5Integration::Status &status);
    void addLogInRow(const Fcitx5Integration::Status &status);
    void addConnectRow(const Fcitx5Integration::Status &status);
    void addLayoutsRow(const Fcitx5Integration::Status &status);
    void addSwitchKeysRow(const Fcitx5Integration::Status &status);
    /// A row's button, which takes the step through takeStep; without a step, a button that does nothing.
    QPushButton *makeRowButton(const QString &text, const std::function<void()> &step = {});

    // The actions.
    /// Every button of a row runs its step through this, which first brings the note of KDE's settings up to date, and
    /// runs no step without it.
    void takeStep(const std::function<void()> &step);
    void installFcitx5();
    void installAddon();
    void selectFcitx5();
    void addSwitchKeys();
    void giveLayoutsToFcitx5(const QStringList &inputMethods, bool merge);
    /// Fcitx5 takes a group whole or not at all, and says so only in its answer.
    void groupRequestFinished(uint request, bool ok, const QString &detail);
    void removeIntegration();
    void reportRemoval(const Fcitx5Integration::RemovalResult &result);
    /// Once a removal has ended the set-up for good, in place of the rows.
    void showRemoved();
    /// Everything of the window that acts, off while a removal waits for Fcitx5 to end.
    void setControlsEnabled(bool enabled);
    void openInputMethodSettings();
    void rebuildNow();

    QPushButton *m_notNowButton = nullptr;
    QPushButton *m_checkAgainButton = nullptr;
    QPointer<Fcitx5Bridge> m_bridge;
    Fcitx5Integration::Environment m_environment;
    /// Asked at each look, for the notes of KDE's settings.
    Fcitx5Integration::KWinLayoutReport *m_kwinLayouts = nullptr;
    /// The layouts asked of Fcitx5 whose answer is still to come; 0 for none.
    uint m_groupRequest = 0;
    Fcitx5Integration::Status m_snapshot;
    QLabel *m_heading = nullptr;
    QLabel *m_intro = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QString m_addonNote;
    bool m_installing = false;
    bool m_installFailed = false;
    QString m_chooseNote;
    QStringList m_groupSnapshot;
    QStringList m_allSnapshot;
    Fcitx5Integration::SwitchKeys m_switchKeys;
    bool m_hasSwitchKeys = false;
    QStringList m_desktopLayouts;
    /// GNOME's sources while Fcitx5 is still to be chosen there; empty otherwise.
    QString m_gnomeSources;
    bool m_hasTraces = false;
    QPushButton *m_removeButton = nullptr;
    /// What a removal waits for.
    QLabel *m_removalNote = nullptr;
    RemovalStage m_removalStage = RemovalStage::None;
    QPushButton *m_closeButton = nullptr;
    bool m_rowsBuilt = false;
    bool m_nextStepTaken = false;
    /// The action of the row marked as the next step, during and after a rebuild; null when it has none.
    QPointer<QPushButton> m_nextStepAction;
    int m_rowCount = 0;
    QScrollArea *m_scrollArea = nullptr;
    bool m_shownOnce = false;
};
