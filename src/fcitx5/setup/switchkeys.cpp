#include "fcitx5/setup/switchkeys.h"

#include "fcitx5/setup/changerecord.h"
#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/kdesettings.h"
#include "support/desktopsession.h"
#include "support/userfile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace Fcitx5Integration {
namespace {

constexpr auto triggerKeysHeader = "[Hotkey/TriggerKeys]"_L1;

struct SwitchKeyRow
{
    QLatin1StringView option;
    QLatin1StringView label;
    std::initializer_list<QLatin1StringView> keys;
};

const SwitchKeyRow switchKeyTable[] = {
    {"grp:alt_shift_toggle"_L1,
     "Alt+Shift"_L1,
     {"Alt+Shift_L"_L1, "Shift+Alt_L"_L1, "Shift+Meta_L"_L1, "Alt+ISO_Next_Group"_L1, "Shift+ISO_Next_Group"_L1}},
    {"grp:lalt_lshift_toggle"_L1,
     "Left Alt+Left Shift"_L1,
     {"Alt+Shift_L"_L1, "Shift+Alt_L"_L1, "Shift+Meta_L"_L1, "Alt+ISO_Next_Group"_L1, "Shift+ISO_Next_Group"_L1}},
    {"grp:ralt_rshift_toggle"_L1,
     "Right Alt+Right Shift"_L1,
     {"Alt+Shift_R"_L1, "Shift+Alt_R"_L1, "Shift+Meta_R"_L1, "Alt+ISO_Next_Group"_L1, "Shift+ISO_Next_Group"_L1}},
    {"grp:ctrl_shift_toggle"_L1,
     "Ctrl+Shift"_L1,
     {"Control+Shift_L"_L1, "Shift+Control_L"_L1, "Control+ISO_Next_Group"_L1, "Shift+ISO_Next_Group"_L1}},
    {"grp:lctrl_lshift_toggle"_L1,
     "Left Ctrl+Left Shift"_L1,
     {"Control+Shift_L"_L1, "Shift+Control_L"_L1, "Control+ISO_Next_Group"_L1, "Shift+ISO_Next_Group"_L1}},
    {"grp:rctrl_rshift_toggle"_L1,
     "Right Ctrl+Right Shift"_L1,
     {"Control+Shift_R"_L1, "Shift+Control_R"_L1, "Control+ISO_Next_Group"_L1, "Shift+ISO_Next_Group"_L1}},
    {"grp:ctrl_alt_toggle"_L1,
     "Ctrl+Alt"_L1,
     {"Control+Alt_L"_L1, "Alt+Control_L"_L1, "Control+ISO_Next_Group"_L1, "Alt+ISO_Next_Group"_L1}},
    {"grp:alt_space_toggle"_L1, "Alt+Space"_L1, {"Alt+space"_L1}},
};

/// What Fcitx5 uses when its configuration names no trigger keys.
QStringList defaultTriggerKeys()
{
    return {u"Control+space"_s, u"Zenkaku_Hankaku"_s, u"Hangul"_s};
}

QByteArray triggerKeysSection(const QStringList &keys)
{
    QByteArray section = triggerKeysHeader.latin1() + QByteArray("\n");
    for (qsizetype i = 0; i < keys.size(); ++i)
        section += QByteArray::number(i) + '=' + keys.at(i).toUtf8() + '\n';
    return section;
}

} // namespace

QStringList desktopSwitchOptions(const Environment &env)
{
    QStringList options;
    switch (classifyDesktop(env.currentDesktop)) {
    case Desktop::Gnome:
        gsettingsXkbOptions(env, gnomeInputSourcesSchema, options);
        break;
    case Desktop::Cinnamon:
        gsettingsXkbOptions(env, cinnamonInputSourcesSchema, options);
        break;
    case Desktop::Kde:
        options = iniValue(kxkbrcPath(env), kdeLayoutGroup, kdeLayoutOptionsKey).split(u',', Qt::SkipEmptyParts);
        break;
    case Desktop::Other:
        break;
    }
    return options;
}

