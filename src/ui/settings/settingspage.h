#pragma once

#include <QObject>

#include <functional>

class MismatchDetector;
class QVBoxLayout;
class QWidget;
class SettingsHost;
class SettingsStore;

/// What the settings window offers its pages.
class SettingsContext
{
public:
    virtual ~SettingsContext() = default;

    /// The live settings, for a page's initial values. Edits go through SettingsPage::apply().
    virtual SettingsStore &settings() = 0;
    virtual SettingsHost *mainWindow() = 0;
    /// Null if the program runs without one.
    virtual MismatchDetector *detector() = 0;

    /// Appends a page, and its row to the navigation. Gives its layout, which holds the title and the description.
    virtual QVBoxLayout *addPage(const QString &title, const QString &description, const QString &toolTip) = 0;
    virtual void showStatus(const QString &text) = 0;

    /// There is one undo list for the whole window. The description is shown once the action has run.
    virtual void pushUndo(const QString &description, std::function<void()> action) = 0;
    /// False if there is nothing to undo.
    virtual bool undo() = 0;
    virtual bool canUndo() const = 0;
};

/// The logic of one page of the settings window. Its widgets belong to the window, and outlive it.
class SettingsPage : public QObject
{
    Q_OBJECT

public:
    SettingsPage(SettingsContext &context, QObject *parent);

    /// Writes what the page shows into the draft. Called four times a second: it must be cheap and do nothing else.
    virtual void apply(SettingsStore &draft) const;

protected:
    SettingsContext &context() const { return m_context; }

private:
    SettingsContext &m_context;
};
