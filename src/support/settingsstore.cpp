#include "support/settingsstore.h"

#include "support/applicationnames.h"
#include "support/apppaths.h"
#include "support/userfile.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;
namespace Keys = SettingsKeys;

namespace {

double clampedVolume(double volume)
{
    // In this form, not-a-number gives 0.
    return volume > 0 ? std::min(volume, 1.0) : 0.0;
}

template<typename... Key>
void insertAbsent(QJsonObject &json, const Key &...keys)
{
    const auto insert = [&json](QLatin1StringView name, const QJsonValue &fallback) {
        if (!json.contains(name))
            json.insert(name, fallback);
    };
    (insert(keys.name, keys.fallback), ...);
}

/// Returns what went wrong, or an empty text.
QString writeSettings(const QString &path, const QJsonObject &json)
{
    const WriteResult result = writeAtomically(path, QJsonDocument(json).toJson(QJsonDocument::Indented));
    switch (result.status) {
    case WriteResult::Status::OpenFailed:
        return u"Could not open an atomic temporary file: %1"_s.arg(result.errorText);
    case WriteResult::Status::WriteFailed:
        return u"Could not write the complete configuration: %1"_s.arg(result.errorText);
    case WriteResult::Status::CommitFailed:
        return u"Could not atomically replace the configuration: %1"_s.arg(result.errorText);
    case WriteResult::Status::Written:
        break;
    }
    AppPaths::restrictToOwner(path);
    return {};
}

} // namespace

SettingsStore::LoadResult SettingsStore::load(const QString &path)
{
    const JsonFile file = readJsonFile(path);
    m_path = path;
    m_json = file.object;
    m_setAsidePath.clear();
    applyDefaults(m_json);

    LoadResult result = LoadResult::ReadOnly;
    switch (file.status) {
    case JsonFile::Status::Ok:
        result = LoadResult::Loaded;
        break;
    case JsonFile::Status::Missing:
        result = LoadResult::Missing;
        break;
    case JsonFile::Status::TooLarge:
    case JsonFile::Status::NotAnObject:
        m_setAsidePath = moveAsideWithBackups(path, backupsKept);
        if (!m_setAsidePath.isEmpty())
            result = LoadResult::SetAside;
        break;
    case JsonFile::Status::Unreadable:
        break;
    }
    m_readOnly = result == LoadResult::ReadOnly;
    return result;
}

bool SettingsStore::save(QString *error) const
{
    QString failure;
    if (m_path.isEmpty()) {
        failure = u"No configuration path has been loaded."_s;
    } else if (m_readOnly) {
        failure = u"The settings file could not be read when Tolvane started, so it is left untouched and nothing is "
                  "written over it this session."_s;
    } else {
        failure = writeSettings(m_path, m_json);
    }
    if (error)
        *error = failure;
    return failure.isEmpty();
}

void SettingsStore::applyDefaults(QJsonObject &json)
{
    insertAbsent(json, Keys::theme, Keys::autoSwitchLayout, Keys::sensitivity, Keys::clipboardRestoreSeconds);
    insertAbsent(json, Keys::soundEnabled, Keys::useSystemSound, Keys::soundName, Keys::soundVolume,
                 Keys::successSoundEnabled, Keys::successSoundName, Keys::successSoundVolume);
    insertAbsent(json, Keys::popupEnabled, Keys::toastScreen, Keys::toastPosition, Keys::toastSeconds,
                 Keys::warningRepeatSeconds);
    insertAbsent(json, Keys::hotkeyLearnEnabled, Keys::hotkeyConvertEnabled, Keys::hotkeyReplaceEnabled,
                 Keys::hotkeySwitchEnabled, Keys::hotkeyNotmistakeEnabled, Keys::hotkeyPauseEnabled);
    insertAbsent(json, Keys::hotkeyLearn, Keys::hotkeyConvert, Keys::hotkeyReplace, Keys::hotkeySwitch,
                 Keys::hotkeyNotmistake, Keys::hotkeyPause);
    insertAbsent(json, Keys::layoutSwitchingOverriddenIn, Keys::fcitx5SetupOffered, Keys::fcitx5SetupDeclined,
                 Keys::logDebug);

    json.insert(Keys::excludedApps, withoutOwnOrDesktopApps(json.value(Keys::excludedApps).toArray()));
    json.remove(Keys::layoutSwitchingOverriddenBySystem);
}

QString SettingsStore::peekString(const QString &path, const QString &key, const QString &fallback)
{
    return readJsonFile(path).object.value(key).toString(fallback);
}

QString SettingsStore::peekTheme(const QString &path)
{
    return peekString(path, Keys::theme.name, Keys::theme.fallback);
}

QString SettingsStore::peekEulaAcceptedVersion(const QString &path)
{
    return peekString(path, Keys::eulaAcceptedVersion.name, Keys::eulaAcceptedVersion.fallback);
}

QJsonArray SettingsStore::excludedApps() const
{
    return m_json.value(Keys::excludedApps).toArray();
}

void SettingsStore::setExcludedApps(const QJsonArray &entries)
{
    m_json.insert(Keys::excludedApps, withoutOwnOrDesktopApps(entries));
}

bool SettingsStore::isAppExcluded(const QString &exe) const
{
    if (exe.isEmpty())
        return false;
    if (isOwnOrDesktopApplication(exe))
        return true;

    const QJsonArray entries = excludedApps();
    for (const QJsonValue entry : entries) {
        if (exe.compare(entry["exe"_L1].toString(), Qt::CaseInsensitive) == 0)
            return entry["enabled"_L1].toBool(true);
    }
    return false;
}

void SettingsStore::setEulaAccepted(const QString &version, const QString &acceptedAt)
{
    write(Keys::eulaAcceptedVersion, version);
    write(Keys::eulaAcceptedAt, acceptedAt);
}

bool SettingsStore::read(const Keys::Flag &key) const
{
    return m_json.value(key.name).toBool(key.fallback);
}

QString SettingsStore::read(const Keys::Text &key) const
{
    return m_json.value(key.name).toString(key.fallback);
}

QString SettingsStore::read(const Keys::Choice &key) const
{
    return m_json.value(key.name).toString() == key.alternative ? key.alternative : key.fallback;
}

int SettingsStore::read(const Keys::Integer &key) const
{
    return std::clamp(m_json.value(key.name).toInt(key.fallback), key.minimum, key.maximum);
}

int SettingsStore::read(const Keys::Threshold &key, int fallback) const
{
    return m_json.contains(key.name) ? read(Keys::Integer{key.name, fallback, key.minimum, key.maximum}) : fallback;
}

double SettingsStore::read(const Keys::Volume &key) const
{
    return clampedVolume(m_json.value(key.name).toDouble(key.fallback));
}

void SettingsStore::write(const Keys::Flag &key, bool on)
{
    m_json.insert(key.name, on);
}

void SettingsStore::write(const Keys::Text &key, const QString &text)
{
    m_json.insert(key.name, text);
}

void SettingsStore::write(const Keys::Integer &key, int value)
{
    m_json.insert(key.name, std::clamp(value, key.minimum, key.maximum));
}

void SettingsStore::write(const Keys::Threshold &key, int value)
{
    m_json.insert(key.name, std::clamp(value, key.minimum, key.maximum));
}

void SettingsStore::write(const Keys::Volume &key, double volume)
{
    m_json.insert(key.name, clampedVolume(volume));
}