SwitchKeys switchKeysFor(const QStringList &xkbOptions)
{
    for (const QString &option : xkbOptions) {
        const QString wanted = option.trimmed().toLower();
        for (const SwitchKeyRow &row : switchKeyTable) {
            if (wanted != row.option)
                continue;
            SwitchKeys found{row.label, {}};
            for (const QLatin1StringView key : row.keys)
                found.keys.append(key);
            return found;
        }
    }
    return {};
}

bool hasSwitchKeys(const Environment &env, const SwitchKeys &keys)
{
    if (keys.keys.isEmpty())
        return false;
    const QStringList present = triggerKeysIn(readFileBytes(fcitx5ConfigPath(env)));
    return std::ranges::all_of(keys.keys, [&present](const QString &key) { return present.contains(key); });
}

bool addSwitchKeys(const Environment &env, const SwitchKeys &keys, QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error != nullptr)
            *error = text;
        return false;
    };
    if (keys.keys.isEmpty())
        return fail(u"the desktop has no switch keys to add"_s);

    QByteArray config;
    // Taken as empty, a file that could not be read would be written over.
    if (!readIfPresent(fcitx5ConfigPath(env), &config))
        return fail(u"Fcitx5's config could not be read"_s);
    QStringList list = triggerKeysIn(config);
    QStringList added;
    for (const QString &key : keys.keys) {
        if (!list.contains(key)) {
            list.append(key);
            added.append(key);
        }
    }
    if (added.isEmpty())
        return true;

    ChangeRecord record = readChangeRecord(env.recordPath);
    for (const QString &key : std::as_const(added)) {
        if (!record.triggerKeys.contains(key))
            record.triggerKeys.append(key);
    }
    if (!writeChangeRecord(env.recordPath, record))
        return fail(u"the record of installed files could not be written"_s);
    if (!writeFcitx5Config(env, withTriggerKeys(config, list)))
        return fail(u"Fcitx5's config could not be written"_s);
    env.reloadFcitx5();
    return true;
}

QStringList triggerKeysIn(const QByteArray &config)
{
    QStringList keys;
    bool inSection = false;
    bool sawHeader = false;
    for (const QByteArray &rawLine : config.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(u'[')) {
            inSection = line == triggerKeysHeader;
            sawHeader = sawHeader || inSection;
            continue;
        }
        if (!inSection || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && equals + 1 < line.size())
            keys.append(line.mid(equals + 1));
    }
    return sawHeader ? keys : defaultTriggerKeys();
}

QByteArray withTriggerKeys(const QByteArray &config, const QStringList &keys)
{
    const QByteArray section = triggerKeysSection(keys);
    const QList<QByteArray> lines = config.split('\n');
    QByteArray output;
    bool skipping = false;
    bool found = false;
    for (qsizetype j = 0; j < lines.size(); ++j) {
        const QByteArray &line = lines.at(j);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            if (skipping)
                output += '\n';
            if (trimmed == triggerKeysHeader.latin1()) {
                output += section;
                found = true;
                skipping = true;
                continue;
            }
        } else if (skipping) {
            continue;
        }
        output += line;
        if (j + 1 < lines.size())
            output += '\n';
        skipping = false;
    }
    if (!found) {
        if (!output.isEmpty() && !output.endsWith('\n'))
            output += '\n';
        if (!output.isEmpty())
            output += '\n';
        output += section;
    }
    return output;
}

bool writeFcitx5Config(const Environment &env, const QByteArray &bytes)
{
    const QString path = fcitx5ConfigPath(env);
    return QDir().mkpath(QFileInfo(path).absolutePath())
           && writeAtomically(path, bytes).status == WriteResult::Status::Written;
}

} // namespace Fcitx5Integration
