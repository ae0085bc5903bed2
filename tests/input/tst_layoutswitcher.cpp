#include "input/layoutswitchbackoff.h"
#include "input/x11/x11desktop.h"
#include "input/x11/x11platform.h"
#include "testing/testdesktop.h"
#include "testing/textfield.h"

#include <QTimer>

using LayoutSwitcher::Outcome;
using Verdict = LayoutSwitchBackoff::Verdict;

class TestLayoutSwitcher : public QObject
{
    Q_OBJECT

private:
    void switchTo(const QString &code, QObject *context)
    {
        LayoutSwitcher::switchToAsync(code, 0, context, [this](Outcome outcome) { m_outcomes.append(outcome); });
    }

    QList<Outcome> m_outcomes;

private Q_SLOTS:
    void init()
    {
        desktop().setLayouts({"us", "pl", "gr"});
        X11Desktop::invalidateRulesNames();
        LayoutSwitcher::clearSwitchingOverridden();
        m_outcomes.clear();
    }

    void switchThatHolds()
    {
        TextField field;
        QTest::ignoreMessage(QtInfoMsg, "Keyboard layout switched to \"gr\" after 150ms");
        switchTo(" GR ", this);
        desktop().keyboard().type("nai");
        COMPARE_EVENTUALLY(m_outcomes, QList{Outcome::Switched});

        QVERIFY(LayoutSwitcher::switchTo("us"));
        desktop().keyboard().type("yes");
        QCOMPARE(field.finish(), "ναιyes");
        QVERIFY(!LayoutSwitcher::isSwitchingOverridden());
    }

    void switchThatIsTakenBack()
    {
        // Timers fire in the order in which they are due, however late.
        QTimer::singleShot(120, Qt::PreciseTimer, this, [] { desktop().lockLayout(0); });
        switchTo("gr", this);
        QCOMPARE(desktop().activeLayout(), 2);
        COMPARE_EVENTUALLY(m_outcomes, QList{Outcome::NotSwitched});
        QVERIFY(LayoutSwitcher::isSwitchingOverridden());
    }

    void failureIsNoVerdictWhereTheDesktopTakesNothingBack()
    {
        struct Failing : X11Platform
        {
            bool activateLayout(LayoutHandle) override { return true; }
            bool desktopMayRevertLayout() const override { return false; }
        };
        DesktopPlatform::replace(std::make_unique<Failing>());
        QVERIFY(!LayoutSwitcher::switchTo("gr"));
        DesktopPlatform::replace(nullptr);
        QVERIFY(!LayoutSwitcher::isSwitchingOverridden());

        LayoutSwitcher::setSwitchingOverridden(true);
        DesktopPlatform::replace(std::make_unique<Failing>());
        QVERIFY(!LayoutSwitcher::isSwitchingOverridden());
        DesktopPlatform::replace(nullptr);
    }

    void switchThatCannotBeAttempted()
    {
        QTest::ignoreMessage(QtWarningMsg, "Cannot switch keyboard layout: unknown language code \"pl\"");
        switchTo("pl", this);
        QTest::ignoreMessage(QtWarningMsg, "No installed keyboard layout provides \"ru\"");
        switchTo("ru", this);
        QCOMPARE(m_outcomes, QList<Outcome>(2, Outcome::NotAttempted));
        QCOMPARE(desktop().activeLayout(), 0);
    }

    void noOutcomeOnceTheContextIsGone()
    {
        switchTo("gr", std::make_unique<QObject>().get());
        switchTo("us", this);
        VERIFY_EVENTUALLY(!m_outcomes.isEmpty());
        QCOMPARE(m_outcomes, QList{Outcome::Switched});
    }

    void onlyArabicAcceptsAnotherRegion()
    {
        const QList<LayoutHandle> installed = {0, 0x10807, 0x20C01};
        QCOMPARE(LayoutSwitcher::pickLayout("de", installed), 0U);
        QCOMPARE(LayoutSwitcher::pickLayout("ar", installed), 0x20C01U);
    }

    void sessionKey()
    {
        QCOMPARE(LayoutSwitcher::sessionKeyFor("x11", "", " KDE "), "x11:kde");
        QVERIFY(LayoutSwitcher::sessionKeyFor("x11", "wayland-0", "KDE").isNull());
    }

    void backOff()
    {
        const struct
        {
            qint64 timeMs;
            Outcome outcome;
            Verdict verdict;
        } steps[] = {
            {0, Outcome::NotSwitched, Verdict::Offer},
            {1000, Outcome::NotSwitched, Verdict::Skip},
            {999, Outcome::NotAttempted, Verdict::Offer},
            {120'999, Outcome::TargetClosed, Verdict::Skip},
            {121'000, Outcome::NotAttempted, Verdict::Offer},
            {200'000, Outcome::NotSwitched, Verdict::Skip},
            {200'001, Outcome::Switched, Verdict::Offer},
            {200'002, Outcome::NotSwitched, Verdict::Offer},
            {200'003, Outcome::TargetStoppedAnswering, Verdict::Never},
            {900'000, Outcome::NotSwitched, Verdict::Never},
            {900'001, Outcome::Switched, Verdict::Offer},
        };
        qint64 now = 0;
        LayoutSwitchBackoff backoff([&] { return now; });
        for (const auto &[timeMs, outcome, verdict] : steps) {
            now = timeMs;
            backoff.record(" Editor", outcome);
            backoff.record(" ", outcome);
            QCOMPARE(backoff.verdict("editor "), verdict);
            QVERIFY(backoff.shouldOffer("browser") && backoff.shouldOffer(""));
        }
    }
};

DESKTOP_TEST_MAIN(TestLayoutSwitcher, QCoreApplication)
#include "tst_layoutswitcher.moc"
