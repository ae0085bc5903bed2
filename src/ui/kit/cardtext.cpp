#include "ui/kit/cardtext.h"

#include "ui/kit/labels.h"

#include <optional>

namespace {

constexpr QStringView closingMarks = u"\"')]»”’";
constexpr QChar ellipsis = u'…';

bool endsSentence(QStringView text)
{
    while (!text.isEmpty() && closingMarks.contains(text.back()))
        text.chop(1);
    if (text.endsWith(u'!') || text.endsWith(u'?'))
        return true;
    if (!text.endsWith(u'.'))
        return false;

    text.chop(1);
    const auto wordStart = std::find_if(text.rbegin(), text.rend(), [](QChar unit) { return unit.isSpace(); });
    const QStringView word(wordStart.base(), text.end());
    const bool isInitial = word.size() == 1 && word.front().isLetter();
    return !word.isEmpty() && !isInitial && !word.contains(u'.');
}

} // namespace

QString sentencePerLine(const QString &message)
{
    QString result;
    bool afterSpace = false;
    for (const QChar unit : message) {
        if (unit == u' ') {
            afterSpace = true;
            continue;
        }
        if (std::exchange(afterSpace, false))
            result += endsSentence(result) ? u'\n' : u' ';
        result += unit;
    }
    return result;
}

ComparisonTexts fitComparisonTexts(const ComparisonTexts &texts, QSize box, const QFontMetrics &beforeMetrics,
                                   const QFontMetrics &afterMetrics)
{
    const auto fits = [&](const ComparisonTexts &candidate) {
        const QSize needed = wrappedSize(beforeMetrics, candidate.before, box.width())
                                 .expandedTo(wrappedSize(afterMetrics, candidate.after, box.width()));
        return needed.width() <= box.width() && needed.height() <= box.height();
    };
    const ComparisonTexts whole = {texts.before.simplified(), texts.after.simplified()};
    if (fits(whole))
        return whole;

    const QStringList beforeWords = whole.before.split(u' ', Qt::SkipEmptyParts);
    const QStringList afterWords = whole.after.split(u' ', Qt::SkipEmptyParts);
    std::optional<ComparisonTexts> longest;
    for (qsizetype count = 1; count <= std::min(beforeWords.size(), afterWords.size()); ++count) {
        const ComparisonTexts candidate = {beforeWords.first(count).join(u' ') + ellipsis,
                                           afterWords.first(count).join(u' ') + ellipsis};
        if (!fits(candidate))
            break;
        longest = candidate;
    }
    if (longest)
        return *longest;
    return {beforeMetrics.elidedText(whole.before, Qt::ElideRight, box.width()),
            afterMetrics.elidedText(whole.after, Qt::ElideRight, box.width())};
}
