// Key texts as the listeners deliver them: usually one character, sometimes a whole commit of an input method. The
// first byte of the input picks the installed layouts and the sensitivity; the rest is typed, one code point a key,
// except that text between two U+001F characters comes as one key.

#include "fuzzing.h"

#include "detection/mismatchdetector.h"
#include "testing/keyboard.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

/// Every layout against English, and a few sets of three.
const QList<QStringList> layoutSets = {
    {u"us"_s, u"ru"_s},          {u"ru"_s, u"us"_s},          {u"us"_s, u"gr"_s},          {u"gr"_s, u"us"_s},
    {u"us"_s, u"uk"_s},          {u"us"_s, u"he"_s},          {u"he"_s, u"us"_s},          {u"us"_s, u"ar"_s},
    {u"us"_s, u"de"_s},          {u"fr"_s, u"us"_s},          {u"us"_s, u"fr"_s},          {u"de"_s, u"us"_s},
    {u"us"_s, u"ru"_s, u"gr"_s}, {u"us"_s, u"uk"_s, u"ar"_s}, {u"uk"_s, u"ru"_s, u"us"_s}, {u"us"_s, u"ru"_s, u"he"_s},
};

MismatchDetector &detectorFor(qsizetype set)
{
    static std::vector<std::unique_ptr<MismatchDetector>> detectors(size_t(layoutSets.size()));
    auto &detector = detectors[size_t(set)];
    if (!detector) {
        const QString learned = Fuzzing::folder() + u"/learned-%1.json"_s.arg(set);
        detector = std::make_unique<MismatchDetector>(learned);
        installLayouts(*detector, layoutSets[set]);
        QObject::connect(detector.get(), &MismatchDetector::mismatchDetected,
                         [](const QString &intended, const QString &current, const QString &layout,
                            const QString &sample, const QString &corrected) {
                             FUZZ_CHECK(intended != current && !layout.isEmpty());
                             FUZZ_CHECK(!sample.isEmpty() && !corrected.isEmpty());
                         });
    }
    return *detector;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    MismatchDetector &detector = detectorFor(data[0] % layoutSets.size());
    detector.reset();
    detector.setActiveLayout(layoutSets[data[0] % layoutSets.size()].first());
    static const MismatchDetector::Sensitivity sensitivities[] = {MismatchDetector::Sensitivity::Aggressive,
                                                                  MismatchDetector::Sensitivity::Balanced,
                                                                  MismatchDetector::Sensitivity::Conservative};
    detector.applySensitivity(sensitivities[(data[0] / layoutSets.size()) % 3]);
    detector.setCooldownMs(0);

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    QString commit;
    bool inCommit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit == u'\x1f') {
            if (inCommit)
                detector.processKey(std::exchange(commit, {}));
            inCommit = !inCommit;
        } else if (inCommit) {
            commit += unit;
        } else if (unit.isHighSurrogate() && i + 1 < text.size()) {
            detector.processKey(text.mid(i++, 2));
        } else {
            detector.processKey(unit);
        }
    }
    detector.processKey(u" "_s);
    return 0;
}
