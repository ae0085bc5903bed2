#include "fcitx5/setup/kdesettings.h"

#include "fcitx5/setup/desktopfiles.h"
#include "support/userfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Fcitx5Integration {
namespace {

constexpr auto kxkbrcName = "kxkbrc"_L1;
constexpr auto kwinrcName = "kwinrc"_L1;
constexpr auto desktopEntryGroup = "Desktop Entry"_L1;
constexpr auto desktopEntryNameKey = "Name"_L1;

/// How KDE joins the names of a group and its subgroups.
constexpr QChar subgroupSeparator = u'\x1d';

/// A line as KDE's reader takes it.
struct Line
{
    enum class Kind { Other, Header, Entry };

    Kind kind = Kind::Other;
    /// A header's: the group it opens; empty for the one before all groups, which "[$i]" opens too.
    QString group;
    /// "$i": a header's locks its group, or the whole file when it names none; an entry's locks its key.
    bool locked = false;
    QString key;   ///< An entry's name, without its flags and locale.
    QString flags; ///< An entry's flag letters, such as "e" of "[$e]".
    bool localized = false;
    bool deleted = false; ///< "$d"
    QString value;
};

Line headerLine(const QString &line)
{
    Line header;
    header.kind = Line::Kind::Header;
    QStringList names;
    for (qsizetype start = 1;;) {
        const qsizetype end = line.indexOf(u']', start);
        // KDE passes over a header that it cannot read, and stays in the group before it.
        if (end < 0)
            return {};
        const QString name = line.sliced(start, end - start);
        if (name == "$i"_L1 && end + 1 == line.size())
            header.locked = true;
        else
            names.append(name);
        if (end + 1 == line.size() || line.at(end + 1) != u'[')
            break;
        start = end + 2;
    }
    header.group = names.join(subgroupSeparator);
    return header;
}

Line entryLine(const QString &line)
{
    Line entry;
    const qsizetype equals = line.indexOf(u'=');
    QString name = (equals < 0 ? line : line.left(equals)).trimmed();
    // Flags and a locale follow the name in brackets, and are read from the end.
    for (qsizetype open = name.lastIndexOf(u'['); open >= 0; open = name.lastIndexOf(u'[')) {
        const qsizetype close = name.indexOf(u']', open);
        if (close < 0)
            return {};
        if (close > open + 1 && name.at(open + 1) == u'$')
            entry.flags += name.sliced(open + 2, close - open - 2);
        else if (std::exchange(entry.localized, true))
            return {};
        name.truncate(open);
    }
    entry.deleted = entry.flags.contains(u'd');
    // Only a deletion needs no value.
    if (name.isEmpty() || (equals < 0 && !entry.deleted))
        return {};
    entry.kind = Line::Kind::Entry;
    entry.key = name;
    entry.locked = entry.flags.contains(u'i');
    if (equals >= 0)
        entry.value = line.sliced(equals + 1).trimmed();
    return entry;
}

Line parsedLine(const QString &rawLine)
{
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(u'#'))
        return {};
    return line.startsWith(u'[') ? headerLine(line) : entryLine(line);
}

/// A file's lines, each with what KDE makes of it. A line keeps its bytes, for a writer that leaves it as it was.
struct File
{
    explicit File(const QByteArray &bytes)
        : lines(bytes.split('\n'))
    {
        if (bytes.isEmpty() || bytes.endsWith('\n'))
            lines.removeLast();
        QString group;
        bool locked = false;
        for (const QByteArray &line : std::as_const(lines)) {
            Line parsedOne = parsedLine(QString::fromUtf8(line));
            if (parsedOne.kind == Line::Kind::Header) {
                fileLocked = fileLocked || (parsedOne.locked && parsedOne.group.isEmpty());
                group = parsedOne.group;
                locked = fileLocked || parsedOne.locked;
            }
            groups.append(group);
            groupLocked.append(locked);
            parsed.append(std::move(parsedOne));
        }
    }

    /// Whether the line sets the key in the group, for every locale.
    bool setsKey(qsizetype i, const QString &group, const QString &key) const
    {
        const Line &line = parsed.at(i);
        return line.kind == Line::Kind::Entry && groups.at(i) == group && line.key == key && !line.localized;
    }

