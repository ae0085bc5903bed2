#include "fcitx5/bridge/addonclient.h"

#include "detection/mismatchdetector.h"
#include "fcitx5/bridge/fcitx5bridge.h"
#include "fcitx5/bridge/fcitx5selection.h"
#include "testing/environment.h"
#include "testing/testdesktop.h"
#include "testing/waiting.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>

using tolvane_bridge::Message;

namespace {

/// Whether a card, or any other window of this process, shows the text, however it is broken into lines.
bool shown(const QString &text)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            if (window->isVisible() && label->text().simplified().contains(text))
                return true;
        }
    }
    return false;
}

} // namespace

/// The selected-text actions of the main window, on the route through the Fcitx5 addon. A client stands in for it.
class TestBridgeSelection : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<Fcitx5Bridge> m_bridge;
    std::unique_ptr<AddonClient> m_addon;
    std::unique_ptr<Fcitx5Selection> m_selection;
    std::unique_ptr<MismatchDetector> m_detector;
    std::unique_ptr<MainWindow> m_window;

    /// The addon's next request, which must be of this type.
    Message request(const char *type)
    {
        const Message message = m_addon->next();
        if (message.type != type)
            qFatal("Expected %s, got %s", type, message.type.c_str());
        return message;
    }

    void focus(const char *program, const char *caps = "surrounding")
    {
        static int context = 0;
        const std::string id = std::to_string(++context);
        m_addon->send("FOCUS", {{"ctx", id}, {"program", program}, {"caps", caps}});
        waitUntil("the focus", [&] { return m_selection->currentContext() == quint64(context); });
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_bridge = std::make_unique<Fcitx5Bridge>();
        m_bridge->setPeerCheck([](qint64) { return true; });
        QVERIFY(m_bridge->listen(Fcitx5Bridge::socketPath()));
        m_selection = std::make_unique<Fcitx5Selection>(m_bridge.get());
        m_detector = std::make_unique<MismatchDetector>();
        m_window = std::make_unique<MainWindow>();
        m_window->setMismatchDetector(m_detector.get());
        m_window->setWaylandSelection(m_selection.get()); // As on Wayland: no clipboard to fall back on.
        m_addon = std::make_unique<AddonClient>(Fcitx5Bridge::socketPath());
        m_addon->sayHello();
        QApplication::clipboard()->setText("what the user copied");
    }

    void cleanup()
    {
        m_window.reset();
        m_detector.reset();
        m_selection.reset();
        m_addon.reset();
        m_bridge.reset();
        m_home.reset();
    }

    void replacesInTheField()
    {
        focus("org.gnome.TextEditor");
        m_window->replaceSelectedText();
        m_addon->answerSurrounding(request("GET_SURROUNDING"), "say ghbdtn", "4", "10");
        const Message replace = request("REPLACE");
        QCOMPARE(replace.get("selected", {}), "ghbdtn");
        QCOMPARE(replace.get("text", {}), "привет");
        m_addon->send("RESULT", {{"req", req(replace)}, {"ok", "1"}, {"detail", ""}});
        VERIFY_EVENTUALLY(shown("The selected text was replaced."));
        QCOMPARE(QApplication::clipboard()->text(), "what the user copied");
    }

    void aRefusedReplaceSaysSo()
    {
        focus("org.gnome.TextEditor");
        m_window->replaceSelectedText();
        m_addon->answerSurrounding(request("GET_SURROUNDING"), "ghbdtn", "0", "6");
        m_addon->send("RESULT", {{"req", req(request("REPLACE"))}, {"ok", "0"}, {"detail", "the selection changed"}});
        VERIFY_EVENTUALLY(shown("Replace failed"));
    }

    void aFieldWithoutTextIsReadFromThePrimarySelection()
    {
        focus("zenity", "");
        m_window->replaceSelectedText();
        m_addon->send("SURROUNDING", {{"req", req(request("GET_SURROUNDING"))}, {"ok", "0"}});
        m_addon->send("PRIMARY", {{"req", req(request("GET_PRIMARY"))}, {"ok", "1"}, {"text", "ghbdtn"}});
        VERIFY_EVENTUALLY(shown("Converted: paste it yourself"));
        QVERIFY(shown("This application does not let Tolvane replace the selection."));
        QCOMPARE(QApplication::clipboard()->text(), "привет");
        QVERIFY(!m_addon->receivesWithin(50)); // No REPLACE.
    }

    void aTerminalIsReadFromThePrimarySelection()
    {
        focus("org.kde.konsole", "");
        m_window->convertSelectedText();
        m_addon->send("PRIMARY", {{"req", req(request("GET_PRIMARY"))}, {"ok", "1"}, {"text", "ghbdtn"}});
        VERIFY_EVENTUALLY(shown("Clipboard updated. Paste with Ctrl+Shift+V."));
        QCOMPARE(QApplication::clipboard()->text(), "привет");
    }

    void nothingSelectedTellsHowToSelect()
    {
        focus("org.gnome.TextEditor");
        m_window->convertSelectedText();
        m_addon->answerSurrounding(request("GET_SURROUNDING"), "text", "2", "2");
        VERIFY_EVENTUALLY(shown("Nothing selected"));
        QVERIFY(shown("Selected with the mouse? Select with Shift and the arrow keys instead."));
    }

    void anApplicationThatDoesNotAnswer()
    {
        focus("org.gnome.TextEditor");
        m_window->learnSelectedText();
        request("GET_SURROUNDING");
        VERIFY_EVENTUALLY(shown("The application did not answer."));

        m_addon.reset();
        VERIFY_EVENTUALLY(!m_selection->isConnected());
        m_window->convertSelectedText(); // Not connected: the clipboard route, which finds nothing to copy here.
        VERIFY_EVENTUALLY(shown("Nothing copied") || shown("Copy failed"));
    }
};

DESKTOP_TEST_MAIN(TestBridgeSelection, QApplication)

#include "tst_bridgeselection.moc"
