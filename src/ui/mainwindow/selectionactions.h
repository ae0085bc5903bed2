#pragma once

#include "detection/textconverter.h"
#include "ui/mainwindow/selectionreader.h"

#include <QElapsedTimer>

class MismatchDetector;
class WarningController;
class WordLearning;

/// What the hotkeys do with the text that is selected in another application. Each action ends with a card.
class SelectionActions
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    /// All must outlive it.
    SelectionActions(const MainWindowParts &parts, WarningController &warnings, WordLearning &learning);

    /// Without one the actions do nothing.
    void setMismatchDetector(MismatchDetector *detector) { m_detector = detector; }
    void setFcitx5Selection(Fcitx5Selection *selection, bool clipboardFallback)
    {
        m_reader.setFcitx5Selection(selection, clipboardFallback);
    }

    void learnSelectedText();
    /// Leaves the result on the clipboard.
    void convertSelectedText();
    /// Puts the result over the selection, where the application allows it.
    void replaceSelectedText();

private:
    struct Conversion
    {
        QString text;
        TextConverter::Report report;
    };

    Conversion convert(const Selection &selection) const;
    void reportNothingSelected(const QString &hotkey, const Selection &selection) const;
    void reportNoChange(const TextConverter::Report &report, const QString &title, const QString &message) const;
    static QString refusalMessage(const TextConverter::Report &report);

    /// Gives the message that says how to paste it.
    QString putOnClipboard(const QString &text, Selection::Route route) const;
    /// Where the clipboard was never borrowed for it.
    ClipboardWorkflow::HandBack putDirectly(const QString &text) const;
    void replace(const Selection &selection, const QElapsedTimer &stopwatch);
    void replaceThroughBridge(const QString &captured, const Conversion &conversion, const QElapsedTimer &stopwatch,
                              qint64 convertedAtMs);
    void leaveForPasting(const QString &text) const;
    void finishReplace(ClipboardWorkflow::HandBack handBack, const QString &language, const QElapsedTimer &stopwatch,
                       qint64 convertedAtMs);

    const MainWindowParts m_parts;
    WarningController &m_warnings;
    WordLearning &m_learning;
    SelectionReader m_reader;
    MismatchDetector *m_detector = nullptr;
};
