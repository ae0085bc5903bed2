#pragma once

#include <QString>

// Where the letters of the standard layouts sit on a US keyboard, for when the desktop gives no keymap.
//
// "Latin" stands for the US keys. Every result is in lower case, and empty if any unit has no counterpart.

QString greekToLatin(const QString &word);
QString greekFromLatin(const QString &keys);
QString russianToLatin(const QString &word);
QString russianFromLatin(const QString &keys);
QString hebrewToLatin(const QString &word);
QString hebrewFromLatin(const QString &keys);

/// These serve both directions.
QString swapGermanKeys(const QString &word);
QString swapFrenchKeys(const QString &word);

/// The US keys that are the dead keys of the Greek layout.
inline constexpr QChar tonosKey = u';';
inline constexpr QChar dialytikaKey = u':';

inline bool isGreekDeadKey(QChar key)
{
    return key == tonosKey || key == dialytikaKey;
}

QString withoutGreekDeadKeys(QString keys);
/// Without each capital W that stands before i or y, where it is the dead key for both Greek accents at once.
QString withoutCapitalWDeadKeys(const QString &keys);
/// Whether the dead key puts an accent on the letter of the next key.
bool greekDeadKeyCombines(QChar deadKey, QChar nextKey);

/// Like greekFromLatin(), but with the accents that the dead keys type.
QString greekFromLatinWithDeadKeys(const QString &keys);
