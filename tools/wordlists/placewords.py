#!/usr/bin/env python3
"""Prints, one a line, the lower-case words of the names of places and languages that the generator reads for a
language, so that a measuring text can leave them out.

usage: placewords.py LANGUAGE
"""

import sys

from languages import LANGUAGES
from names import words_of
from packages import GeneratorError
from sources import PlaceNames


def main():
    (code,) = sys.argv[1:]
    (language,) = [language for language in LANGUAGES if language.code == code]
    try:
        place_names = PlaceNames().read(code)
    except GeneratorError as error:
        sys.exit(f"error: {error}")
    words = {word for key, name in place_names.items()
             for word in words_of(name, language.letters) + words_of(PlaceNames.name_in_key(key), language.letters)}
    sys.stdout.write("".join(f"{word}\n" for word in sorted(words)))


if __name__ == "__main__":
    main()