    QList<QByteArray> lines; ///< Without the line end after the last.
    QList<Line> parsed;
    QStringList groups;      ///< The group that each line is in; a header's is the one it opens.
    QList<bool> groupLocked; ///< Whether a lock covers the line's group there: its header's, or the file's before it.
    bool fileLocked = false; ///< "[$i]" stands alone on a line somewhere.
};

/// Whether KDE reads the same keys and values from both, whatever the order, comments and blank lines.
bool sameEntries(const QByteArray &one, const QByteArray &other)
{
    const auto entries = [](const QByteArray &bytes) {
        const File file(bytes);
        QStringList lines;
        for (qsizetype i = 0; i < file.lines.size(); ++i) {
            if (file.parsed.at(i).kind == Line::Kind::Entry)
                lines.append(file.groups.at(i) + u'\n' + QString::fromUtf8(file.lines.at(i)).trimmed());
        }
        lines.sort();
        return lines;
    };
    return entries(one) == entries(other);
}

QByteArray joined(const QList<QByteArray> &lines)
{
    return lines.isEmpty() ? QByteArray() : lines.join('\n') + '\n';
}

} // namespace

QString iniValue(const QString &path, const QString &group, const QString &key)
{
    return iniEntry(path, group, key).value_or(QString());
}

std::optional<QString> iniEntry(const QString &path, const QString &group, const QString &key)
{
    const File file(readFileBytes(path));
    std::optional<QString> value;
    bool locked = false;
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        if (locked || !file.setsKey(i, group, key))
            continue;
        const Line &line = file.parsed.at(i);
        value = line.deleted ? std::nullopt : std::optional(line.value);
        locked = line.locked || file.groupLocked.at(i);
    }
    return value;
}

bool isLockedIniKey(const QString &path, const QString &group, const QString &key)
{
    const File file(readFileBytes(path));
    if (file.fileLocked)
        return true;
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        const Line &line = file.parsed.at(i);
        const bool groupHeader = line.kind == Line::Kind::Header && line.group == group;
        if (line.locked && (groupHeader || file.setsKey(i, group, key)))
            return true;
    }
    return false;
}

QByteArray withIniValues(const QByteArray &bytes, const QString &group,
                         const QList<std::pair<QString, QString>> &values)
{
    File file(bytes);
    QList<bool> dropped(file.lines.size(), false);
    QList<std::pair<QString, QString>> missing = values;
    qsizetype groupEnd = -1; ///< After the group's last line that is not empty.
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        if (file.groups.at(i) != group)
            continue;
        if (!file.lines.at(i).trimmed().isEmpty())
            groupEnd = i + 1;
        const Line &line = file.parsed.at(i);
        const auto value = std::ranges::find(values, line.key, &std::pair<QString, QString>::first);
        if (value == values.end() || !file.setsKey(i, group, line.key))
            continue;
        const bool written = std::ranges::find(missing, line.key, &std::pair<QString, QString>::first) == missing.end();
        if (written) {
            dropped[i] = true;
            continue;
        }
        // The key keeps its flags, but for a deletion.
        QString flags = line.flags;
        flags.remove(u'd');
        file.lines[i] =
            (line.key + (flags.isEmpty() ? QString() : "[$"_L1 + flags + u']') + u'=' + value->second).toUtf8();
        missing.removeIf([&](const auto &pair) { return pair.first == line.key; });
    }

    QList<QByteArray> result;
    const auto addMissing = [&] {
        for (const auto &[key, value] : std::as_const(missing))
            result.append((key + u'=' + value).toUtf8());
    };
    for (qsizetype i = 0; i < file.lines.size(); ++i) {
        if (!dropped.at(i))
            result.append(file.lines.at(i));
        if (i + 1 == groupEnd)
            addMissing();
    }
    if (groupEnd < 0 && !missing.isEmpty()) {
        if (!result.isEmpty() && !result.constLast().trimmed().isEmpty())
            result.append(QByteArray());
        result.append((u'[' + group + u']').toUtf8());
        addMissing();
    }
    return joined(result);
}

