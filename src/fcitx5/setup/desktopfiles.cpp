#include "fcitx5/setup/desktopfiles.h"

#include "fcitx5/setup/kdesettings.h"
#include "support/applicationnames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Fcitx5Integration {

const QByteArray blockBeginMarker = "# >>> zemto Tolvane: Fcitx5 loads its bridge addon from here";
const QByteArray blockEndMarker = "# <<< zemto Tolvane";

namespace {

constexpr auto addonDirsVariable = "FCITX_ADDON_DIRS="_L1;

struct BlockSpan
{
    qsizetype begin = -1;
    qsizetype end = -1; ///< Where the end marker starts.
};

std::optional<BlockSpan> findBlock(const QByteArray &bytes)
{
    const qsizetype firstBegin = bytes.indexOf(blockBeginMarker);
    if (firstBegin < 0)
        return std::nullopt;
    const qsizetype end = bytes.indexOf(blockEndMarker, firstBegin);
    if (end < 0)
        return std::nullopt;
    return BlockSpan{bytes.lastIndexOf(blockBeginMarker, end), end};
}

std::optional<gid_t> trustedGroup()
{
    const passwd *user = ::getpwuid(::getuid());
    if (user == nullptr || user->pw_name == nullptr || *user->pw_name == '\0')
        return std::nullopt;
    const QByteArray userName = user->pw_name;
    const gid_t gid = ::getgid();
    const group *primary = ::getgrgid(gid);
    if (primary == nullptr || primary->gr_name == nullptr || userName != primary->gr_name)
        return std::nullopt;
    for (char **member = primary->gr_mem; member != nullptr && *member != nullptr; ++member) {
        if (userName != *member)
            return std::nullopt;
    }
    return gid;
}

bool entryIsTrusted(const QString &path, std::optional<gid_t> group)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    if (status.st_uid != ::getuid() && status.st_uid != 0)
        return false;
    if (S_ISLNK(status.st_mode))
        return true;
    const bool rootSticky = status.st_uid == 0 && (status.st_mode & S_ISVTX) != 0;
    if ((status.st_mode & S_IWOTH) != 0 && !rootSticky)
        return false;
    if ((status.st_mode & S_IWGRP) != 0 && !rootSticky && !(group && status.st_gid == *group))
        return false;
    return true;
}

bool chainIsTrusted(const QString &path, std::optional<gid_t> group)
{
    QString entry = path;
    for (;;) {
        if (!entryIsTrusted(entry, group))
            return false;
        const QString parent = QFileInfo(entry).absolutePath();
        if (parent == entry)
            return true;
        entry = parent;
    }
}

bool isPlainPathCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
           || QStringView(u"/._-+,@%:").contains(c);
}

QString addonDirsValue(const InstallPaths &paths, const QString &fcitx5AddonDir)
{
    return paths.addonDir + u':' + fcitx5AddonDir;
}

} // namespace

