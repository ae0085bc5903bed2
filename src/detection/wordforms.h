#pragma once

#include <QStringList>

// What counts as a word, the normal form in which words are stored, and the way back to a word as it is written.

/// In UTF-16 units. One letter says too little, and nothing longer than the maximum is a word.
inline constexpr qsizetype minWordLength = 2;
inline constexpr qsizetype maxWordLength = 64;

inline bool isLetterOrMark(QChar unit)
{
    return unit.isLetter() || unit.isMark();
}

/// Whether the text, once trimmed, has a word's length and only letters, marks and commas (the key of Hebrew tav).
bool isWordLike(const QString &text);

/// The trimmed word in the form in which the word lists and the learned words of that language hold it.
QString normalizeWord(const QString &languageCode, const QString &word);
/// Lower case without accents, and with the ordinary sigma throughout.
QString normalizeGreek(const QString &text);
/// Without vowel marks and tatweel.
QString normalizeArabic(const QString &text);
/// Without points.
QString normalizeHebrew(const QString &text);

/// Canonical composition (NFC) of a text of any length, in linear time.
QString canonicallyComposed(const QString &text);

QString fixFinalSigma(QString word);

/// The corrected word in capitals or capitalised, if the sample is.
QString transferCase(const QString &sample, const QString &corrected);

/// The longest stretches of letters and marks in the text.
QStringList letterRuns(const QString &text);