QByteArray withoutIniKey(const QByteArray &bytes, const QString &group, const QString &key)
{
    const File file(bytes);
    const qsizetype count = file.lines.size();
    QList<bool> dropped(count, false);
    for (qsizetype header = 0; header < count; ++header) {
        const Line &line = file.parsed.at(header);
        if (line.kind != Line::Kind::Header || line.group != group)
            continue;
        qsizetype end = header + 1;
        bool heldKey = false;
        bool keepsKeys = false;
        for (; end < count && file.parsed.at(end).kind != Line::Kind::Header; ++end) {
            const bool ofKey = file.setsKey(end, group, key);
            dropped[end] = ofKey;
            heldKey = heldKey || ofKey;
            keepsKeys = keepsKeys || (!ofKey && file.parsed.at(end).kind == Line::Kind::Entry);
        }
        if (heldKey && !keepsKeys)
            std::fill(dropped.begin() + header, dropped.begin() + end, true);
    }

    QList<QByteArray> result;
    for (qsizetype i = 0; i < count; ++i) {
        if (!dropped.at(i))
            result.append(file.lines.at(i));
    }
    // KDE ends a file with its last key, not with the blank line that led to a group it took out.
    if (count > 0 && dropped.constLast()) {
        while (!result.isEmpty() && result.constLast().trimmed().isEmpty())
            result.removeLast();
    }
    return joined(result);
}

QString kxkbrcPath(const Environment &env)
{
    return env.configHome + u'/' + kxkbrcName;
}

QString kwinrcPath(const Environment &env)
{
    return env.configHome + u'/' + kwinrcName;
}

QString kwinInputMethod(const Environment &env)
{
    return iniValue(kwinrcPath(env), kwinInputMethodGroup, kwinInputMethodKey);
}

bool kwinStartsFcitx5(const Environment &env)
{
    return isFcitx5InputMethod(kwinInputMethod(env));
}

bool isFcitx5InputMethod(const QString &desktopFile)
{
    return desktopFile.contains("fcitx"_L1, Qt::CaseInsensitive);
}

QString inputMethodName(const Environment &env, const QString &desktopFile)
{
    // System Settings names each by the desktop file's own Name, as KDE's reader takes it.
    const QString name = QDir::isAbsolutePath(desktopFile)
                             ? iniValue(env.systemRoot + desktopFile, desktopEntryGroup, desktopEntryNameKey)
                             : QString();
    return name.isEmpty() ? QFileInfo(desktopFile).completeBaseName() : name;
}

bool tellKWinOfItsInputMethod(const Environment &env)
{
    if (!env.run)
        return false;
    // KWin follows KDE's notice of changed settings, which names the file, the group and the keys, each key as bytes.
    QStringList key;
    for (const char c : QByteArrayView(kwinInputMethodKey))
        key.append(QString::number(int(c)));
    return env.run(u"gdbus"_s, {u"emit"_s, u"--session"_s, u"--object-path"_s, u'/' + kwinrcName, u"--signal"_s,
                                u"org.kde.kconfig.notify.ConfigChanged"_s,
                                u"{'%1': [@ay [%2]]}"_s.arg(kwinInputMethodGroup, key.join(", "_L1))});
}

bool holdsFcitx5sKdeLayout(const Environment &env)
{
    const QString path = kxkbrcPath(env);
    const auto value = [&](QLatin1StringView key) { return iniValue(path, kdeLayoutGroup, key); };
    return kdeLayoutNames(value(kdeLayoutListKey), value(kdeVariantListKey)).size() == 1
           && value(kdeDisplayNamesKey).isEmpty() && value(kdeLayoutsInUseKey) == "true"_L1;
}

bool isFcitx5sKxkbrc(const Environment &env, const ChangeRecord &record)
{
    const bool notedBeforeKWinsChoices = !record.kdeLayouts.isEmpty() && !record.kwinInputMethod;
    return holdsFcitx5sKdeLayout(env) && (record.kwinNamedFcitx5 || notedBeforeKWinsChoices || kwinStartsFcitx5(env));
}

const QStringList kdeLayoutKeys = {kdeLayoutListKey, kdeVariantListKey, kdeDisplayNamesKey, kdeLayoutsInUseKey};

