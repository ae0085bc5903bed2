#!/usr/bin/env python3
"""Writes the translations of a compiled message catalogue as a text, one message a line.

usage: catalogue.py CATALOGUE.mo LANGUAGE [--originals] [--leave-out WORDS]

Only messages written in the language's own script are kept, without their words in Latin letters: those are names and
abbreviations that a typist would type on the US layout. With --originals, the English originals of all messages are
written instead, without their letters' accents, as a typist types them on the US layout. With --leave-out, a message
that holds any word of the file WORDS (one lower-case word a line), whatever its accents, is left out, so that a text
can be kept apart from what the word lists are made of.
"""

import re
import struct
import sys
import unicodedata

SCRIPTS = {
    "el": "[\u0370-\u03ff\u1f00-\u1fff]",
    "ru": "[\u0400-\u04ff]",
    "uk": "[\u0400-\u04ff]",
    "he": "[\u0590-\u05ff]",
    "ar": "[\u0600-\u06ff]",
}


def messages(path):
    """The pairs of original and translation, as GNU gettext stores them."""
    data = open(path, "rb").read()
    order = "<" if data[:4] == b"\xde\x12\x04\x95" else ">"
    count, originals, translations = struct.unpack(order + "III", data[8:20])

    def string(table, index):
        length, offset = struct.unpack(order + "II", data[table + 8 * index:table + 8 * index + 8])
        return data[offset:offset + length].decode("utf-8")

    for index in range(count):
        # Plural forms are separated by NUL; the first stands for all.
        original = string(originals, index).split("\0")[0]
        translation = string(translations, index).split("\0")[0]
        if original:
            yield original, translation


def without_accents(text):
    return unicodedata.normalize("NFC", "".join(c for c in unicodedata.normalize("NFD", text)
                                                if unicodedata.category(c) != "Mn"))


def words_of(text):
    """The words of a text, as they are compared: in lower case and without accents."""
    return re.findall(r"[^\W\d_]+", without_accents(text).lower().replace("ς", "σ"))


def main():
    path, language = sys.argv[1:3]
    options = sys.argv[3:]
    keep_originals = "--originals" in options
    left_out = set()
    if "--leave-out" in options:
        with open(options[options.index("--leave-out") + 1], encoding="utf-8") as words:
            left_out = set(words_of(words.read()))
    script = re.compile(SCRIPTS.get(language, "[A-Za-z]"))
    for original, translation in messages(path):
        text = original if keep_originals else translation
        # A context, if any, stands before the original, separated by EOT.
        text = text.split("\x04")[-1]
        if not script.search(text):
            continue
        if language in SCRIPTS:
            text = " ".join(word for word in text.split() if not re.search("[A-Za-z]", word))
        elif keep_originals:
            text = without_accents(text)
        if left_out.isdisjoint(words_of(text)):
            print(text)


if __name__ == "__main__":
    main()
