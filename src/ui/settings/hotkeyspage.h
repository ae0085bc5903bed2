#pragma once

#include "hotkeys/hotkeycoordinator.h"
#include "ui/settings/settingspage.h"

#include <QKeySequence>

class QSlider;
class ShortcutBox;
class Switch;

/// The six global hotkeys, and how long Convert holds the clipboard. A combination that cannot work is marked, but
/// saved like any other.
class HotkeysPage : public SettingsPage
{
    Q_OBJECT

public:
    HotkeysPage(SettingsContext &context, QObject *parent);

    void apply(SettingsStore &draft) const override;

    /// Makes the combinations on the page those that each box can go back to.
    void markSaved();
    /// For a window that closes while a box has the focus.
    void endCapture();
    void hideSwitchVerdict();

Q_SIGNALS:
    /// The focus has entered or left the shortcut boxes. Never twice running with the same value.
    void captureModeChanged(bool active);
    /// By "Try again" on this page.
    void switchVerdictCleared();

private:
    struct Row
    {
        HotkeyCoordinator::Action action;
        QString name;
        Switch *enabled;
        ShortcutBox *box;
        QKeySequence lastKnown; ///< What the box held before its latest change was noted.
        void (SettingsStore::*setEnabled)(bool);
        void (SettingsStore::*setCombination)(const QString &);
    };

    void addShortcutRows(QVBoxLayout *group);
    void addVerdictRow(QVBoxLayout *group);
    void addClipboardRows(QVBoxLayout *group);

    Row &findRow(HotkeyCoordinator::Action action);
    void setCaptureActive(bool active);
    void noteChange(HotkeyCoordinator::Action action);
    QSet<QString> claimedCombos() const;
    void validate();
    void mark(const ShortcutProblem &problem);

    QList<Row> m_rows;
    QWidget *m_verdictRow = nullptr;
    QSlider *m_clipboardSeconds = nullptr;
    bool m_captureActive = false;
};
