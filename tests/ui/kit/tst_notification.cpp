#include "testing/testdesktop.h"
#include "testing/textfield.h"
#include "ui/kit/cardtext.h"
#include "ui/kit/messagedialog.h"
#include "ui/kit/notification.h"
#include "ui/kit/theme.h"
#include "ui/kit/tooltips.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>

using Type = Notification::Type;

namespace {

constexpr int staysMs = 0;
constexpr int briefMs = 50;
constexpr int longMs = 600'000;
constexpr QPoint offTheCard(0, 0);
constexpr QPoint onTheBottomCard(1000, 650);

} // namespace

class TestNotification : public QObject
{
    Q_OBJECT

private:
    template<typename Widget = QLabel>
    Widget *part(const char *name) const
    {
        return m_card->findChild<Widget *>(name);
    }

    [[nodiscard]] bool isOnScreen() const
    {
        return QTest::qWaitForWindowExposed(m_card.get(), 30'000) && eventually([&] { return opacity() == 1; });
    }

    double opacity() const { return m_card->findChild<QGraphicsOpacityEffect *>()->opacity(); }

    /// By the server's word: Qt's own idea of where the card is can lag.
    QPoint centerOf(const QWidget *widget) const
    {
        return desktop().geometryOf(m_card->winId()).topLeft() + widget->mapTo(m_card.get(), widget->rect().center());
    }

    void click(const QWidget *widget) { desktop().click(centerOf(widget)); }

    /// Returns when a countdown that began before the call, and was not held, has run out and faded.
    static void outlastABriefCard()
    {
        Notification other;
        other.setPosition(Notification::Corner::Top);
        other.showMessage("Other", {}, Type::Success, 4 * briefMs);
        waitUntil("the other card is gone", [&] { return !other.isVisible(); });
    }

    std::unique_ptr<Notification> m_card;

private Q_SLOTS:
    void initTestCase() { Theme::apply(qApp, Theme::Palette::Dark); }

    void init()
    {
        desktop().movePointer(offTheCard);
        m_card = std::make_unique<Notification>();
    }

    void cleanup() { m_card.reset(); }

    void appearsInItsCornerAndLeavesTheFocusAlone_data()
    {
        QTest::addColumn<Notification::Corner>("corner");
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QRect>("place");
        // The screen is 1280 by 800, less 28 for the tray.
        QTest::newRow("bottom") << Notification::Corner::Bottom << "x11" << QRect(850, 576, 410, 176);
        QTest::newRow("top") << Notification::Corner::Top << "x11" << QRect(850, 20, 410, 176);
        QTest::newRow("unmanaged") << Notification::Corner::Bottom << "wayland" << QRect(850, 576, 410, 176);
    }

    void appearsInItsCornerAndLeavesTheFocusAlone()
    {
        QFETCH(Notification::Corner, corner);
        QFETCH(QString, sessionType);
        TextField field;
        const ScopedEnvironment session("XDG_SESSION_TYPE", sessionType);
        m_card = std::make_unique<Notification>();
        const QSignalSpy clicks(m_card.get(), &Notification::clicked);
        const QSignalSpy actions(m_card.get(), &Notification::actionClicked);

        desktop().keyboard().type("before ");
        m_card->setPosition(corner);
        m_card->showMessage("Title", "Message", Type::Error, longMs, "Act");
        QVERIFY(isOnScreen());
        const QRect place = desktop().geometryOf(m_card->winId());
        QTEST(place, "place");
        COMPARE_EVENTUALLY(desktop().screenshot().pixelColor(place.topLeft() + QPoint(20, 20)), QColor("#ff2400"));
        const bool managed = desktop().numbersOf(desktop().rootWindow(), "_NET_CLIENT_LIST").contains(m_card->winId());
        QCOMPARE(managed, sessionType == "x11");
        desktop().keyboard().type("shown ");

        click(part<QPushButton>("toastActionButton"));
        COMPARE_EVENTUALLY(actions.size(), 1);
        QVERIFY(clicks.isEmpty());
        click(m_card.get());
        VERIFY_EVENTUALLY(!m_card->isVisible());
        QCOMPARE(clicks.size(), 1);

        desktop().movePointer(offTheCard);
        m_card->showMessage("Title", "Message", Type::Success, briefMs);
        QVERIFY(!part("toastIcon")->pixmap().isNull());
        VERIFY_EVENTUALLY(!m_card->isVisible());

        desktop().keyboard().type("after");
        QCOMPARE(desktop().focusedWindow(), field.window());
        QCOMPARE(field.finish(), "before shown after");
    }

    void forgetsItsTextsWhenItGoes()
    {
        const QSignalSpy dismissals(m_card.get(), &Notification::dismissed);
        m_card->setActionHotkey("Alt+K", "Alt+N");
        m_card->showComparison("Title", "Typed", "ghbdtn", "Meant", "привет", Type::Warning, briefMs, "Learn",
                               "Switch");
        QCOMPARE(m_card->accessibleName(), "Title. Typed: ghbdtn. Meant: привет.");
        QCOMPARE(m_card->accessibleDescription(), "Switch (press Alt+K). Learn (press Alt+N)");
        QVERIFY(m_card->hasContent());

        COMPARE_EVENTUALLY(dismissals.size(), 1);
        QVERIFY(!m_card->isVisible() && !m_card->hasContent());
    }

    void pointerHoldsTheCountdown_data()
    {
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<bool>("newContentHeld");
        QTest::newRow("x11") << "x11" << true;
        // X would tell of a pointer on the new content that has long moved on over another program's window.
        QTest::newRow("wayland") << "wayland" << false;
    }

    void pointerHoldsTheCountdown()
    {
        QFETCH(QString, sessionType);
        QFETCH(bool, newContentHeld);
        const ScopedEnvironment session("XDG_SESSION_TYPE", sessionType);
        m_card = std::make_unique<Notification>();
        const QSignalSpy hovers(m_card.get(), &Notification::hoverChanged);
        m_card->showMessage("Title", {}, Type::Warning, longMs);
        QVERIFY(isOnScreen());
        const Countdown *countdown = m_card->findChild<Countdown *>();
        desktop().movePointer(onTheBottomCard);
        COMPARE_EVENTUALLY(hovers.size(), 1);
        const double left = countdown->shareLeft();
        outlastABriefCard();
        QVERIFY(left < 1 && countdown->shareLeft() == left);

        desktop().movePointer(offTheCard);
        COMPARE_EVENTUALLY(QList<QVariantList>(hovers), QList<QVariantList>({{true}, {false}}));
        VERIFY_EVENTUALLY(countdown->shareLeft() < left);
        const QList<QTimer *> timers = countdown->findChildren<QTimer *>();
        QCOMPARE((*std::ranges::find_if(timers, &QTimer::isSingleShot))->interval(), qRound(left * longMs));

        // New content under the pointer gets no event to tell it so.
        desktop().movePointer(onTheBottomCard);
        COMPARE_EVENTUALLY(hovers.size(), 3);
        m_card->showMessage("Next", {}, Type::Warning, briefMs);
        QCOMPARE(hovers.last(), QVariantList{newContentHeld});
        outlastABriefCard();
        QCOMPARE(m_card->isVisible(), newContentHeld);
    }

    void cardUnderARestingPointerWaitsUntilTheUserTypes()
    {
        desktop().movePointer(onTheBottomCard);
        m_card->showMessage("Title", {}, Type::Warning, briefMs);
        VERIFY_EVENTUALLY(m_card->underMouse());
        outlastABriefCard();
        QVERIFY(m_card->isVisible());

        m_card->resumeIfHeld();
        VERIFY_EVENTUALLY(!m_card->isVisible());
    }

    /// Under Wayland, X hears of the pointer only while it is over one of X's own windows, and keeps it where it last
    /// was there: a card mapped there is entered, and hears no more, while the user's pointer is over another
    /// program's window. X11 does the same for a pointer that rests where the card comes.
    void onWaylandOnlyAPointerThatMovesOnTheCardHolds()
    {
        const ScopedEnvironment session("XDG_SESSION_TYPE", "wayland");
        m_card = std::make_unique<Notification>();
        const QSignalSpy hovers(m_card.get(), &Notification::hoverChanged);
        const Countdown *countdown = m_card->findChild<Countdown *>();
        desktop().movePointer(onTheBottomCard);
        m_card->showMessage("Title", {}, Type::Warning, longMs);
        VERIFY_EVENTUALLY(m_card->underMouse());
        const double entered = countdown->shareLeft();
        VERIFY_EVENTUALLY(countdown->shareLeft() < entered);
        m_card->showMessage("Next", {}, Type::Warning, briefMs);
        VERIFY_EVENTUALLY(!m_card->isVisible());
        QVERIFY(hovers.isEmpty());

        m_card->showMessage("Title", {}, Type::Warning, longMs);
        VERIFY_EVENTUALLY(m_card->underMouse());
        desktop().movePointer(onTheBottomCard + QPoint(1, 0));
        COMPARE_EVENTUALLY(hovers.size(), 1);
        const double left = countdown->shareLeft();
        outlastABriefCard();
        QVERIFY(left < 1 && countdown->shareLeft() == left);

        // Typing lets it go on, as it does on X11, until the pointer leaves and comes back.
        m_card->resumeIfHeld();
        desktop().movePointer(onTheBottomCard);
        outlastABriefCard();
        QVERIFY(countdown->shareLeft() < left);
        QCOMPARE(QList<QVariantList>(hovers), QList<QVariantList>({{true}, {false}}));
    }

    void pointerThatCouldNotLetGoDoesNotHold_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<bool>("behindADialog");
        QTest::newRow("in a corner that is cut off") << QPoint(850, 576) << false;
        QTest::newRow("while a dialog takes all input") << onTheBottomCard << true;
    }

