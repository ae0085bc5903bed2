"""Guesses how common the words of an unranked vocabulary are."""

import math
from collections import Counter, defaultdict

from ngrams import LONGEST_UNSCORED_WORD

GRAM_LENGTH = 4
#: How many observations' worth of trust a shorter context gets against a longer one.
SMOOTHING = 8.0
#: Inflected forms of one word mostly differ in this many last letters.
ENDING_LENGTH = 2
SHORTEST_STEM = 4

# Against the logarithm of the spelling's probability, whose weight is 1.
VARIANT_WEIGHT = 12.0
FAMILY_WEIGHT = 2.0
#: Gives back most of what each letter costs in probability, or hardly any long word would be chosen.
LETTER_BONUS = 1.6
#: The detector can judge a long unlisted word by its letters; a shorter one it knows from the list or not at all.
UNSCORED_WORD_BONUS = 12.0

#: Scores are rounded so that the last bit of a logarithm, which differs between C libraries, cannot reorder words.
SCORE_DIGITS = 6


class LetterModel:
    """The probability of a spelling, letter by letter, learned from words known to be common."""

    def __init__(self, words):
        self._grams = Counter()
        self._contexts = Counter()
        for word in words:
            for gram in self._grams_of(word):
                for start in range(GRAM_LENGTH):
                    self._grams[gram[start:]] += 1
                    self._contexts[gram[start:-1]] += 1
        self._alphabet_size = sum(len(gram) == 1 for gram in self._grams)

    def log_probability(self, word):
        return sum(math.log(self._last_letter_probability(gram)) for gram in self._grams_of(word))

    def _last_letter_probability(self, gram):
        probability = 1 / self._alphabet_size
        for start in reversed(range(GRAM_LENGTH)):
            seen, chances = self._grams[gram[start:]], self._contexts[gram[start:-1]]
            probability = (seen + SMOOTHING * probability) / (chances + SMOOTHING)
        return probability

    @staticmethod
    def _grams_of(word):
        padded = "^" * (GRAM_LENGTH - 1) + word + "$"
        return (padded[start:start + GRAM_LENGTH] for start in range(len(word) + 1))


def stem(word):
    return word[:max(SHORTEST_STEM, len(word) - ENDING_LENGTH)]


def count_variants(language, tokens):
    """In how many shapes each word was seen: letter cases, or joined particles where the script has no case."""
    shapes = defaultdict(set)
    for token in tokens:
        shapes[token.lower()].add(token)
    return {word: len(seen) + sum(prefix + word in shapes for prefix in language.prefixes)
            for word, seen in shapes.items()}


def commonest_first(language, words, tokens, known_common):
    """Orders words of the vocabulary `tokens`.

    A vocabulary holds whatever passed some count in its corpus. So a word that passed it in several shapes, or whose
    other inflections passed it too, is far likelier to be common than one that is there alone.
    """
    model = LetterModel(known_common)
    variants = count_variants(language, tokens)
    families = Counter()
    for word, count in variants.items():
        families[stem(word)] += count

    def score(word):
        return (model.log_probability(word)
                + VARIANT_WEIGHT * math.log(variants[word])
                + FAMILY_WEIGHT * math.log(families[stem(word)])
                + LETTER_BONUS * len(word)
                + UNSCORED_WORD_BONUS * (len(word) <= LONGEST_UNSCORED_WORD))

    return sorted(words, key=lambda word: (-round(score(word), SCORE_DIGITS), word))
