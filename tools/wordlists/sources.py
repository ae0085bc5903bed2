"""The three kinds of source: frequency lists, unranked vocabularies and spelling dictionaries."""

import ctypes
import json
import shutil
import unicodedata
import weakref
from typing import NamedTuple

import packages

HUNSPELL_LIBRARY = "libhunspell-1.7.so.0"
TOOL_PACKAGES = {"dpkg-deb": "dpkg", "combine_tessdata": "tesseract-ocr", "dawg2wordlist": "tesseract-ocr"}
DOWNLOAD_TOOLS = {packages.NPM: ("npm", "npm"), packages.DEBIAN: ("apt-get", "apt")}


def missing_tools():
    """Names each tool that this run needs and cannot find, with the Debian package that has it."""
    needed = dict(TOOL_PACKAGES)
    needed.update(DOWNLOAD_TOOLS[pin.origin] for name, pin in packages.PINS.items()
                  if not packages.archive_path(name).exists())
    missing = [f"{tool} (package {package})" for tool, package in needed.items() if not shutil.which(tool)]
    try:
        ctypes.CDLL(HUNSPELL_LIBRARY)
    except OSError:
        missing.append(f"{HUNSPELL_LIBRARY} (package libhunspell-1.7-0)")
    return missing


class FrequencyList(NamedTuple):
    package: str
    member: str

    def read(self):
        """The tokens in lower case, commonest first."""
        text = packages.read_npm_text(self.package, self.member)
        tokens = json.loads(text) if self.member.endswith(".json") else text.split()
        return [unicodedata.normalize("NFC", token).lower() for token in tokens]


class PlaceNames(NamedTuple):
    """The names of countries, languages and cities that the Unicode CLDR gives in each language."""

    #: The members of cldr-localenames-full that hold names, and the key of the names in each.
    DISPLAY_NAMES = (("territories.json", "territories"), ("languages.json", "languages"))

    def read(self, locale):
        """Each name by what it names: a territory, a language or a time zone's city."""
        names = {}
        for member, key in self.DISPLAY_NAMES:
            text = packages.read_npm_text("cldr-localenames-full", f"main/{locale}/{member}")
            for code, name in json.loads(text)["main"][locale]["localeDisplayNames"][key].items():
                names[f"{key}:{code}"] = name
        text = packages.read_npm_text("cldr-dates-full", f"main/{locale}/timeZoneNames.json")
        zones = json.loads(text)["main"][locale]["dates"]["timeZoneNames"]["zone"]
        for zone, city in self._cities(zones):
            names[f"zone:{zone}"] = city
        return {key: unicodedata.normalize("NFC", name) for key, name in names.items()}

    @staticmethod
    def name_in_key(key):
        """The name that a time zone's key holds, as English has it."""
        return key.rpartition("/")[2].replace("_", " ") if key.startswith("zone:") else ""

    @classmethod
    def _cities(cls, zones, prefix=""):
        for key, value in zones.items():
            if not isinstance(value, dict):
                continue
            zone = prefix + key
            if value.get("_type") == "zone":
                # A locale leaves out the cities whose names are those of their zones, as English does nearly always.
                yield zone, value.get("exemplarCity", cls.name_in_key(f"zone:{zone}"))
            else:
                yield from cls._cities(value, zone + "/")


class Vocabulary(NamedTuple):
    """The words that a text recogniser met on the web: many, but without counts."""

    model: str

    def read(self, work_folder):
        """The tokens in the letter cases in which they were seen."""
        root = packages.unpack_debian(f"tesseract-ocr-{self.model}", work_folder)
        packages.run("combine_tessdata", "-u", f"usr/share/tesseract-ocr/5/tessdata/{self.model}.traineddata", "model.",
                     cwd=root)
        packages.run("dawg2wordlist", "model.lstm-unicharset", "model.lstm-word-dawg", "words.txt", cwd=root)
        return unicodedata.normalize("NFC", (root / "words.txt").read_text(encoding="utf-8")).split()


class Dictionary(NamedTuple):
    package: str
    name: str


class SpellChecker:
    """Accepts what any of its dictionaries accepts. Dictionaries only judge words; they never supply one."""

    def __init__(self, dictionaries, work_folder):
        # The library rather than the program, whose idea of a word depends on the locale.
        self._library = ctypes.CDLL(HUNSPELL_LIBRARY)
        self._library.Hunspell_create.restype = ctypes.c_void_p
        self._library.Hunspell_get_dic_encoding.restype = ctypes.c_char_p
        self._dictionaries = [self._open(dictionary, work_folder) for dictionary in dictionaries]

    def accepts(self, word):
        return any(self._library.Hunspell_spell(handle, word.encode(encoding))
                   for handle, encoding in self._dictionaries)

    def _open(self, dictionary, work_folder):
        folder = packages.unpack_debian(dictionary.package, work_folder) / "usr/share/hunspell"
        paths = (bytes(folder / f"{dictionary.name}.{suffix}") for suffix in ("aff", "dic"))
        handle = ctypes.c_void_p(self._library.Hunspell_create(*paths))
        weakref.finalize(self, self._library.Hunspell_destroy, handle)
        return handle, self._library.Hunspell_get_dic_encoding(handle).decode("ascii")
