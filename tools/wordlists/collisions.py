"""Settles the cases in which the same keys type an English word and a word of another language: twins."""

from languages import ENGLISH, LANGUAGES

#: Listing a word prevents a false warning about it, but hides the mistake of typing its twin on this layout. That
#: price is too high only when the twin is among this many commonest words.
VERY_COMMON_WORDS = 1_000
#: This many words of a list stay in it whatever their twins are.
COMMON_WORDS = 5_000


def twins_of(words, source, target):
    """What the keys of `words` type on the layout of `target`, where that is something else."""
    letters = dict(zip(source.keys, target.keys))
    retyped = ((word, "".join(map(letters.get, word))) for word in words if letters.keys() >= set(word))
    return {form for word, twin in retyped if twin != word for form in target.forms(twin)}


def rivals_of(language):
    return [other for other in LANGUAGES if other is not ENGLISH] if language is ENGLISH else [ENGLISH]


def settle(language, spellings, drafts):
    """Reorders `spellings`, given the entries that each language would have by commonness alone.

    A real word that missed the list would be reported as its listed twin, so it moves to the front. A rare word that
    would hide a very common twin goes.
    """
    very_common_twins, other_twins = set(), set()
    for rival in rivals_of(language):
        entries = list(drafts[rival])
        twins = twins_of(entries[:VERY_COMMON_WORDS], rival, language)
        # With such a word listed, its English twin would be warned about whenever a comma follows it.
        very_common_twins |= twins | {twin + language.comma_letter for twin in twins}
        other_twins |= twins_of(entries[VERY_COMMON_WORDS:], rival, language)

    def is_among(twins, spelling):
        return not twins.isdisjoint(language.forms(spelling))

    at_risk = [spelling for spelling in spellings
               if is_among(other_twins, spelling) and language.forms(spelling)[0] not in drafts[language]]
    # English keeps its rare words: it is ranked to the end, so even those are typed every day by someone.
    rare = [spelling for spelling in spellings[COMMON_WORDS:]
            if language is ENGLISH or not is_among(very_common_twins, spelling)]
    return at_risk + spellings[:COMMON_WORDS] + rare
