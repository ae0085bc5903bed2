"""Finds the names that people type in each language, and how common each is."""

import re

from languages import ENGLISH, LATIN
from sources import PlaceNames

#: Films and encyclopedias mention names far more often than people type them.
NAME_RANK_FACTOR = 4
#: Shorter names come from the additions alone, like shorter words.
SHORTEST_NAME = 3


def best_ranks(frequency_lists):
    """Each token of the lists by its best rank in any of them."""
    ranks = {}
    for frequency_list in frequency_lists:
        for rank, token in enumerate(frequency_list.read()):
            ranks.setdefault(token, rank)
            ranks[token] = min(rank, ranks[token])
    return ranks


def english_ranks():
    return best_ranks(ENGLISH.frequency_lists)


def words_of(name, letters):
    return [word for word in re.split(f"[^{letters}]+", name.lower()) if word]


def ranks_of_places(language, english):
    """The words of the language's names of places and languages, each as common as the name in English.

    A name is said about as often in every language, and in English it can be counted: by its rarest word, since the
    name is never commoner than any of its words.
    """
    if language is ENGLISH:
        return {}
    english_names = PlaceNames().read(ENGLISH.code)
    ranks = {}
    for key, name in PlaceNames().read(language.code).items():
        english_words = words_of(english_names.get(key) or PlaceNames.name_in_key(key), LATIN)
        if not english_words or not all(word in english for word in english_words):
            continue
        rank = max(english[word] for word in english_words)
        for word in words_of(name, language.letters):
            ranks[word] = min(rank, ranks.get(word, rank))
    return ranks


def ranked_names(language, judge, frequency_ranks, capitalised, english):
    """The names of the language, and other tokens that its dictionaries lack, by their estimated ranks as words:
    those of the frequency lists, those that the vocabulary holds only with capitals, and the names of places."""
    ranks = {}
    for source in (frequency_ranks, capitalised, ranks_of_places(language, english)):
        for word, rank in source.items():
            if len(word) >= SHORTEST_NAME and judge.could_be_name(word):
                ranks[word] = min(rank, ranks.get(word, rank))
    return {word: rank * NAME_RANK_FACTOR for word, rank in ranks.items()}


def with_words(ranked, spellings):
    """The names, and the words by their places in the order of commonness, to weigh the unlisted ones alike."""
    ranks = {spelling: rank for rank, spelling in enumerate(spellings)}
    ranks.update((name, min(rank, ranks.get(name, rank))) for name, rank in ranked.items())
    return ranks

