#pragma once

#include <QFontMetrics>

// Fitting texts into a card, whose size is fixed.

/// Starts each sentence on a line of its own, and makes one space of every other run of spaces.
QString sentencePerLine(const QString &message);

struct ComparisonTexts
{
    QString before;
    QString after;
};

/// Shortens the two until each fits into the box, if possible to the same number of words, so that they still match.
ComparisonTexts fitComparisonTexts(const ComparisonTexts &texts, QSize box, const QFontMetrics &beforeMetrics,
                                   const QFontMetrics &afterMetrics);
