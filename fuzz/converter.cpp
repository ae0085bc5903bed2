// Any selected text, converted as if it had been typed on the wrong layout. The first byte of the input picks the
// installed layouts and whether words follow the majority.

#include "fuzzing.h"

#include "detection/mismatchdetector.h"
#include "testing/keyboard.h"

using namespace Qt::StringLiterals;

namespace {

const QList<QStringList> layoutSets = {
    {u"us"_s, u"ru"_s}, {u"ru"_s, u"us"_s}, {u"us"_s, u"gr"_s},          {u"us"_s, u"uk"_s},
    {u"us"_s, u"he"_s}, {u"us"_s, u"ar"_s}, {u"us"_s, u"de"_s},          {u"fr"_s, u"us"_s},
    {u"de"_s, u"us"_s}, {u"gr"_s, u"us"_s}, {u"us"_s, u"ru"_s, u"gr"_s}, {u"us"_s, u"uk"_s, u"ar"_s, u"he"_s},
};

MismatchDetector &detectorFor(qsizetype set)
{
    static std::vector<std::unique_ptr<MismatchDetector>> detectors(size_t(layoutSets.size()));
    auto &detector = detectors[size_t(set)];
    if (!detector) {
        detector = std::make_unique<MismatchDetector>(Fuzzing::folder() + u"/learned-%1.json"_s.arg(set));
        installLayouts(*detector, layoutSets[set]);
    }
    return *detector;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    TextConverter &converter = detectorFor(data[0] % layoutSets.size()).converter();
    converter.setFollowMajority((data[0] / layoutSets.size()) % 2 == 1);

    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    TextConverter::Report report;
    const QString converted = converter.convert(text, &report);
    FUZZ_CHECK(converted.count(u'\n') == text.count(u'\n'));
    FUZZ_CHECK(report.withheldCount >= 0 && (report.withheldCount == 0) == report.withheldWord.isEmpty());
    if (converted == text)
        FUZZ_CHECK(report.convertedLanguage.isEmpty());
    return 0;
}
