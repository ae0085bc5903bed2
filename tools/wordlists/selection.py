"""Chooses the words of one language and puts them in order of commonness."""

import re
from pathlib import Path

import commonness
import names
from packages import GeneratorError
from sources import SpellChecker

#: A junk entry this short is likely to be the keys of a real word of another language, where it hides a mistake or
#: invents one. So a short word must be well attested, and may not be a name.
LONGEST_SHORT_WORD = 3
LAST_RANK_OF_SHORT_WORDS = 20_000
#: Shorter words come from the additions alone: the dictionaries accept every letter and many abbreviations.
SHORTEST_SOURCED_WORD = 3
#: Only words this common lend their rank to their pieces.
LAST_RANK_OF_CUT_WORDS = 60_000


def read_hand_kept(kind, language):
    """The words of additions/CODE.txt or removals/CODE.txt: separated by white space, with # comments."""
    path = Path(__file__).parent / kind / f"{language.code}.txt"
    if not path.exists():
        return []
    lines = path.read_text(encoding="utf-8").splitlines()
    words = [word for line in lines for word in line.partition("#")[0].split()]
    if strays := [word for word in words if not set(word) <= set(language.letters)]:
        raise GeneratorError(f"{path}: not in the language's lower-case letters: {' '.join(strays)}")
    return words


def unique(words):
    return list(dict.fromkeys(words))


def is_short(word):
    return len(word) <= LONGEST_SHORT_WORD


class Judge:
    """Tells the real words and names of a language from the noise in its sources."""

    def __init__(self, language, tokens, work_folder):
        self._language = language
        self._seen_in_lower_case = {token for token in tokens if token == token.lower()}
        self._own = SpellChecker(language.dictionaries, work_folder)
        self._intruders = SpellChecker(language.intruders, work_folder)

    def is_word(self, word):
        spelling = word.capitalize() if self._language.capitalises_nouns else word
        if not self._has_word_shape(word) or not self._own.accepts(spelling):
            return False
        # A large dictionary knows many an intruder as some obscure form, so a second source must agree.
        return word in self._seen_in_lower_case or not self._intruders.accepts(word)

    def is_name(self, word):
        return (not is_short(word) and self._has_word_shape(word) and self._own.accepts(word.capitalize())
                and not self._intruders.accepts(word))

    def is_proper_name(self, word):
        """Whether a dictionary spells `word` only with a capital: a name, not an abbreviation or a misreading."""
        return self.is_name(word) and not self.is_word(word)

    def was_seen_in_lower_case(self, word):
        return word in self._seen_in_lower_case

    def could_be_name(self, word):
        """Whether a token could be a name of this language, rather than a word of the intruding one or English typed
        on the wrong layout, which subtitles hold too.

        English sources hold every kind of abbreviation and stray token, and any other language's text can hold them
        too, so an English token counts only where a dictionary spells it with a capital, or in capitals, and not
        without.
        """
        language = self._language
        if not set(word) <= set(language.letters) or self._intruders.accepts(word):
            return False
        if language.code == "en":
            return ((self._own.accepts(word.capitalize()) or self._own.accepts(word.upper()))
                    and not self._own.accepts(word))
        return not language.vowels or not set(word).isdisjoint(language.vowels)

    def _has_word_shape(self, word):
        language = self._language
        return (len(word) >= SHORTEST_SOURCED_WORD and set(word) <= set(language.letters)
                and (not language.vowels or not set(word).isdisjoint(language.vowels)))


def ranked_words(judge, ranks):
    """The words and names of the frequency lists, each placed by its best rank in any of them."""
    placed = []
    for word, rank in ranks.items():
        if is_short(word) and rank > LAST_RANK_OF_SHORT_WORDS:
            continue
        if judge.is_word(word):
            placed.append((rank, word))
        elif judge.is_name(word):
            placed.append((rank * names.NAME_RANK_FACTOR, word))
    return [word for _, word in sorted(placed)]


def unranked_words(language, judge, tokens, known_common):
    """The words and names of the vocabulary, the likeliest to be common first; and the other tokens that it only holds
    with capitals, by the ranks that they would have among those words.

    A token never seen in lower case is a name or an abbreviation, and the dictionaries lack most of the names that
    are written in another script: the people, places and bodies of other countries.
    """
    words = {token.lower() for token in tokens
             if (judge.is_name(token.lower()) if token.istitle() else judge.is_word(token))}
    # A token that case mapping would spell otherwise, such as a Greek word ending in σ, is a misreading.
    capitalised = {token.lower() for token in tokens
                   if token != token.lower() and not judge.was_seen_in_lower_case(token.lower())
                   and token.upper().lower() == token.lower()} - words
    order = commonness.commonest_first(language, words | capitalised, tokens, known_common)
    return ([word for word in order if word in words],
            {name: len(known_common) + rank for rank, name in enumerate(order) if name in capitalised})


def words_inside(language, judge, words):
    """The real words among the pieces into which the US layout cuts `words`.

    The detector sees only those pieces, so it meets them as often as the whole words, however rare they are alone.
    """
    if not language.cutting_letters:
        return []
    cut_words = (re.split(f"[{language.cutting_letters}]", word) for word in words)
    return [piece for pieces in cut_words if len(pieces) > 1 for piece in pieces if judge.is_word(piece)]


def spellings_by_commonness(language, work_folder, english_ranks):
    """Every usable word as it is correctly written in lower case, the most needed first; the names and other
    tokens that the dictionaries lack, by rank; the entries of the names that are surely names; and the short words
    that only the unranked vocabulary holds."""
    tokens = language.vocabulary.read(work_folder) if language.vocabulary else []
    judge = Judge(language, tokens, work_folder)
    frequency_ranks = names.best_ranks(language.frequency_lists)
    ranked = ranked_words(judge, frequency_ranks)
    unranked, capitalised = unranked_words(language, judge, tokens, ranked)
    pieces = words_inside(language, judge, unique(ranked + unranked)[:LAST_RANK_OF_CUT_WORDS])
    removals = set(read_hand_kept("removals", language))
    words = unique(read_hand_kept("additions", language) + ranked + pieces + unranked)
    spellings = [word for word in words if word not in removals]
    # Short words that only the unranked vocabulary attests, for `collisions.without_rare_short_twins`.
    rare_short = {word for word in unranked if is_short(word)}
    rare_short -= set(ranked + pieces + read_hand_kept("additions", language))
    ranked_names = names.ranked_names(language, judge, frequency_ranks, capitalised, english_ranks)
    # The names of places count too, when no dictionary knows them as words.
    proper = [token for token in unique(list(frequency_ranks) + [token.lower() for token in tokens])
              if judge.is_proper_name(token)]
    proper += [word for word in names.ranks_of_places(language, english_ranks) if not judge.is_word(word)]
    proper = {form for token in proper if token not in removals for form in language.forms(token)}
    return (spellings, {name: rank for name, rank in ranked_names.items() if name not in removals}, proper,
            rare_short)


def first_entries(language, spellings, count):
    """The first `count` list entries, each with the commonest spelling that it stands for."""
    entries = {}
    for spelling in spellings:
        for form in language.forms(spelling):
            entries.setdefault(form, spelling)
        if len(entries) >= count:
            return entries
    raise GeneratorError(f"the sources give only {len(entries)} words for {language.code}, not {count}")
