#pragma once

#include "clipboard/clipboardworkflow.h"
#include "ui/mainwindow/mainwindowparts.h"

#include <QCoreApplication>

/// Text that the user has selected in another application.
struct Selection
{
    /// How it was read, which also decides how a text can be given back.
    enum class Route {
        Clipboard,
        Primary, ///< Nothing can be put in its place.
    };

    QString text;
    Route route;
};

/// Reads the selection by the best route that the focused application allows.
class SelectionReader
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    using Callback = std::function<void(const Selection &)>;

    explicit SelectionReader(const MainWindowParts &parts);

    /// Calls \a onText, now or later and possibly with an empty text, or else tells the user what went wrong and to
    /// press \a hotkey again. With \a placesText the clipboard is held for a hand-back, if it was borrowed.
    void captureSelectedText(const QString &hotkey, const Callback &onText, bool placesText);

    /// Ctrl+C would interrupt the program that runs there.
    bool targetIsTerminal() const;

private:
    void captureSelectedTextByClipboard(const QString &hotkey, const Callback &onText, bool placesText);
    void reportClipboardFailure(ClipboardWorkflow::CaptureStatus status, const QString &hotkey) const;

    const MainWindowParts m_parts;
};
