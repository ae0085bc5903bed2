"""Settles the cases in which the same keys type an English word and a word of another language: twins."""

from languages import ENGLISH, GREEK, LANGUAGES, LATIN, without_marks
from ngrams import NgramTable, favours
from names import NAME_RANK_FACTOR, SHORTEST_NAME, words_of
from selection import first_entries
from sources import PlaceNames

#: Listing a word prevents a false warning about it, but hides the mistake of typing its twin on this layout. That
#: price is too high only when the twin is among this many commonest words.
VERY_COMMON_WORDS = 1_000
#: This many words of a list stay in it whatever their twins are.
COMMON_WORDS = 5_000
#: A name typed as meant counts this many times as much as its twin typed on the wrong layout: most typing is on the
#: right layout, and a twin that goes unnoticed only delays a warning, where a false warning interrupts.
MEANT_NAME_WEIGHT = 100
#: The scripts whose lists give n-gram tables, and so can make a name look like a word of another script.
SCORED_CODES = ("el", "en", "ru", "uk", "he", "ar")
#: A layout on which the English names of one place in this many type its own names spells names by their sounds.
SOUND_SPELLING_SHARE = 20


def twins_of(words, source, target):
    """What the keys of `words` type on the layout of `target`, where that is something else."""
    letters = dict(zip(source.keys, target.keys))
    retyped = ((word, "".join(map(letters.get, word))) for word in words if letters.keys() >= set(word))
    return {form for word, twin in retyped if twin != word for form in target.forms(twin)}


def typed_keys(language, spelling):
    """The US keys that type `spelling` on the layout of `language`, or None where a letter is not on a letter key."""
    keys = dict(zip(language.keys, LATIN))
    if language is GREEK:
        # Accents are dead keys, which the program leaves out.
        spelling = without_marks(spelling)
    typed = [keys.get(letter) for letter in spelling]
    return None if None in typed else "".join(typed)


def read_on(language, keys):
    """What the US keys type on the layout of `language`, as the program looks it up; None where that is not letters."""
    typed = "".join(language.keys[LATIN.index(key)] for key in keys)
    return None if "_" in typed else language.forms(typed)[0]


def spells_names_by_sound(language):
    """Whether the layout of `language`, another script's, types the CLDR's names on the keys of their English names
    one time in twenty or more: its letters sit on the keys of the Latin letters that spell their sounds."""
    if not set(language.letters).isdisjoint(LATIN):
        return False
    english_names = PlaceNames().read(ENGLISH.code)
    pairs = []
    for key, name in PlaceNames().read(language.code).items():
        english_words = words_of(english_names.get(key) or PlaceNames.name_in_key(key), LATIN)
        own_words = words_of(name, language.letters)
        if len(english_words) == 1 and len(own_words) == 1:
            pairs.append(read_on(language, english_words[0]) == language.forms(own_words[0])[0])
    return SOUND_SPELLING_SHARE * sum(pairs) >= len(pairs) > 0


def names_in_both_scripts(english_ranks, english_words, proper_names, removals=()):
    """The English tokens that no dictionary knows, which type a name of another script on its layout where that
    layout spells names by their sounds: the same name written in both, by its English rank as a name.

    Listed in English, such a name only hides the mistake of typing the other script's name on the US layout, which
    then reads as the same name; so it is weighed like any other English name, against that twin."""
    known = set(english_words) | set(removals)
    rivals = [rival for rival in rivals_of(ENGLISH) if spells_names_by_sound(rival)]
    ranks = {}
    for token, rank in english_ranks.items():
        if len(token) < SHORTEST_NAME or token in known or not set(token) <= set(LATIN):
            continue
        if any(read_on(rival, token) in proper_names[rival] for rival in rivals):
            ranks[token] = rank * NAME_RANK_FACTOR
    return ranks