const QRegularExpression &xkbSourcePattern()
{
    static const QRegularExpression pattern(uR"(\('xkb',\s*'([^']+)'\))"_s);
    return pattern;
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool readIfPresent(const QString &path, QByteArray *bytes)
{
    bytes->clear();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool sameFileContent(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    QCryptographicHash hashA(QCryptographicHash::Sha256);
    QCryptographicHash hashB(QCryptographicHash::Sha256);
    if (!hashA.addData(&a) || !hashB.addData(&b))
        return false;
    return hashA.result() == hashB.result();
}

QString markedBlock(const QByteArray &bytes)
{
    const std::optional<BlockSpan> block = findBlock(bytes);
    return block ? QString::fromUtf8(bytes.mid(block->begin, block->end - block->begin)) : QString();
}

QByteArray withoutMarkedBlock(const QByteArray &bytes, bool *found)
{
    const std::optional<BlockSpan> block = findBlock(bytes);
    if (found != nullptr)
        *found = block.has_value();
    if (!block)
        return bytes;
    qsizetype after = block->end + blockEndMarker.size();
    if (after < bytes.size() && bytes.at(after) == '\n')
        ++after;
    return bytes.left(block->begin) + bytes.mid(after);
}

bool isRunImFcitx5Line(const QString &line)
{
    return line.simplified() == "run_im fcitx5"_L1;
}

QString gsettingsSources(const Environment &env, const QString &schema)
{
    if (!env.capture)
        return {};
    return env.capture(u"gsettings"_s, {u"get"_s, schema, u"sources"_s}).trimmed();
}

void gsettingsXkbOptions(const Environment &env, const QString &schema, QStringList &options)
{
    if (!env.capture)
        return;
    static const QRegularExpression item(u"'([^']*)'"_s);
    const QString text = env.capture(u"gsettings"_s, {u"get"_s, schema, u"xkb-options"_s});
    for (const QRegularExpressionMatch &match : item.globalMatch(text))
        options.append(match.captured(1));
}

QStringList inputMethodsFromSources(const QString &sources)
{
    static const QRegularExpression pattern(xkbSourcePattern().pattern());
    QStringList names;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(sources)) {
        const QStringList parts = match.captured(1).split(u'+');
        names.append(keyboardInputMethodName(parts.at(0), parts.size() >= 2 ? parts.at(1) : QString()));
    }
    return names;
}

QStringList ibusEnginesFromSources(const QString &sources)
{
    static const QRegularExpression pattern(uR"(\('ibus',\s*'([^']+)'\))"_s);
    QStringList engines;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(sources))
        engines.append(match.captured(1));
    return engines;
}

Fcitx5Counterpart fcitx5CounterpartOf(const QString &ibusEngine)
{
    struct Row
    {
        QLatin1StringView ibusEngine;
        QLatin1StringView inputMethod;
        QLatin1StringView package;
    };
    // IBus's names as its engine packages give them; Fcitx5's as its engine packages install them.
    static constexpr Row rows[] = {
        {"anthy"_L1, "anthy"_L1, "fcitx5-anthy"_L1},       {"mozc-jp"_L1, "mozc"_L1, "fcitx5-mozc"_L1},
        {"mozc-on"_L1, "mozc"_L1, "fcitx5-mozc"_L1},       {"mozc-off"_L1, "mozc"_L1, "fcitx5-mozc"_L1},
        {"hangul"_L1, "hangul"_L1, "fcitx5-hangul"_L1},    {"pinyin"_L1, "pinyin"_L1, "fcitx5-pinyin"_L1},
        {"libpinyin"_L1, "pinyin"_L1, "fcitx5-pinyin"_L1}, {"rime"_L1, "rime"_L1, "fcitx5-rime"_L1},
        {"chewing"_L1, "chewing"_L1, "fcitx5-chewing"_L1}, {"Unikey"_L1, "unikey"_L1, "fcitx5-unikey"_L1},
    };
    const auto row = std::ranges::find(rows, ibusEngine, &Row::ibusEngine);
    if (row == std::end(rows))
        return {};
    return {row->inputMethod, row->package};
}

bool fcitx5HasInputMethod(const Environment &env, const QString &inputMethod)
{
    return !inputMethod.isEmpty()
           && QFileInfo(env.systemRoot + "/usr/share/fcitx5/inputmethod/"_L1 + inputMethod + ".conf"_L1).isFile();
}

QStringList missingCounterpartPackages(const Environment &env, const QString &sources)
{
    QStringList packages;
    for (const QString &engine : ibusEnginesFromSources(sources)) {
        const Fcitx5Counterpart counterpart = fcitx5CounterpartOf(engine);
        if (!counterpart.package.isEmpty() && !fcitx5HasInputMethod(env, counterpart.inputMethod))
            packages.append(counterpart.package);
    }
    packages.removeDuplicates();
    return packages;
}

