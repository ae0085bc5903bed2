#include "testing/files.h"
#include "testing/soundserver.h"
#include "testing/waiting.h"
#include "ui/kit/soundqueue.h"

#include <QSignalSpy>
#include <QSoundEffect>

#include <span>

class TestSounds : public QObject
{
    Q_OBJECT

private:
    SoundServer m_server;

private Q_SLOTS:
    void samplesLoadAndNeitherClickNorClip()
    {
        const QStringList names = entriesOf(":/resources/sounds");
        QCOMPARE(names.size(), 11);
        for (const QString &name : names) {
            QSoundEffect effect;
            effect.setSource(QUrl("qrc:/resources/sounds/" + name));
            COMPARE_EVENTUALLY(effect.status(), QSoundEffect::Ready);

            constexpr int headerSize = 44;
            const QByteArray bytes = readFile(":/resources/sounds/" + name).sliced(headerSize);
            const std::span samples(reinterpret_cast<const qint16 *>(bytes.constData()), bytes.size() / 2);
            const auto [lowest, highest] = std::ranges::minmax(samples);
            QVERIFY2(samples.front() == 0 && samples.back() == 0, qPrintable(name));
            QVERIFY2(lowest > -24'000 && highest < 24'000 && highest > 3000, qPrintable(name));
        }
    }

    void playsOnceWhenLoaded()
    {
        QSoundEffect effect;
        const QSignalSpy playing(&effect, &QSoundEffect::playingChanged);
        effect.setSource(QUrl("qrc:/resources/sounds/blip.wav"));
        QCOMPARE(playOrQueue(&effect), PlayResult::Queued);
        QCOMPARE(playOrQueue(&effect), PlayResult::Queued);
        VERIFY_EVENTUALLY(!playing.isEmpty() && !effect.isPlaying());

        // The play that waited is spent: loading another sound must not set it off again.
        effect.setSource(QUrl("qrc:/resources/sounds/typewriter.wav"));
        COMPARE_EVENTUALLY(effect.status(), QSoundEffect::Ready);
        QVERIFY(!effect.isPlaying());
        QCOMPARE(playOrQueue(&effect), PlayResult::Played);
        QVERIFY(effect.isPlaying());
    }

    void failureIsToldToTheFirstWhoAsked()
    {
        QStringList told;
        QSoundEffect effect;
        QCOMPARE(playOrQueue(nullptr), PlayResult::Unavailable);
        QCOMPARE(playOrQueue(&effect, [&] { told.append("without a source"); }), PlayResult::Unavailable);

        effect.setSource(QUrl("qrc:/resources/icons/tolvane.svg"));
        QCOMPARE(playOrQueue(&effect, [&] { told.append("first"); }), PlayResult::Queued);
        QCOMPARE(playOrQueue(&effect, [&] { told.append("second"); }), PlayResult::Queued);
        COMPARE_EVENTUALLY(effect.status(), QSoundEffect::Error);
        QCOMPARE(playOrQueue(&effect, [&] { told.append("afterwards"); }), PlayResult::Unavailable);
        QCOMPARE(told, {"first"});
    }
};

QTEST_GUILESS_MAIN(TestSounds)
#include "tst_sounds.moc"
