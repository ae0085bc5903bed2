#include "detection/textsegments.h"

#include "detection/detectionmodel.h"
#include "detection/keytables.h"
#include "detection/wordforms.h"

namespace {

using Segments = std::vector<Segment>;
using enum Segment::Kind;

QStringView textFromTo(const Segment &first, const Segment &last)
{
    return {first.text.begin(), last.text.end()};
}

Segments tokenise(QStringView text)
{
    Segments segments;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        const bool inWord = !segments.empty() && segments.back().isWord();
        const bool isWordUnit = unit.isLetter() || (unit.isMark() && inWord)
                                || (i + 1 < text.size() && greekDeadKeyCombines(unit, text[i + 1]));

        const Segment segment = {isWordUnit ? Word : Separator, text.sliced(i, 1)};
        if (isWordUnit && inWord)
            segments.back().text = textFromTo(segments.back(), segment);
        else
            segments.push_back(segment);
    }
    return segments;
}

bool readsAsMismatch(QStringView text, const DetectionModel &model)
{
    const QString cleaned = withoutGreekDeadKeys(text.toString());
    if (cleaned.size() > maxWordLength)
        return false;
    const ClassifyHints hints = {.skipEnglish = cleaned.size() != text.size(), .allLatinLayouts = true};
    return model.classify(model.scriptFamily(cleaned), cleaned, hints).isMismatch();
}

/// Joins two words across a symbol that is a letter on the US layout, where that gives a wrong-layout word.
Segments joinAcrossSymbols(const Segments &segments, const DetectionModel &model)
{
    QHash<QStringView, bool> verdicts;
    const auto belongTogether = [&](const Segment &left, const Segment &symbol, const Segment &right) {
        if (!left.isWord() || symbol.isWord() || !right.isWord() || !model.latinSymbolIsUsLetter(symbol.text.front()))
            return false;
        const QStringView combined = textFromTo(left, right);
        if (!verdicts.contains(combined))
            verdicts.insert(combined, readsAsMismatch(combined, model));
        return verdicts.value(combined);
    };

    Segments result;
    result.reserve(segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        if (!result.empty() && i + 1 < segments.size() && belongTogether(result.back(), segments[i], segments[i + 1]))
            result.back().text = textFromTo(result.back(), segments[++i]);
        else
            result.push_back(segments[i]);
    }
    return result;
}

/// Joins a run of words and of US symbols that are German or French letters, where it reads as one word there.
Segments joinLatinLayoutWords(const Segments &segments, const DetectionModel &model)
{
    const auto continuesRun = [&model](const Segment &segment) {
        return segment.isWord() || model.usSymbolIsLatinLetter(segment.text.front());
    };
    const auto isOneWord = [&model](QStringView run) {
        return run.size() <= maxWordLength && std::ranges::any_of(run, [](QChar unit) { return unit.isLetter(); })
               && std::ranges::any_of(run, [&model](QChar unit) { return model.usSymbolIsLatinLetter(unit); })
               && model.readsAsLatinLayoutWord(run.toString());
    };

    Segments result;
    result.reserve(segments.size());
    for (auto start = segments.begin(); start != segments.end();) {
        const auto end = std::find_if_not(start, segments.end(), continuesRun);
        if (end == start) {
            result.push_back(*start++);
            continue;
        }
        if (const QStringView run = textFromTo(*start, *(end - 1)); isOneWord(run))
            result.push_back({JoinedWord, run});
        else
            result.insert(result.end(), start, end);
        start = end;
    }
    return result;
}

/// A semicolon with no blank around it is more likely a letter of a longer word than the end of one.
void skipWordsAroundLoneSemicolons(Segments &segments)
{
    for (size_t i = 1; i + 1 < segments.size(); ++i) {
        if (!segments[i].isWord() && segments[i].text == u';' && segments[i - 1].isWord() && segments[i + 1].isWord()) {
            segments[i - 1].kind = Skipped;
            segments[i + 1].kind = Skipped;
        }
    }
}

} // namespace

std::vector<Segment> splitIntoSegments(QStringView text, const DetectionModel &model)
{
    Segments segments = joinLatinLayoutWords(joinAcrossSymbols(tokenise(text), model), model);
    skipWordsAroundLoneSemicolons(segments);
    return segments;
}
