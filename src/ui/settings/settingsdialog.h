#pragma once

#include "support/settingsstore.h"
#include "ui/settings/settingspage.h"
#include "ui/settings/unsavedmarks.h"

#include <QDialog>

class DetectionPage;
class GeneralPage;
class HotkeysPage;
class QListWidget;
class QScrollArea;
class QStackedWidget;
class StatusLine;
class StatusPage;
struct StatusSnapshot;

/// The settings window. Edits stay in its pages until Save commits them all, or none. It deletes itself when closed.
class SettingsDialog : public QDialog, public SettingsContext
{
    Q_OBJECT

public:
    /// The rows of the navigation.
    enum Row { StatusRow, GeneralRow, DetectionRow, ConvertRow, SoundsRow, HotkeysRow, ApplicationsRow, AboutRow };

    /// The first three must outlive the window; the detector may be null. \a previousExe and \a previousDisplay name
    /// the application that the user was in before, if that is known.
    SettingsDialog(SettingsStore *liveStore, MismatchDetector *detector, SettingsHost *mainWindow,
                   const QString &previousExe, const QString &previousDisplay, QWidget *parent = nullptr);
    ~SettingsDialog() override;

    /// The window's size on a screen that has this much room.
    static QSize fixedSizeFor(QSize available);

    void selectPage(int row);
    void updateStatusPage(const StatusSnapshot &snapshot);

    /// The live settings with the pages' edits.
    SettingsStore pendingSettings() const;
    bool hasUnsavedChanges() const;
    /// Brings the buttons and the marks in the navigation up to date. Runs by itself four times a second.
    void poll();

    /// Asks first if that would lose edits.
    void reject() override;

    SettingsStore &settings() override { return *m_liveStore; }
    SettingsHost *mainWindow() override { return m_mainWindow; }
    MismatchDetector *detector() override { return m_detector; }
    QVBoxLayout *addPage(const QString &title, const QString &description, const QString &toolTip) override;
    void showStatus(const QString &text) override;
    void pushUndo(const QString &description, std::function<void()> action) override;
    bool undo() override;
    bool canUndo() const override { return !m_undoEntries.isEmpty(); }

Q_SIGNALS:
    /// These four follow a Save that changed the setting.
    void mismatchThresholdsChanged(int strongLen, int minRun);
    void restoreAccentsChanged(bool enabled);
    void warningRepeatChanged(int seconds);
    void followMajorityChanged(bool enabled);
    /// These two follow every Save.
    void excludedAppsChanged();
    void hotkeySettingsChanged();
    /// While it is active a shortcut box has the focus, and no global hotkey may take keys from it.
    void hotkeyCaptureModeChanged(bool active);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct UndoEntry
    {
        QString description;
        std::function<void()> action;
    };

    QLayout *makeBody();
    QLayout *makeFooter();
    QScrollArea *addRow(const QString &title, const QString &description, const QString &toolTip);
    void createPages(const QString &previousExe, const QString &previousDisplay);
    void addShortcuts();
    void turnPage(int step);

    SettingsStore withEdits(SettingsStore store) const;
    bool pageHasUnsavedChanges(int row) const;
    void refreshUnsavedMarks();
    void takeBaseline();

    void save();
    bool commit();
    void announceChanges(const SettingsStore &before, bool thresholdsChanged);
    void changeAutostart();
    void loadSavedSounds();

    SettingsStore *m_liveStore;
    MismatchDetector *m_detector;
    SettingsHost *m_mainWindow;

    QListWidget *m_navigation = nullptr;
    QStackedWidget *m_pageStack = nullptr;
    StatusLine *m_statusLine = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

    QList<SettingsPage *> m_pages;
    StatusPage *m_statusPage = nullptr;
    GeneralPage *m_generalPage = nullptr;
    DetectionPage *m_detectionPage = nullptr;
    HotkeysPage *m_hotkeysPage = nullptr;

    QList<UndoEntry> m_undoEntries;

    // What unsaved changes are measured against.
    SettingsStore m_baseline;
    bool m_autostartBaseline = false;
    QList<WidgetSnapshot> m_widgetSnapshots; ///< One for each row.
};
