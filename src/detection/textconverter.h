#pragma once

#include <QString>

class DetectionModel;

/// Turns selected text that was typed on the wrong layout into the text that was meant.
///
/// Each word is judged by itself; the language that most of them point to then carries those that were undecided.
/// A word is only ever replaced by a listed or learned one.
class TextConverter
{
public:
    struct Report
    {
        /// How many words read like another language, but were left alone because the reading is no known word.
        int withheldCount = 0;
        QString withheldWord; ///< The first such reading.
        QString withheldLanguage;
        /// Empty if nothing was converted, or if no one language prevailed.
        QString convertedLanguage;
    };

    /// The model must outlive the converter.
    explicit TextConverter(const DetectionModel *model);

    /// Whether words of one non-Latin script also follow a majority in another.
    void setFollowMajority(bool on) { m_followMajority = on; }

    /// A text in which nothing is converted comes back exactly as it came.
    QString convert(const QString &text, Report *report = nullptr) const;

private:
    const DetectionModel *m_model;
    bool m_followMajority = false;
};