def types_english(keys, english_ranks, english_checker):
    """Whether someone may type `keys` as English: a token of the English frequency lists, or a word that an English
    dictionary spells in lower case, with a capital or in capitals."""
    return keys in english_ranks or any(map(english_checker.accepts, (keys, keys.capitalize(), keys.upper())))


def without_rare_short_twins(language, spellings, rare_short, english_listable, english_ranks, english_checker):
    """Leaves out the short words that only the unranked vocabulary attests whose keys type English that the English
    list cannot hold, being neither among its first words nor among its name candidates (`english_listable`): a
    token of the English frequency lists at any rank, a month, a unit, an abbreviation.

    Such a word is taken for rare, since the frequency lists do not rank it, and English typed with its layout
    installed would read as it and be warned about, where nothing else stands in the way. A word whose keys type one
    of `english_listable` stays: English typed as meant is known as it is, and the word typed as meant would read as
    English without it.
    """
    if language is ENGLISH:
        return spellings

    def has_rare_twin(spelling):
        if spelling not in rare_short or not (keys := typed_keys(language, spelling)) or keys in english_listable:
            return False
        return types_english(keys, english_ranks, english_checker)

    return [spelling for spelling in spellings if not has_rare_twin(spelling)]


def rivals_of(language):
    return [other for other in LANGUAGES if other is not ENGLISH] if language is ENGLISH else [ENGLISH]


def _add_forms(ranks, language, spellings):
    """Adds the forms of each of `spellings`, a dictionary of spellings and ranks, to `ranks`, keeping the best."""
    for spelling, rank in spellings.items():
        for form in language.forms(spelling):
            ranks[form] = min(rank, ranks.get(form, rank))


class Readings:
    """How the program would read a name typed as meant: which listed words of other layouts its keys type, and
    whether its letters look more like another script than its own."""

    def __init__(self, drafts, candidates, names=None, tables=None, later_tables=None):
        """`candidates` gives, for each language, every word and name that it could list, by their ranks; `names`
        gives names that will be listed beside its draft. The n-gram tables are those of the drafts, unless others are
        given; a name looks foreign when it does by these or by the `later_tables`, if any."""
        self._ranks = {language.code: {entry: rank + 1 for rank, entry in enumerate(entries)}
                       for language, entries in drafts.items()}
        for language, ranks in (names or {}).items():
            _add_forms(self._ranks[language.code], language, ranks)
        self._candidates = {}
        for language, ranks in candidates.items():
            _add_forms(self._candidates.setdefault(language.code, {}), language, ranks)
        self.tables = tables or ngram_tables(drafts)
        self._table_sets = [self.tables] + ([later_tables] if later_tables else [])

    def twins(self, language, spelling):
        """The ranks of the words that the keys of `spelling` type on the rivals' layouts: those listed, and those
        that could be listed but are not."""
        if language is ENGLISH:
            # A German or French word that the US keys type as it is has no twin: the program leaves it alone.
            readings = [(rival, reading) for rival in rivals_of(language)
                        if (reading := read_on(rival, spelling)) != spelling]
        else:
            keys = typed_keys(language, spelling)
            readings = [(ENGLISH, keys)] if keys and keys != spelling else []
        readings = [(rival.code, reading) for rival, reading in readings if reading]
        listed = [rank for code, reading in readings if (rank := self._ranks[code].get(reading))]
        unlisted = [rank for code, reading in readings
                    if reading not in self._ranks[code] and (rank := self._candidates[code].get(reading))]
        return listed, unlisted

    def looks_foreign(self, language, spelling):
        """Whether the n-grams would take `spelling` for a word of another script typed on the wrong layout."""
        return any(self._looks_foreign_by(tables, language, spelling) for tables in self._table_sets)

    @staticmethod
    def _looks_foreign_by(tables, language, spelling):
        def score(code, word):
            table = tables.get(code)
            return table.score(word) if table else 0

        entry = language.forms(spelling)[0]
        if language is ENGLISH:
            # The program reads no word that ends in w as Greek by its n-grams: the key may be a dead key's.
            return any(favours(score(rival.code, reading), score(language.code, entry))
                       for rival in rivals_of(language) if rival.code in tables
                       if (reading := read_on(rival, spelling)) and not (rival.code == "el" and spelling.endswith("w")))
        keys = typed_keys(language, spelling)
        return (bool(keys) and language.code in tables
                and favours(score(ENGLISH.code, keys), score(language.code, entry)))