QStringList kdeLayoutNames(const QString &layoutList, const QString &variantList)
{
    const QStringList layouts = layoutList.split(u',');
    const QStringList variants = variantList.split(u',');
    QStringList names;
    for (qsizetype i = 0; i < layouts.size(); ++i) {
        const QString layout = layouts.at(i).trimmed();
        if (layout.isEmpty())
            continue;
        names.append(keyboardInputMethodName(layout, i < variants.size() ? variants.at(i).trimmed() : QString()));
    }
    return names;
}

QStringList kdeLayoutNames(const QJsonObject &layoutValues)
{
    return kdeLayoutNames(layoutValues.value(kdeLayoutListKey).toString(),
                          layoutValues.value(kdeVariantListKey).toString());
}

QJsonObject kdeLayoutValues(const Environment &env)
{
    const QString kxkbrc = kxkbrcPath(env);
    QJsonObject values;
    for (const QString &key : kdeLayoutKeys) {
        const std::optional<QString> value = iniEntry(kxkbrc, kdeLayoutGroup, key);
        values.insert(key, value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
    }
    return values;
}

namespace {

/// What the record notes of a layout key: its value, or none when kxkbrc lacked it; unset when the record leaves the
/// key alone, as one from before Use was noted leaves Use. The other keys it always named.
std::optional<std::optional<QString>> notedLayoutKey(const ChangeRecord &record, const QString &key)
{
    const QJsonValue noted = record.kdeLayouts.value(key);
    if (noted.isUndefined() && key == kdeLayoutsInUseKey)
        return std::nullopt;
    return noted.isNull() ? std::optional<QString>() : std::optional(noted.toString());
}

QString layoutsNotGivenBack(const ChangeRecord &record, bool locked)
{
    const QStringList names = notedKdeLayoutNames(record);
    const QString layouts = names.isEmpty() ? QString() : u' ' + layoutNamesOf(names);
    return u"KDE's keyboard layouts%1 could not be put back%2"_s.arg(
        layouts, locked ? ", as kxkbrc is locked against changes"_L1 : ""_L1);
}

} // namespace

QStringList notedKdeLayoutNames(const ChangeRecord &record)
{
    const QStringList names = kdeLayoutNames(record.kdeLayouts);
    return names.isEmpty() ? record.kdeSystemLayouts : names;
}

bool giveKdeLayoutsBack(const Environment &env, const ChangeRecord &record, QString *error)
{
    const QString path = kxkbrcPath(env);
    if (record.kdeLayouts.isEmpty() || !QFileInfo::exists(path) || !isFcitx5sKxkbrc(env, record))
        return true;
    QList<std::pair<QString, QString>> values;
    QStringList absent;
    bool differs = false;
    bool locked = false;
    for (const QString &key : kdeLayoutKeys) {
        const auto noted = notedLayoutKey(record, key);
        if (!noted)
            continue;
        *noted ? values.append({key, **noted}) : absent.append(key);
        if (iniEntry(path, kdeLayoutGroup, key) != *noted) {
            differs = true;
            locked = locked || isLockedIniKey(path, kdeLayoutGroup, key);
        }
    }
    if (!differs)
        return true;

    QByteArray bytes;
    bool done = false;
    if (!locked && env.isInHome(path) && readIfPresent(path, &bytes)) {
        // All at once, so that no later line of a key wins over what is given back.
        bytes = withIniValues(bytes, kdeLayoutGroup, values);
        for (const QString &key : std::as_const(absent))
            bytes = withoutIniKey(bytes, kdeLayoutGroup, key);
        if (!record.kxkbrc.isEmpty() && sameEntries(bytes, record.kxkbrc))
            bytes = record.kxkbrc;
        // Fcitx5 made the file, and nothing else is in it.
        done = record.kxkbrcMissing && bytes.trimmed().isEmpty()
                   ? QFile::remove(path)
                   : writeAtomically(path, bytes).status == WriteResult::Status::Written;
    }
    if (!done && error != nullptr)
        *error = layoutsNotGivenBack(record, locked);
    return done;
}

} // namespace Fcitx5Integration
