// learned_words.json as any editor may have left it, and the same bytes as words to learn. Loading never fails, only
// words of their language are kept, and what is saved loads back the same.

#include "fuzzing.h"

#include "detection/learneddictionary.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = Fuzzing::freshFolder(u"learned"_s) + "/learned_words.json"_L1;
    Fuzzing::writeFile(path, Fuzzing::bytes(data, size));

    LearnedDictionary dictionary(path);
    dictionary.load();
    FUZZ_CHECK(dictionary.status() != LearnedDictionary::Status::SavingDisabled);

    // The same bytes as text that the user selected and asked to learn.
    const QStringList tokens = QString::fromUtf8(Fuzzing::bytes(data, size)).split(u' ');
    for (const QString &token : tokens.mid(0, 4)) {
        for (const QString &code : dictionary.languageCodes()) {
            const LearnedDictionary::LearnResult result = dictionary.learn(code, token);
            if (result == LearnedDictionary::LearnResult::Learned
                || result == LearnedDictionary::LearnResult::AlreadyKnown)
                FUZZ_CHECK(dictionary.words(code).contains(LearnedDictionary::normalize(code, token)));
        }
    }

    LearnedWordLists lists;
    for (const QString &code : dictionary.languageCodes()) {
        const QStringList words = dictionary.sortedWords(code);
        for (const QString &word : words)
            FUZZ_CHECK(LearnedDictionary::normalize(code, word) == word);
        lists.insert(code, words);
    }
    if (!dictionary.save())
        return 0; // Too many words for one file: then nothing is written.

    LearnedDictionary reloaded(path);
    reloaded.load();
    FUZZ_CHECK(reloaded.status() == LearnedDictionary::Status::Ok);
    for (const QString &code : dictionary.languageCodes())
        FUZZ_CHECK(reloaded.words(code) == dictionary.words(code));

    FUZZ_CHECK(reloaded.replaceWords(lists));
    for (const QString &code : dictionary.languageCodes())
        FUZZ_CHECK(reloaded.words(code) == dictionary.words(code));
    return 0;
}
