#pragma once

#include <QList>
#include <QString>

/// A word as the typist means it and as the field shows it, typed with the keys of its own layout while the Latin
/// layout is active.
struct Word
{
    QString meant;
    QString layoutCode; ///< Whose keys are pressed.
    QString shown;      ///< What the keys give on the Latin layout.
    int keys = 0;       ///< Key presses, the space after it included.
};

/// Words from the program's own lists, chosen so that the detector warns about each wrong-layout one and about no
/// English one. The choice is the same on every run.
class WordSupply
{
public:
    /// The layouts that the desktop and Fcitx5 offer, the Latin one first.
    static const QStringList &layoutCodes();

    WordSupply();

    const QList<Word> &english() const { return m_english; }
    /// Russian and German.
    const QList<Word> &wrongLayout() const { return m_wrongLayout; }
    /// Greek, kept apart for the marks that close each stretch of typing.
    const QList<Word> &greek() const { return m_greek; }

private:
    QList<Word> m_english;
    QList<Word> m_wrongLayout;
    QList<Word> m_greek;
};