    void pointerThatCouldNotLetGoDoesNotHold()
    {
        QFETCH(QPoint, pointer);
        QFETCH(bool, behindADialog);
        QWidget dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.setVisible(behindADialog);
        desktop().movePointer(pointer);
        m_card->showMessage("Title", {}, Type::Warning, briefMs);
        desktop().movePointer(offTheCard);
        VERIFY_EVENTUALLY(!m_card->isVisible());
    }

    void tooltipGivesTheFullTextAndGoesWithIt()
    {
        const auto tip = [] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            const auto label = std::ranges::find(windows, "tolvaneCustomTooltip", &QObject::objectName);
            return (*label)->isVisible() ? qobject_cast<QLabel *>(*label)->text() : QString();
        };
        Theme::installCustomTooltips();
        m_card->showComparison("Title", "Typed", "first", "Meant", "word", Type::Warning, staysMs);
        QVERIFY(isOnScreen());
        desktop().movePointer(centerOf(part("toastBeforeText")));
        COMPARE_EVENTUALLY(tip(), "first");
        m_card->showComparison("Title", "Typed", "second", "Meant", "word", Type::Warning, staysMs);
        QCOMPARE(tip(), "");
    }

    void newContentComesToThePresentWorkspace()
    {
        const QSignalSpy dismissals(m_card.get(), &Notification::dismissed);
        m_card->showMessage("Title", {}, Type::Warning, staysMs);
        QVERIFY(isOnScreen());
        desktop().switchWorkspace(1);
        const auto back = qScopeGuard([] { desktop().switchWorkspace(0); });
        VERIFY_EVENTUALLY(!m_card->windowHandle()->isExposed());

        m_card->showMessage("Next", {}, Type::Error, staysMs);
        COMPARE_EVENTUALLY(desktop().screenshot().pixelColor(870, 596), QColor("#ff2400"));
        QVERIFY(dismissals.isEmpty() && m_card->hasContent());
    }

    void stripShrinksFromTheRight()
    {
        const auto stripLength = [&] {
            const QImage image = m_card->grab().toImage();
            int x = 42;
            while (x < image.width() && image.pixelColor(x, 27) == Theme::color("success_rail"))
                ++x;
            return x - 42;
        };
        m_card->showMessage("Title", {}, Type::Success, staysMs);
        QVERIFY(isOnScreen());
        QCOMPARE(stripLength(), 0);

        m_card->showMessage("Title", {}, Type::Success, 60'000);
        VERIFY_EVENTUALLY(stripLength() > 300 && stripLength() < 368);
    }

    void newContentReplacesACardThatIsFading()
    {
        const QSignalSpy dismissals(m_card.get(), &Notification::dismissed);
        m_card->showComparison("Old", "a", "b", "c", "d", Type::Warning, briefMs, "Act");
        m_card->setActionEnabled(false);
        m_card->fadeOut();
        m_card->findChild<QPropertyAnimation *>()->setCurrentTime(100);
        QVERIFY(opacity() < 0.5);

        m_card->showMessage("New", "Text", Type::Success, staysMs, "Again");
        QCOMPARE(opacity(), 0.55);
        outlastABriefCard();
        QVERIFY(isOnScreen() && dismissals.isEmpty());
        QCOMPARE(m_card->accessibleName(), "New. Text");
        QVERIFY(!part("toastBeforeText")->isVisible() && part("toastBeforeText")->toolTip().isEmpty());
        QVERIFY(part<QPushButton>("toastActionButton")->isEnabled());
    }

    void clickDoesNotCloseItsOwnAnswer()
    {
        connect(m_card.get(), &Notification::clicked, this, [&] { m_card->showMessage("Failed", {}, Type::Error, 0); });
        m_card->showMessage("Title", {}, Type::Warning, staysMs);
        QVERIFY(isOnScreen());
        click(m_card.get());
        COMPARE_EVENTUALLY(part("toastTitle")->text(), "Failed");
        outlastABriefCard();
        QVERIFY(isOnScreen());
    }

    /// The program's own boxes, with and without a window of their own to belong to, leave the card to the pointer.
    void takesAClickWhileABoxIsOpen_data()
    {
        QTest::addColumn<bool>("withParent");
        QTest::newRow("a box of a window") << true;
        QTest::newRow("a box of its own") << false;
    }

    void takesAClickWhileABoxIsOpen()
    {
        QFETCH(bool, withParent);
        QWidget window;
        window.resize(300, 200);
        window.show();
        // Shown as its static functions show it, without their nested event loop.
        MessageDialog box("Box", "Text", {}, {"OK"}, withParent ? &window : nullptr,
                          MessageDialog::Severity::Information, 0);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(QApplication::activeModalWidget(), &box);
        const QSignalSpy clicks(m_card.get(), &Notification::clicked);
        m_card->showComparison("Title", "Typed", "ghbdtn", "Meant", "привет", Type::Warning, staysMs);
        QVERIFY(isOnScreen());
        click(part<QWidget>("toastBeforePanel"));
        COMPARE_EVENTUALLY(clicks.count(), 1);
    }

    void withoutCloseOnClickOnlyTheButtonCloses()
    {
        const QSignalSpy clicks(m_card.get(), &Notification::clicked);
        m_card->showMessage("Title", {}, Type::Warning, staysMs);
        QCOMPARE(part("toastPrimaryHint")->text(), "Click the card to close");
        m_card->setCloseOnClick(false);
        m_card->showMessage("Title", {}, Type::Warning, staysMs);
        QVERIFY(isOnScreen() && !part("toastPrimaryHint")->isVisible());

        click(m_card.get());
        COMPARE_EVENTUALLY(clicks.size(), 1);
        outlastABriefCard();
        QVERIFY(m_card->isVisible());
        click(part<QPushButton>("toastCloseButton"));
        VERIFY_EVENTUALLY(!m_card->isVisible());
    }

    void neverComesBackEmpty()
    {
        const QSignalSpy dismissals(m_card.get(), &Notification::dismissed);
        m_card->showMessage("Title", {}, Type::Warning, staysMs);
        QVERIFY(isOnScreen());
        runProgram("xdotool", {"windowminimize", QString::number(m_card->winId())});
        VERIFY_EVENTUALLY(!m_card->isVisible());
        QCOMPARE(dismissals.size(), 1);

        m_card->showMessage("Next", {}, Type::Warning, staysMs);
        QVERIFY(isOnScreen());
    }

    void markupIsShownAsItStands()
    {
        const QString text = "<b></b>";
        m_card->showMessage(text, text, Type::Warning, staysMs, {}, text);
        for (const QLabel *label : m_card->findChildren<QLabel *>())
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
        QVERIFY(part("toastTitle")->sizeHint().width() >= part("toastTitle")->fontMetrics().horizontalAdvance(text));
    }

    void longTextsAreShortened()
    {
        const QString many = QString("many words ").repeated(60);
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QString("Toast message does not fit the card and will be cut off; title= "
                                                "\"%1\" chars= 660")
                                            .arg(many)));
        m_card->showMessage(many, many, Type::Warning, staysMs, "Act", many);
        QVERIFY(isOnScreen());
        for (const QLabel *label : {part("toastTitle"), part("toastPrimaryHint")}) {
            QVERIFY(label->text().endsWith(u'…') && label->sizeHint().width() <= label->width());
            QCOMPARE(label->toolTip(), many);
        }

        const QString sentences = QString("Go on. ").repeated(12);
        m_card->showMessage("Title", sentences, Type::Warning, staysMs);
        QCOMPARE(part("toastMessage")->text(), sentences);
        m_card->showMessage("Title", QString(60, 'w'), Type::Warning, staysMs);
        QVERIFY(part("toastMessage")->text().contains('\n'));
        m_card->showMessage("Title", "Go on. Stop.", Type::Warning, staysMs);
        QCOMPARE(part("toastMessage")->text(), "Go on.\nStop.");
    }

    void comparisonsKeepMatching()
    {
        const auto compare = [&](const QString &before, const QString &after) {
            m_card->showComparison("Title", "Typed", before, "Meant", after, Type::Warning, staysMs);
            return QStringList{part("toastBeforeText")->text(), part("toastAfterText")->text()};
        };
        QCOMPARE(compare("שלום  לך", "akuo kl\n"), QStringList({"שלום לך", "akuo kl"}));
        QCOMPARE(part("toastBeforeText")->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(part("toastAfterText")->layoutDirection(), Qt::LeftToRight);

        const QStringList cut = compare(QString("ii ").repeated(40), QString("шш ").repeated(40));
        QVERIFY(cut[0].endsWith("ii…") && cut[1].endsWith("шш…") && cut[0].size() > 10);
        QCOMPARE(cut[0].size(), cut[1].size());

        // One word that cannot be wrapped.
        QVERIFY(compare(QString(60, 'i'), QString(60, u'ш'))[1].endsWith(u'…'));
    }

    void sentences_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::newRow("See e.g. the manual. Then retry!  Done ") << "See e.g. the manual.\nThen retry!\nDone";
        QTest::newRow("  J. Smith, or Ж. Иванов? Yes . No") << " J. Smith, or Ж. Иванов?\nYes . No";
        QTest::newRow("It says (“stop.”) Step 1. Go") << "It says (“stop.”)\nStep 1.\nGo";
        QTest::newRow(") one.\ttwo\nA. three") << ") one.\ttwo\nA. three";
    }

    void sentences() { QTEST(sentencePerLine(QTest::currentDataTag()), "lines"); }
};

DESKTOP_TEST_MAIN(TestNotification, QApplication)
#include "tst_notification.moc"
