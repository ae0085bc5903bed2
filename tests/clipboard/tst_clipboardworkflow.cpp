#include "clipboard/clipboardworkflow.h"
#include "testing/waiting.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using HandBack = ClipboardWorkflow::HandBack;
using Status = ClipboardWorkflow::CaptureStatus;
using namespace std::chrono_literals;

namespace {

constexpr qsizetype mebibyte = 1024 * 1024;

ClipboardSnapshot textOnly(const QByteArray &text)
{
    return {{"text/plain", text}};
}

/// A clipboard and an application that misbehave on request.
struct Desktop
{
    Desktop()
        : workflow({
            .text = [this] { return QString::fromUtf8(content.value("text/plain")); },
            .snapshot =
                [this] {
                    changes += changesWhileRead-- > 0;
                    return content;
                },
            .restore =
                [this](const ClipboardSnapshot &snapshot) {
                    if (restoresIgnored-- <= 0)
                        put(snapshot, program);
                    if (!writtenAfterRestores.isEmpty())
                        QTimer::singleShot(0, &workflow, [this] { writeAfterRestore(); });
                },
            .setText = [this](const QString &text) { put(textOnly(text.toUtf8()), program); },
            .sendCopy =
                [this] {
                    window += focusMoves;
                    if (!selection.isNull())
                        put(textOnly(selection), application);
                    return true;
                },
            .sendPaste = [] { return true; },
            .changeCount = [this] { return changes; },
            .activeWindow = [this] { return window; },
            .formats = [this] { return content.keys(); },
            .data = [this](const QString &format) { return content.value(format); },
            .clipboardOwner = [this] { return owner; },
            .pollIntervalMs = 1,
            .maxPolls = 3,
        })
    {
    }

    static constexpr quintptr program = 1;
    static constexpr quintptr application = 2;
    static constexpr quintptr anotherClient = 3;

    void put(const ClipboardSnapshot &snapshot, quintptr by = anotherClient)
    {
        content = snapshot;
        owner = by;
        ++changes;
    }

    void writeAfterRestore()
    {
        if (noticeDelay == 0ms) {
            put(textOnly(writtenAfterRestores.takeFirst()));
            return;
        }
        content = textOnly(writtenAfterRestores.takeFirst());
        owner = anotherClient;
        QTimer::singleShot(noticeDelay, &workflow, [this] { ++changes; });
    }

    Status capture(bool keepForHandBack = true)
    {
        std::optional<Status> result;
        workflow.captureSelection(keepForHandBack, [&](Status status, const QString &text) {
            result = status;
            captured = text;
        });
        waitUntil("the capture has ended", [&] { return result.has_value(); });
        return *result;
    }

    ClipboardSnapshot content = textOnly("mine");
    QByteArray selection = "selected";
    quint64 changes = 0;
    quintptr window = 1;
    int changesWhileRead = 0;
    int restoresIgnored = 0;
    /// What another client writes just after each of the next restores, before it has been checked.
    QList<QByteArray> writtenAfterRestores;
    /// How long the program takes to hear of that.
    std::chrono::milliseconds noticeDelay = 0ms;
    quintptr owner = anotherClient;
    bool focusMoves = false;
    QString captured;
    ClipboardWorkflow workflow;
};

using Setup = std::function<void(Desktop &)>;

/// The messages logged while it lives.
class HeardMessages
{
public:
    HeardMessages()
        : m_previous(qInstallMessageHandler(&HeardMessages::hear))
    {
        lines().clear();
    }
    ~HeardMessages() { qInstallMessageHandler(m_previous); }

    bool contains(const QString &text) const { return lines().join('\n').contains(text); }

private:
    Q_DISABLE_COPY_MOVE(HeardMessages)

    static QStringList &lines()
    {
        static QStringList heard;
        return heard;
    }
    static void hear(QtMsgType /*type*/, const QMessageLogContext & /*context*/, const QString &message)
    {
        lines().append(message);
    }

    QtMessageHandler m_previous;
};

} // namespace

