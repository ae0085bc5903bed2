"""The program's plausibility score of a word in a script, from the n-grams of a list."""

from collections import Counter

#: The program's constants: shorter words score 0, and a count must pass these to be a hit.
LONGEST_UNSCORED_WORD = 5
LEAST_BIGRAM_COUNT = 8
LEAST_TRIGRAM_COUNT = 4
#: A reading is favoured with a score above this, and this much above the other reading's.
LEAST_FAVOURED_SCORE = 78
LEAST_LEAD = 18


class NgramTable:
    def __init__(self, words):
        self._counts = Counter()
        for word in words:
            padded = f"^{word}$"
            for length in (2, 3):
                self._counts.update(padded[start:start + length] for start in range(len(padded) - length + 1))

    def score(self, word):
        if len(word) <= LONGEST_UNSCORED_WORD:
            return 0
        padded = f"^{word.lower()}$"
        bigrams = [padded[start:start + 2] for start in range(len(padded) - 1)]
        trigrams = [padded[start:start + 3] for start in range(len(padded) - 2)]
        hits = (sum(self._counts[gram] >= LEAST_BIGRAM_COUNT for gram in bigrams)
                + 2 * sum(self._counts[gram] >= LEAST_TRIGRAM_COUNT for gram in trigrams))
        return hits * 100 // (len(bigrams) + 2 * len(trigrams))


def favours(score, other_score):
    return score >= LEAST_FAVOURED_SCORE and score >= other_score + LEAST_LEAD
