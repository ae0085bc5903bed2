#!/usr/bin/env python3
"""Makes the built-in word lists and the Greek accent table from pinned packages."""

import argparse
import sys
import tempfile
from pathlib import Path

import collisions
import names
import selection
import sources
from languages import ENGLISH, GREEK, LANGUAGES
from packages import GeneratorError

WORDS_PER_LIST = 30_000
DEFAULT_OUTPUT = Path(__file__).resolve().parents[2] / "resources" / "wordlists"


def write_sorted(path, lines):
    path.write_text("".join(f"{line}\n" for line in sorted(lines)), encoding="utf-8", newline="\n")
    print(f"{path.name}: {len(lines)} lines")


def accent_table(entries):
    return [f"{plain}\t{spelling}" for plain, spelling in entries.items() if spelling != plain]


def generate(output):
    if missing := sources.missing_tools():
        raise GeneratorError("missing tools: " + ", ".join(missing))
    english_ranks = names.english_ranks()
    with tempfile.TemporaryDirectory() as work_folder:
        candidates = {language: selection.spellings_by_commonness(language, Path(work_folder), english_ranks)
                      for language in LANGUAGES}
        english_checker = sources.SpellChecker(ENGLISH.dictionaries, Path(work_folder))
    ranked_names = {language: ranked for language, (_, ranked, _, _) in candidates.items()}
    english_words = candidates[ENGLISH][0]
    both_scripts = collisions.names_in_both_scripts(
        english_ranks, english_words, {language: proper for language, (_, _, proper, _) in candidates.items()},
        selection.read_hand_kept("removals", ENGLISH))
    ranked_names[ENGLISH] = {**both_scripts, **ranked_names[ENGLISH]}
    # What English may list: its first words and any of its names.
    english_listable = set(selection.first_entries(ENGLISH, english_words, WORDS_PER_LIST)) | set(ranked_names[ENGLISH])
    spellings = {language: collisions.without_rare_short_twins(language, words, rare_short, english_listable,
                                                               english_ranks, english_checker)
                 for language, (words, _, _, rare_short) in candidates.items()}
    drafts = {language: selection.first_entries(language, spellings[language], WORDS_PER_LIST)
              for language in LANGUAGES}
    ranks = {language: names.with_words(ranked_names[language], spellings[language]) for language in LANGUAGES}
    protected = collisions.weigh_names(ranks, spellings, drafts, WORDS_PER_LIST)

    output.mkdir(parents=True, exist_ok=True)
    for language in LANGUAGES:
        settled = collisions.settle(language, spellings[language], drafts, protected[language])
        entries = selection.first_entries(language, settled, WORDS_PER_LIST)
        write_sorted(output / f"{language.code}.txt", entries)
        if language is GREEK:
            write_sorted(output / "el_accents.txt", accent_table(entries))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--output", type=Path, default=DEFAULT_OUTPUT, help="default: resources/wordlists")
    try:
        generate(parser.parse_args().output)
    except GeneratorError as error:
        sys.exit(f"error: {error}")


if __name__ == "__main__":
    main()
