#include "support/settingsstore.h"
#include "testing/testdesktop.h"
#include "ui/mainwindow/cardpresenter.h"
#include "ui/mainwindow/toastcoordinator.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using CardKind = ToastCoordinator::CardKind;

class TestToastCoordinator : public QObject
{
    Q_OBJECT

private:
    Notification *show(CardKind kind)
    {
        Notification *card = m_toasts->card(Notification::Corner::Bottom);
        m_toasts->setKind(kind);
        card->showMessage("Title", "Message", Notification::Type::Warning, 0);
        return card;
    }

    void beginBothWarnings()
    {
        m_toasts->mismatchWarning().begin("ru", "ghbdtn");
        m_toasts->setSwitchedForWarning(true);
        m_toasts->imeWarning().begin("ja", "hello");
        m_toasts->setImeWarningWindow(7);
        m_toasts->startExpiryTimer();
    }

    QTimer *expiryTimer() const { return m_toasts->findChild<QTimer *>(); }

    /// Moves the clock on to when the timer is due, and has it fire now.
    void runOutTheTimer()
    {
        QVERIFY(expiryTimer()->isActive());
        m_now += expiryTimer()->interval();
        const QSignalSpy timeouts(expiryTimer(), &QTimer::timeout);
        expiryTimer()->start(0);
        COMPARE_EVENTUALLY(timeouts.size(), 1);
    }

    SettingsStore m_settings;
    qint64 m_now = 0;
    std::unique_ptr<ToastCoordinator> m_toasts;

private Q_SLOTS:
    void init()
    {
        m_settings = {};
        m_toasts = std::make_unique<ToastCoordinator>(&m_settings, nullptr, [this] { return m_now; });
    }

    void cleanup() { m_toasts.reset(); }

    void dismissalEndsTheWarningOnTheCardAndNoOther()
    {
        const QSignalSpy ends(m_toasts.get(), &ToastCoordinator::warningEnded);
        beginBothWarnings();
        show(CardKind::PlainToast)->hide();
        QVERIFY(m_toasts->kind() == CardKind::NoCard && ends.isEmpty());

        show(CardKind::MismatchWarning)->hide();
        QVERIFY(!m_toasts->mismatchWarningActive() && !m_toasts->switchedForWarning());
        QVERIFY(m_toasts->imeWarningActive());

        show(CardKind::ImeWarning)->hide();
        QVERIFY(!m_toasts->imeWarningActive() && m_toasts->imeWarningWindow() == 0);
        QCOMPARE(ends.size(), 2);
    }

    void endingFadesOnlyItsOwnCard()
    {
        m_toasts->endImeWarning(true);
        beginBothWarnings();
        const Notification *card = show(CardKind::ImeWarning);
        m_toasts->endMismatchWarning(true);
        COMPARE_EVENTUALLY(card->findChild<QAbstractAnimation *>()->state(), QAbstractAnimation::Stopped);
        QVERIFY(m_toasts->isShowing(CardKind::ImeWarning) && !m_toasts->mismatchWarningActive());

        m_toasts->endImeWarning(true);
        QCOMPARE(m_toasts->kind(), CardKind::NoCard);
        VERIFY_EVENTUALLY(!card->isVisible());
    }

    void warningOutlivesItsCardButIsThenForgotten_data()
    {
        QTest::addColumn<int>("toastSeconds");
        QTest::addColumn<int>("activeMs");
        QTest::newRow("short cards") << 5 << 15'000;
        QTest::newRow("long cards") << 20 << 20'000;
    }

    void warningOutlivesItsCardButIsThenForgotten()
    {
        QFETCH(int, toastSeconds);
        QFETCH(int, activeMs);
        m_settings.setToastSeconds(toastSeconds);
        const qint64 began = m_now;
        beginBothWarnings();
        show(CardKind::PlainToast);

        m_now = began + activeMs;
        QVERIFY(m_toasts->mismatchWarningActive() && m_toasts->imeWarningActive());
        ++m_now;
        QVERIFY(!m_toasts->mismatchWarningActive() && !m_toasts->imeWarningActive());

        m_now = began;
        runOutTheTimer();
        QVERIFY(!m_toasts->mismatchWarning().hasSample() && !m_toasts->imeWarning().hasSample());
    }

    void warningLastsAsLongAsItsCardIsUp()
    {
        beginBothWarnings();
        show(CardKind::MismatchWarning);
        runOutTheTimer();
        runOutTheTimer();
        QVERIFY(m_toasts->mismatchWarningActive());
        QCOMPARE(m_toasts->mismatchWarning().sample(), "ghbdtn");
    }

    void anOfferBelongsToItsCard()
    {
        const auto offersAfter = [&](const std::function<void()> &step) {
            m_toasts->setLastMismatch("word", "en");
            m_toasts->setSwitchTarget("gr");
            step();
            return m_toasts->offeredWord() + m_toasts->offeredLanguage() + m_toasts->switchTarget();
        };
        QCOMPARE(offersAfter([&] { show(CardKind::PlainToast); }), "");
        QCOMPARE(offersAfter([&] { show(CardKind::LearnOffer); }), "worden");
        QCOMPARE(offersAfter([&] { show(CardKind::SwitchOffer); }), "gr");
        QCOMPARE(offersAfter([&] { m_toasts->existingCard()->hide(); }), "");
    }

    void aSetupOfferWaitsForItsAnswer()
    {
        CardPresenter cards(m_settings);
        Notification &card = cards.card();
        const auto offerShown = [&] {
            return cards.toasts().isShowing(CardKind::SetupOffer) && card.findChild<QLabel *>("toastTitle")->isVisible()
                   && card.findChild<QPushButton *>("toastActionButton")->isVisible();
        };
        const auto cardGoes = [&] {
            card.fadeOut();
            VERIFY_EVENTUALLY(!card.isVisible());
            // A card that comes back comes once the hiding is over.
            QCoreApplication::sendPostedEvents();
        };
        const auto offer = [&] { cards.showSetupOffer("Offer", "Take it?", "Set up…"); };

        // After the card on the screen, whole.
        cards.showInfoToast("Info", "Something");
        cards.afterCurrentCard(offer);
        QVERIFY(!offerShown());
        cardGoes();
        QVERIFY(offerShown());
        cards.dismissTransientInfoToast();
        QVERIFY(offerShown());

        // Cards that take its place give it back once they have gone.
        cards.showInfoToast("Info", "Something");
        cards.showWarningToast("Warning", "Something else");
        QCOMPARE(cards.toasts().kind(), CardKind::PlainToast);
        cardGoes();
        QVERIFY(offerShown());
        QCOMPARE(card.accessibleName(), "Offer. Take it?");

        // Closed, taken up or withdrawn, also while it waits for its turn, it is gone for good.
        const QList<std::function<void()>> ends{
            cardGoes,
            [&] { cards.acceptSetupOffer(); },
            [&] {
                cards.showInfoToast("Info", "Something");
                cards.withdrawSetupOffer();
            },
        };
        for (const std::function<void()> &end : ends) {
            if (!offerShown())
                offer();
            end();
            VERIFY_EVENTUALLY(!card.isVisible() || !cards.toasts().isShowing(CardKind::SetupOffer));
            if (card.isVisible())
                cardGoes();
            cards.showInfoToast("Info", "Something");
            cardGoes();
            QVERIFY(!card.isVisible());
        }
    }
};

DESKTOP_TEST_MAIN(TestToastCoordinator, QApplication)
#include "tst_toastcoordinator.moc"
