#include "input/imestatewatcher.h"
#include "input/layoutdetector.h"
#include "input/x11/x11keylistener.h"
#include "testing/testdesktop.h"
#include "testing/textfield.h"

#include <QSignalSpy>

class TestLayoutDetector : public QObject
{
    Q_OBJECT

private:
    /// What has been emitted since the last call.
    QStringList news() { return std::exchange(m_news, {}); }

    void watch(const QStringList &layouts)
    {
        desktop().setLayouts(layouts);
        // A running listener is what notices a new keymap.
        m_listener = std::make_unique<X11KeyListener>();
        QVERIFY(m_listener->start());
        m_detector = std::make_unique<LayoutDetector>();
        connect(m_detector.get(), &LayoutDetector::layoutChanged, this,
                [this](const QString &code, const QString &name) { m_news.append(code + ' ' + name); });
        connect(m_detector.get(), &LayoutDetector::installedLayoutsChanged, this,
                [this](const QStringList &codes) { m_news.append(codes.join(',')); });
        connect(m_detector.get(), &LayoutDetector::focusChanged, this, [this] { m_news.append("focus"); });
        connect(m_detector.get(), &LayoutDetector::foregroundAppChanged, this,
                [this](const QString &exe) { m_news.append("app " + exe); });
    }

    std::unique_ptr<X11KeyListener> m_listener;
    std::unique_ptr<LayoutDetector> m_detector;
    QStringList m_news;

private Q_SLOTS:
    void cleanup()
    {
        m_detector.reset();
        m_listener.reset();
        m_news.clear();
    }

    void followsTheLayoutsByItself()
    {
        watch({"pl", "gr"});
        m_detector->announce();
        QCOMPARE(news(), {"us English"});

        desktop().lockLayout(1);
        COMPARE_EVENTUALLY(m_news, QStringList{"gr Greek"});
        news();

        desktop().setLayouts({"uk", "us"});
        VERIFY_EVENTUALLY(m_news.contains("uk,us") && m_detector->currentLayoutHandle() == 0x422);
        QCOMPARE(m_news.count("uk,us"), 1);
        QCOMPARE(m_detector->currentLayoutCode(), "uk");
    }

    void adoptsTheLayoutOfAKey()
    {
        watch({"us", "ru", "gb"});
        for (const LayoutHandle handle : {0x10419, 0x10419, 0, 0x10415, 0x409, 0x20409})
            m_detector->observeLayoutHandle(handle);
        QCOMPARE(news(), QStringList({"ru Russian", "us English"}));
        QCOMPARE(m_detector->currentLayoutHandle(), 0x20409U);

        m_detector->updateCurrentLayout();
        QCOMPARE(news(), QStringList());
    }

    void followsTheFocus()
    {
        watch({"us"});
        std::optional<TextField> first(std::in_place);
        m_detector->updateCurrentLayout();
        QCOMPARE(news(), {"app zenity"});

        std::optional<TextField> second(std::in_place);
        m_detector->updateCurrentLayout();
        QCOMPARE(news(), {"focus"});

        first.reset();
        second.reset();
        COMPARE_EVENTUALLY(m_news, QStringList{"app "});
        news();

        const TextField third;
        m_detector->updateCurrentLayout();
        QCOMPARE(news(), QStringList({"focus", "app zenity"}));
    }

    void inputMethodIsNeverOpenHere()
    {
        ImeStateWatcher watcher;
        const QSignalSpy states(&watcher, &ImeStateWatcher::imeStateChanged);
        watcher.announce();
        watcher.setCjkPresent(hasCjkLayout({"us", "ja"}));
        watcher.setCjkPresent(false);
        QCOMPARE(QList<QVariantList>(states), QList<QVariantList>({{false, false}}));

        std::optional<bool> closed;
        requestImeOff(1, this, [&](bool done) { closed = done; });
        QCOMPARE(closed, false);
    }
};

DESKTOP_TEST_MAIN(TestLayoutDetector, QCoreApplication)
#include "tst_layoutdetector.moc"