QStringList fcitx5InputMethodsFromSources(const Environment &env, const QString &sources)
{
    static const QRegularExpression pattern(uR"(\('(xkb|ibus)',\s*'([^']+)'\))"_s);
    QStringList names;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(sources)) {
        if (match.captured(1) == "xkb"_L1) {
            names.append(inputMethodsFromSources(match.captured(0)));
        } else if (const QString inputMethod = fcitx5CounterpartOf(match.captured(2)).inputMethod;
                   fcitx5HasInputMethod(env, inputMethod)) {
            names.append(inputMethod);
        }
    }
    return names;
}

QString keyboardInputMethodName(const QString &layout, const QString &variant)
{
    return variant.isEmpty() ? keyboardPrefix + layout : keyboardPrefix + layout + u'-' + variant;
}

QString layoutNamesOf(const QStringList &inputMethods)
{
    QStringList names;
    for (const QString &name : inputMethods)
        names.append(name.startsWith(keyboardPrefix) ? name.sliced(keyboardPrefix.size()) : name);
    return names.join(", "_L1);
}

int keyboardLayoutCount(const QStringList &inputMethods)
{
    return int(
        std::ranges::count_if(inputMethods, [](const QString &name) { return name.startsWith(keyboardPrefix); }));
}

bool hasAtMostOneKeyboardLayout(const QStringList &inputMethods)
{
    return keyboardLayoutCount(inputMethods) <= 1;
}

qint64 processId(const Environment &env, const QString &executableName)
{
    const QDir proc(env.procRoot);
    for (const QString &name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        bool isNumber = false;
        const qint64 pid = name.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const QString folder = proc.filePath(name);
        if (QFileInfo(folder).ownerId() != env.uid)
            continue;
        const QString target = QFile::symLinkTarget(folder + "/exe"_L1);
        if (!target.isEmpty() && exeNameFromLinkTarget(target) == executableName)
            return pid;
    }
    return 0;
}

bool isTrustedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty())
        return false;
    const std::optional<gid_t> group = trustedGroup();
    if (!chainIsTrusted(absolute, group))
        return false;
    return canonical == absolute || chainIsTrusted(canonical, group);
}

QString shippedAddonPath(const Environment &env, int coreVersion)
{
    return u"%1/so%2/%3"_s.arg(env.addonSourceDir).arg(coreVersion).arg(addonLibraryFileName);
}

bool canListAddonFolder(const QString &folder)
{
    return !folder.contains(u'\n') && !folder.contains(u'\r') && !folder.contains(u':');
}

QString addonDirsLine(const InstallPaths &paths, const QString &fcitx5AddonDir)
{
    return u"FCITX_ADDON_DIRS=%1:%2"_s.arg(paths.addonDir, fcitx5AddonDir);
}

QString addonDirsLine(const InstallPaths &paths, const QString &fcitx5AddonDir, LineSyntax syntax)
{
    QString value = addonDirsValue(paths, fcitx5AddonDir);
    if (std::ranges::all_of(value, isPlainPathCharacter))
        return addonDirsVariable + value;
    if (syntax == LineSyntax::Shell)
        return addonDirsVariable + u'\'' + value.replace(u"'"_s, uR"('\'')"_s) + u'\'';
    // systemd takes the quotes off before it expands variables, and only a doubled dollar sign stays one.
    value.replace(u"\\"_s, uR"(\\)"_s).replace(u"\""_s, uR"(\")"_s).replace(u"$"_s, u"$$"_s);
    return addonDirsVariable + u'"' + value + u'"';
}

QString xinputrcPath(const Environment &env)
{
    return env.home + "/.xinputrc"_L1;
}

QString fcitx5ConfigPath(const Environment &env)
{
    return env.configHome + "/fcitx5/config"_L1;
}

QString fcitx5AutostartPath(const Environment &env)
{
    return env.configHome + "/autostart/"_L1 + fcitx5DesktopFileName;
}

QString ibusUnitMaskPath(const Environment &env)
{
    return env.configHome + "/systemd/user/"_L1 + ibusUnitName;
}

} // namespace Fcitx5Integration
