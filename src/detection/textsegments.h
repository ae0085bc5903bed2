#pragma once

#include <QHashFunctions>
#include <QStringView>

#include <vector>

class DetectionModel;

/// A stretch of selected text.
struct Segment
{
    enum class Kind {
        Separator,  ///< One unit between words.
        Word,       ///< May hold the US keys of Greek dead keys.
        JoinedWord, ///< Holds symbols that are letters on another Latin layout, none of which is a dead key.
        Skipped,    ///< A word that is better left alone.
    };

    Kind kind;
    QStringView text;

    bool isWord() const { return kind != Kind::Separator; }

    bool operator==(const Segment &) const = default;
    friend size_t qHash(const Segment &segment, size_t seed) { return qHash(segment.text, seed); }
};

/// Cuts a text into words and separators, minding that a key which typed a symbol may have been meant as a letter or
/// an accent. The segments are views of the text, and cover all of it in order.
std::vector<Segment> splitIntoSegments(QStringView text, const DetectionModel &model);
