#include "detection/learneddictionary.h"

#include "detection/wordforms.h"
#include "layouts/languages.h"
#include "support/apppaths.h"
#include "support/userfile.h"

#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

/// The normal form of a word, or an empty text if it is none.
QString storedForm(const QString &code, const QString &text)
{
    const QString word = isWordLike(text) ? normalizeWord(code, text) : QString();
    return word.size() >= minWordLength ? word : QString();
}

bool isWordOf(const QString &code, const QString &text)
{
    return isWordLike(text) && textInLanguageScript(code, text.trimmed());
}

} // namespace

LearnedDictionary::LearnedDictionary(const QString &filePath)
    : m_entries{{
        {u"el"_s, u"greek"_s, {}},
        {u"en"_s, u"english"_s, {}},
        {u"ru"_s, u"russian"_s, {}},
        {u"uk"_s, u"ukrainian"_s, {}},
        {u"he"_s, u"hebrew"_s, {}},
        {u"ar"_s, u"arabic"_s, {}},
        {u"de"_s, u"german"_s, {}},
        {u"fr"_s, u"french"_s, {}},
    }}
    , m_filePath(filePath)
{
}

void LearnedDictionary::load()
{
    for (Entry &language : m_entries)
        language.words.clear();
    m_status = Status::Ok;
    m_backupPath.clear();

    if (m_filePath.isEmpty())
        m_filePath = AppPaths::dataDirectory() + "/learned_words.json"_L1;
    const QString folder = QFileInfo(m_filePath).absolutePath();
    QDir().mkpath(folder);
    AppPaths::restrictToOwner(folder);

    const JsonFile file = readJsonFile(m_filePath);
    switch (file.status) {
    case JsonFile::Status::Ok:
        readWords(file.object);
        break;
    case JsonFile::Status::Missing:
        break;
    case JsonFile::Status::Unreadable:
        markUnusable("unreadable");
        break;
    case JsonFile::Status::TooLarge:
        markUnusable("too large");
        break;
    case JsonFile::Status::NotAnObject:
        markUnusable("not valid JSON");
        break;
    }
}

bool LearnedDictionary::save() const
{
    if (m_status == Status::SavingDisabled) {
        qWarning() << "Refusing to write learned words over an unreadable file:" << m_filePath;
        return false;
    }
    const QByteArray bytes = serialized();
    if (bytes.size() > maxJsonFileBytes) {
        qWarning("Learned words: the dictionary is full; the word was not saved.");
        return false;
    }

    const WriteResult result = writeAtomically(m_filePath, bytes);
    switch (result.status) {
    case WriteResult::Status::OpenFailed:
        qWarning() << "Failed to open learned words for atomic writing:" << m_filePath << result.errorText;
        return false;
    case WriteResult::Status::WriteFailed:
        qWarning() << "Failed while writing learned words:" << m_filePath << result.errorText;
        return false;
    case WriteResult::Status::CommitFailed:
        qWarning() << "Failed to commit learned words atomically:" << m_filePath << result.errorText;
        return false;
    case WriteResult::Status::Written:
        break;
    }
    AppPaths::restrictToOwner(m_filePath);
    return true;
}

LearnedDictionary::LearnResult LearnedDictionary::learn(const QString &code, const QString &word, QString *alsoKnownIn)
{
    Entry *language = entry(code);
    const bool acceptable = language && isWordOf(code, word);
    if (alsoKnownIn)
        *alsoKnownIn = acceptable ? otherLanguageKnowing(word, code) : QString();

    const QString stored = acceptable ? storedForm(code, word) : QString();
    if (stored.isEmpty())
        return LearnResult::Rejected;
    if (language->words.contains(stored))
        return LearnResult::AlreadyKnown;

    language->words.insert(stored);
    if (save())
        return LearnResult::Learned;
    language->words.remove(stored);
    return LearnResult::NotSaved;
}

bool LearnedDictionary::replaceWords(const LearnedWordLists &lists)
{
    if (!std::ranges::all_of(lists.keys(), [this](const QString &code) { return entry(code) != nullptr; }))
        return false;
    if (lists.isEmpty())
        return true;

    const Entries before = m_entries;
    for (const auto &[code, list] : lists.asKeyValueRange()) {
        QSet<QString> &words = entry(code)->words;
        words.clear();
        for (const QString &word : list) {
            if (const QString stored = storedForm(code, word); !stored.isEmpty() && isWordOf(code, word))
                words.insert(stored);
        }
    }
    if (save())
        return true;
    m_entries = before;
    return false;
}

const QSet<QString> &LearnedDictionary::words(const QString &code) const
{
    static const QSet<QString> none;
    const Entry *language = entry(code);
    return language ? language->words : none;
}

QStringList LearnedDictionary::sortedWords(const QString &code) const
{
    QStringList sorted = words(code).values();
    sorted.sort(Qt::CaseInsensitive);
    return sorted;
}

QStringList LearnedDictionary::languageCodes() const
{
    QStringList codes;
    for (const Entry &language : m_entries)
        codes.append(language.code);
    return codes;
}

qsizetype LearnedDictionary::totalCount() const
{
    qsizetype count = 0;
    for (const Entry &language : m_entries)
        count += language.words.size();
    return count;
}

QString LearnedDictionary::normalize(const QString &code, const QString &word)
{
    return normalizeWord(code, word);
}

const LearnedDictionary::Entry *LearnedDictionary::entry(const QString &code) const
{
    const auto found = std::ranges::find(m_entries, code, &Entry::code);
    return found == m_entries.end() ? nullptr : &*found;
}

LearnedDictionary::Entry *LearnedDictionary::entry(const QString &code)
{
    return const_cast<Entry *>(std::as_const(*this).entry(code));
}

QString LearnedDictionary::otherLanguageKnowing(const QString &word, const QString &code) const
{
    for (const Entry &other : m_entries) {
        if (other.code != code && other.words.contains(normalizeWord(other.code, word)))
            return other.code;
    }
    return {};
}

void LearnedDictionary::readWords(const QJsonObject &json)
{
    const auto isMisshapen = [&json](const Entry &language) {
        return json.contains(language.jsonKey) && !json[language.jsonKey].isArray();
    };
    if (std::ranges::any_of(m_entries, isMisshapen)) {
        markUnusable("wrong structure");
        return;
    }

    int ignored = 0;
    for (Entry &language : m_entries) {
        const QJsonArray elements = json[language.jsonKey].toArray();
        for (const QJsonValue element : elements) {
            if (const QString stored = storedForm(language.code, element.toString()); !stored.isEmpty())
                language.words.insert(stored);
            else
                ++ignored;
        }
    }
    if (ignored > 0)
        qWarning() << "Learned words: ignored" << ignored << "unusable entries";
}

void LearnedDictionary::markUnusable(const char *reason)
{
    m_backupPath = moveAsideWithBackups(m_filePath, backupsKept);
    m_status = m_backupPath.isEmpty() ? Status::SavingDisabled : Status::BackedUp;
    qWarning() << "Learned words unusable (" << reason << "):" << m_filePath
               << (m_status == Status::BackedUp ? "kept as a backup" : "could not be moved aside - saving is disabled");
}

QByteArray LearnedDictionary::serialized() const
{
    QJsonObject json;
    for (const Entry &language : m_entries) {
        QStringList sorted = language.words.values();
        sorted.sort();
        json.insert(language.jsonKey, QJsonArray::fromStringList(sorted));
    }
    return QJsonDocument(json).toJson(QJsonDocument::Indented);
}
