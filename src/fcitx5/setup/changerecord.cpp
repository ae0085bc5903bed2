#include "fcitx5/setup/changerecord.h"

#include "fcitx5/setup/desktopfiles.h"
#include "support/userfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace Fcitx5Integration {
namespace {

constexpr auto filesKey = "files"_L1;
constexpr auto dirsKey = "dirs"_L1;
constexpr auto previousKey = "previous"_L1;
constexpr auto gnomeSourcesKey = "gnomeSources"_L1;
constexpr auto cinnamonSourcesKey = "cinnamonSources"_L1;
constexpr auto blocksKey = "blocks"_L1;
constexpr auto triggerKeysKey = "triggerKeys"_L1;
constexpr auto kdeLayoutsKey = "kdeLayouts"_L1;
constexpr auto kwinNamedFcitx5Key = "kwinNamedFcitx5"_L1;
constexpr auto kwinInputMethodKey = "kwinInputMethod"_L1;
constexpr auto kxkbrcMissingKey = "kxkbrcMissing"_L1;
constexpr auto kdeSystemLayoutsKey = "kdeSystemLayouts"_L1;
constexpr auto kxkbrcKey = "kxkbrc"_L1;

QStringList stringsOf(const QJsonValue &value)
{
    QStringList strings;
    for (const auto &element : value.toArray())
        strings.append(element.toString());
    return strings;
}

/// A damaged record may still be the only list of what the set-up changed; it is kept.
bool setDamagedRecordAside(const QString &path)
{
    if (!isDamagedChangeRecord(path))
        return true;
    const QString backup = moveAsideWithBackups(path, backupsKept);
    if (backup.isEmpty()) {
        qWarning().noquote() << "Fcitx5 setup: the damaged record of the changes could not be set aside:" << path;
        return false;
    }
    qWarning().noquote() << "Fcitx5 setup: the damaged record of the changes was kept as" << backup;
    return true;
}

} // namespace

bool ChangeRecord::holdsChanges() const
{
    return !files.isEmpty() || !dirs.isEmpty() || !previous.isEmpty() || !gnomeSources.isEmpty()
           || !cinnamonSources.isEmpty() || !blocks.isEmpty() || !triggerKeys.isEmpty();
}

bool ChangeRecord::notesKdeSettings() const
{
    return kwinInputMethod || !kdeLayouts.isEmpty() || kwinNamedFcitx5 || kxkbrcMissing || !kdeSystemLayouts.isEmpty()
           || !kxkbrc.isEmpty();
}

ChangeRecord readChangeRecord(const QString &path)
{
    const QJsonObject object = QJsonDocument::fromJson(readFileBytes(path)).object();
    ChangeRecord record;
    record.files = stringsOf(object.value(filesKey));
    record.dirs = stringsOf(object.value(dirsKey));
    record.blocks = stringsOf(object.value(blocksKey));
    record.triggerKeys = stringsOf(object.value(triggerKeysKey));
    record.previous = object.value(previousKey).toObject();
    record.gnomeSources = object.value(gnomeSourcesKey).toString();
    record.cinnamonSources = object.value(cinnamonSourcesKey).toString();
    record.kdeLayouts = object.value(kdeLayoutsKey).toObject();
    record.kwinNamedFcitx5 = object.value(kwinNamedFcitx5Key).toBool();
    record.kxkbrcMissing = object.value(kxkbrcMissingKey).toBool();
    record.kdeSystemLayouts = stringsOf(object.value(kdeSystemLayoutsKey));
    record.kxkbrc = QByteArray::fromBase64(object.value(kxkbrcKey).toString().toLatin1());
    if (const QJsonValue inputMethod = object.value(kwinInputMethodKey); inputMethod.isString())
        record.kwinInputMethod = inputMethod.toString();
    return record;
}

bool isDamagedChangeRecord(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    QByteArray bytes;
    return !readIfPresent(path, &bytes) || !QJsonDocument::fromJson(bytes).isObject();
}

bool writeChangeRecord(const QString &path, const ChangeRecord &record)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !setDamagedRecordAside(path))
        return false;

    QJsonObject object;
    object.insert(filesKey, QJsonArray::fromStringList(record.files));
    object.insert(dirsKey, QJsonArray::fromStringList(record.dirs));
    if (!record.previous.isEmpty())
        object.insert(previousKey, record.previous);
    if (!record.gnomeSources.isEmpty())
        object.insert(gnomeSourcesKey, record.gnomeSources);
    if (!record.cinnamonSources.isEmpty())
        object.insert(cinnamonSourcesKey, record.cinnamonSources);
    if (!record.blocks.isEmpty())
        object.insert(blocksKey, QJsonArray::fromStringList(record.blocks));
    if (!record.triggerKeys.isEmpty())
        object.insert(triggerKeysKey, QJsonArray::fromStringList(record.triggerKeys));
    if (!record.kdeLayouts.isEmpty())
        object.insert(kdeLayoutsKey, record.kdeLayouts);
    if (record.kwinNamedFcitx5)
        object.insert(kwinNamedFcitx5Key, true);
    if (record.kxkbrcMissing)
        object.insert(kxkbrcMissingKey, true);
    if (!record.kdeSystemLayouts.isEmpty())
        object.insert(kdeSystemLayoutsKey, QJsonArray::fromStringList(record.kdeSystemLayouts));
    if (!record.kxkbrc.isEmpty())
        object.insert(kxkbrcKey, QString::fromLatin1(record.kxkbrc.toBase64()));
    // Also when empty: KWin started no input method then.
    if (record.kwinInputMethod)
        object.insert(kwinInputMethodKey, *record.kwinInputMethod);
    return writeAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Indented)).status
           == WriteResult::Status::Written;
}

bool removeChangeRecord(const QString &path)
{
    if (isDamagedChangeRecord(path))
        return setDamagedRecordAside(path);
    QFile::remove(path);
    return !QFileInfo::exists(path);
}

} // namespace Fcitx5Integration
