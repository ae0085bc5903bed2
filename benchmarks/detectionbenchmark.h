#pragma once

#include <QString>

enum class Texts { Prose, Names };

/// The words of a measuring text of a language ("en", "el", ...).
QStringList wordsOfText(const QString &languageCode, Texts texts = Texts::Prose);

/// A path at which there are no learned words.
QString noLearnedWords();

/// Prints the table, and tells whether every figure meets its target.
bool reportAccuracy();
/// Prints the table of the texts of names, which has no targets.
void reportAccuracyOnNames();

/// The option with which the benchmark starts itself to build one model in a fresh process.
inline constexpr char buildOnceOption[] = "--build-once";
/// Builds the "plain" or the "real" model, and prints the seconds and the resident bytes that it took.
int buildOnce(const QString &way);
