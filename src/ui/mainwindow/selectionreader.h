#pragma once

#include "clipboard/clipboardworkflow.h"
#include "fcitx5/bridge/fcitx5selection.h"
#include "ui/mainwindow/mainwindowparts.h"

#include <QCoreApplication>
#include <QPointer>

/// Text that the user has selected in another application.
struct Selection
{
    /// How it was read, which also decides how a text can be given back.
    enum class Route {
        Clipboard,
        Primary,     ///< Nothing can be put in its place.
        Surrounding, ///< From the field itself, through the Fcitx5 addon, which can also replace it.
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

    /// Reads through the Fcitx5 addon while it is connected. With \a clipboardFallback a field that offers no
    /// surrounding text is read through the clipboard, else through the addon's primary selection.
    void setFcitx5Selection(Fcitx5Selection *selection, bool clipboardFallback);
    Fcitx5Selection *fcitx5Selection() const { return m_fcitx5; }

    /// Calls \a onText, now or later and possibly with an empty text, or else tells the user what went wrong and to
    /// press \a hotkey again. With \a placesText the clipboard is held for a hand-back, if it was borrowed.
    void captureSelectedText(const QString &hotkey, const Callback &onText, bool placesText);

    /// Ctrl+C would interrupt the program that runs there.
    bool targetIsTerminal() const;

    /// For a message that nothing was selected: how to select so that the addon sees it.
    static QString selectionHint(const Selection &selection);

private:
    bool bridgeConnected() const;
    void captureSelectedTextByClipboard(const QString &hotkey, const Callback &onText, bool placesText);
    void captureThroughBridge(const QString &hotkey, const Callback &onText, bool placesText);
    void capturePrimaryThroughBridge(const QString &hotkey, const Callback &onText);
    void reportClipboardFailure(ClipboardWorkflow::CaptureStatus status, const QString &hotkey) const;

    const MainWindowParts m_parts;
    QPointer<Fcitx5Selection> m_fcitx5;
    bool m_clipboardFallback = false;
};