class TestClipboardWorkflow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captureLeavesTheClipboardAsItWas_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<Status>("status");
        const auto row = [](const char *name, Status status, const Setup &setup) {
            QTest::newRow(name) << setup << status;
        };
        row("empty clipboard", Status::Ok, [](Desktop &d) { d.content = {}; });
        row("no selection", Status::NothingCopied, [](Desktop &d) { d.selection = {}; });
        row("changed twice", Status::Ok, [](Desktop &d) { d.changesWhileRead = 2; });
        row("changed thrice", Status::ClipboardKeptChanging, [](Desktop &d) { d.changesWhileRead = 3; });
        row("restored at the third try", Status::Ok, [](Desktop &d) { d.restoresIgnored = 2; });
        row("longest selection", Status::Ok, [](Desktop &d) { d.selection.fill('a', 131'072); });
        row("longer selection", Status::SelectionTooLarge, [](Desktop &d) { d.selection.fill('a', 131'073); });
        row("largest clipboard", Status::Ok, [](Desktop &d) { d.content = {{"x", QByteArray(16 * mebibyte, 1)}}; });
        row("larger clipboard", Status::ClipboardTooLarge, [](Desktop &d) { d.content["x"].fill(1, 16 * mebibyte); });
        row("withheld file", Status::FileCopyOnly, [](Desktop &d) { d.content["x;FileContents"] = {}; });
        row("with a path", Status::Ok, [](Desktop &d) { d.content = {{"FileContents", {}}, {"text/uri-list", "a"}}; });
        row("same text", Status::Ok, [](Desktop &d) { d.selection = "mine"; });
        row("same text from another window", Status::NothingCopied, [](Desktop &d) {
            d.selection = "mine";
            d.focusMoves = true;
        });
    }

    void captureLeavesTheClipboardAsItWas()
    {
        QFETCH(Setup, setup);
        QFETCH(Status, status);
        Desktop desktop;
        setup(desktop);
        const ClipboardSnapshot before = desktop.content;

        QCOMPARE(desktop.capture(false), status);
        QCOMPARE(desktop.captured, status == Status::Ok ? desktop.selection : QByteArray());
        QVERIFY(desktop.content == before);
        QVERIFY(!desktop.workflow.holdsSnapshot());
    }

    void oneCaptureAtATime()
    {
        Desktop desktop;
        QString first;
        desktop.workflow.captureSelection(true, [&](Status, const QString &text) { first = text; });
        QCOMPARE(desktop.capture(), Status::Busy);
        COMPARE_EVENTUALLY(first, "selected");
    }

    void handsBack_data()
    {
        QTest::addColumn<ClipboardSnapshot>("content");
        QTest::addColumn<HandBack>("handBack");
        QTest::newRow("nothing") << ClipboardSnapshot() << HandBack::Scheduled;
        QTest::newRow("the most") << textOnly(QByteArray(4 * mebibyte, 'a')) << HandBack::Scheduled;
        QTest::newRow("too much") << textOnly(QByteArray(4 * mebibyte + 1, 'a')) << HandBack::TooLarge;
    }

    void handsBack()
    {
        QFETCH(ClipboardSnapshot, content);
        QFETCH(HandBack, handBack);
        Desktop desktop;
        desktop.content = content;
        QCOMPARE(desktop.capture(), Status::Ok);
        QCOMPARE(desktop.workflow.placeText("placed", 0), handBack);
        VERIFY_EVENTUALLY(!desktop.workflow.holdsSnapshot());
        QVERIFY(desktop.content == (handBack == HandBack::Scheduled ? content : textOnly("placed")));
    }

    void leavesANewerCopyAlone()
    {
        Desktop desktop;
        desktop.capture();
        desktop.workflow.placeText("placed", 0);
        desktop.put(textOnly("newer"));
        VERIFY_EVENTUALLY(!desktop.workflow.holdsSnapshot());
        QCOMPARE(desktop.content, textOnly("newer"));
    }

    void tellsANewCopyFromATakeOverDuringTheRestoreCheck_data()
    {
        QTest::addColumn<bool>("atTheHandBack");
        QTest::addColumn<QList<QByteArray>>("written");
        QTest::addColumn<ClipboardSnapshot>("before");
        QTest::addColumn<Status>("status");
        QTest::addColumn<ClipboardSnapshot>("after");
        QTest::addColumn<int>("noticeDelayMs");
        const ClipboardSnapshot mine = textOnly("mine");
        const ClipboardSnapshot rich = {{"text/plain", "mine"}, {"text/html", "<b>mine</b>"}};
        const auto row = [](const char *name, bool atTheHandBack, const QList<QByteArray> &written,
                            const ClipboardSnapshot &before, Status status, const ClipboardSnapshot &after,
                            int noticeDelayMs = 0) {
            QTest::newRow(name) << atTheHandBack << written << before << status << after << noticeDelayMs;
        };
        // The copy is left alone, and no text is placed over it.
        row("a new copy after the copy", false, {"newer"}, mine, Status::ClipboardKeptChanging, textOnly("newer"));
        row("a new copy at the hand-back", true, {"newer"}, mine, Status::Ok, textOnly("newer"));
        // As a clipboard manager does, or an application that writes its copy twice.
        row("the selection again", false, {"selected"}, mine, Status::Ok, mine);
        row("the placed text again", true, {"placed"}, mine, Status::Ok, mine);
        row("the selection after every restore", false, {"selected", "selected", "selected"}, mine, Status::NotRestored,
            textOnly("selected"));
        row("the user's text, from another client", false, {"mine"}, rich, Status::Ok, rich);
        // Heard of only after the first check, as when Qt's reader thread still holds the notice.
        row("a new copy, heard of late", false, {"newer"}, mine, Status::ClipboardKeptChanging, textOnly("newer"), 50);
        row("a new copy at the hand-back, heard of late", true, {"newer"}, mine, Status::Ok, textOnly("newer"), 50);
        row("the placed text again, heard of late", true, {"placed"}, mine, Status::Ok, mine, 50);
    }

    void tellsANewCopyFromATakeOverDuringTheRestoreCheck()
    {
        QFETCH(bool, atTheHandBack);
        QFETCH(QList<QByteArray>, written);
        QFETCH(ClipboardSnapshot, before);
        QFETCH(Status, status);
        QFETCH(ClipboardSnapshot, after);
        QFETCH(int, noticeDelayMs);
        const HeardMessages heard;
        Desktop desktop;
        desktop.content = before;
        desktop.noticeDelay = std::chrono::milliseconds(noticeDelayMs);
        if (!atTheHandBack)
            desktop.writtenAfterRestores = written;
        QCOMPARE(desktop.capture(), status);
        QCOMPARE(desktop.captured, status == Status::Ok ? "selected" : QString());
        if (status == Status::Ok) {
            if (atTheHandBack)
                desktop.writtenAfterRestores = written;
            QCOMPARE(desktop.workflow.placeText("placed", 0), HandBack::Scheduled);
        }

        if (after == before) {
            VERIFY_EVENTUALLY(desktop.writtenAfterRestores.isEmpty() && desktop.content == after);
        } else {
            // Once the check has given up, no further attempt can come.
            VERIFY_EVENTUALLY(heard.contains("the newer content stays") || heard.contains("did not take"));
            QCOMPARE(desktop.content, after);
        }
        VERIFY_EVENTUALLY(!desktop.workflow.holdsSnapshot());
    }

    void aNewCopyDuringTheRestoreCheckStillLetsAWordBeLearned()
    {
        Desktop desktop;
        desktop.writtenAfterRestores = {"newer"};
        QCOMPARE(desktop.capture(false), Status::Ok);
        QCOMPARE(desktop.captured, "selected");
        QCOMPARE(desktop.content, textOnly("newer"));
    }

    void handBackOutlastsOtherActions()
    {
        Desktop desktop;
        desktop.capture();
        desktop.workflow.placeText("placed", 0);
        desktop.workflow.pauseHandBack(true);

        QCOMPARE(desktop.capture(false), Status::Ok);
        desktop.workflow.abandon();
        desktop.selection = {};
        QCOMPARE(desktop.capture(), Status::NothingCopied);
        QCOMPARE(desktop.content, textOnly("placed"));

        desktop.workflow.pauseHandBack(false);
        COMPARE_EVENTUALLY(desktop.content, textOnly("mine"));
    }

    void saysWhenTheClipboardIsLost()
    {
        Desktop desktop;
        const QSignalSpy failures(&desktop.workflow, &ClipboardWorkflow::restoreFailed);
        desktop.restoresIgnored = 3;
        QCOMPARE(desktop.capture(), Status::NotRestored);
        QCOMPARE(desktop.captured, QString());

        QCOMPARE(desktop.capture(), Status::Ok);
        desktop.restoresIgnored = 3;
        desktop.workflow.placeText("placed", 0);
        COMPARE_EVENTUALLY(failures.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestClipboardWorkflow)

#include "tst_clipboardworkflow.moc"