def ngram_tables(lists):
    return {language.code: NgramTable(entries) for language, entries in lists.items() if language.code in SCORED_CODES}


def protected_names(language, names, drafts, readings):
    """The names that the program would take for mistakes if they were not listed, and that are worth listing.

    Listing a name protects everyone who types it, and costs only its twins. A listed twin is no longer noticed when it
    is typed by mistake on the other layout; a twin that is not listed, a rarer word or another name, draws a false
    warning whenever it is typed as meant, which costs as much as the name gains. So a name whose twins are listed
    goes to the front when it is commoner than they are, and a name that only looks foreign takes its place by its
    rank, unless an unlisted twin weighs more. Each is a list of spellings; the second holds pairs of rank and
    spelling.
    """
    first, by_rank = [], []
    for spelling, rank in sorted(names.items(), key=lambda item: (item[1], item[0])):
        rank = max(rank, 1)
        # English keeps its rare words anyway, so a listed one is weighed as well: the names that go in push out the
        # words that would cost nothing when missing.
        drafted = any(form in drafts[language] for form in language.forms(spelling))
        if drafted and language is not ENGLISH:
            continue
        listed, unlisted = readings.twins(language, spelling)
        if MEANT_NAME_WEIGHT / rank <= MEANT_NAME_WEIGHT * sum(1 / twin_rank for twin_rank in unlisted):
            continue
        if listed:
            if MEANT_NAME_WEIGHT / rank > sum(1 / twin_rank for twin_rank in listed) + MEANT_NAME_WEIGHT * sum(
                    1 / twin_rank for twin_rank in unlisted):
                first.append(spelling)
        elif not drafted and readings.looks_foreign(language, spelling):
            by_rank.append((rank, spelling))
    return first, by_rank


def weigh_names(names, spellings, drafts, count):
    """The names that each language lists, as `protected_names` gives them, given every candidate's rank in `names`.

    A name listed in one language can be the twin of a name of another, and pushes a rare word out of its own list. So
    all are weighed once more against the lists that the first choice would give.
    """
    readings = Readings(drafts, names)
    protected = {language: protected_names(language, names[language], drafts, readings) for language in drafts}
    lists = {language: first_entries(language, settle(language, spellings[language], drafts, protected[language]), count)
             for language in drafts}
    # A name looks foreign by the n-grams of the drafts or by those of these lists, which the program will have: by
    # the lists' alone, a name that is listed for looking foreign would no longer look it.
    readings = Readings({language: {} for language in lists}, names,
                        {language: {spelling: names[language][spelling] for spelling in entries.values()}
                         for language, entries in lists.items()}, readings.tables, ngram_tables(lists))
    return {language: protected_names(language, names[language], drafts, readings) for language in drafts}


def settle(language, spellings, drafts, protected=None):
    """Reorders `spellings`, given the entries that each language would have by commonness alone.

    A real word that missed the list would be reported as its listed twin, so it moves to the front. A rare word that
    would hide a very common twin goes. The `protected` names of `weigh_names` go in too.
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
    ordered = spellings[:COMMON_WORDS] + rare
    if not protected:
        return at_risk + ordered
    first, by_rank = protected
    # A false warning about a name typed as meant weighs as much as a mistake missed on a word a hundred times as
    # common, so the name goes in before the word that now stands at that rank.
    for rank, spelling in reversed(by_rank):
        ordered.insert(min(rank // MEANT_NAME_WEIGHT, len(ordered)), spelling)
    return at_risk + first + ordered
