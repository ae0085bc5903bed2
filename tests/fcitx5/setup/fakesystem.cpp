#include "fakesystem.h"

#include "fcitx5/setup/detection.h"
#include "testing/files.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

FakeSystem::FakeSystem()
    : m_directory(u"/tmp/tolvane-system-XXXXXX"_s)
{
    setFileMode(root(), 0755);
    const QString libraries = path(Fcitx5Integration::libraryFolders().first().mid(1));
    writeFile(path(u"usr/bin/fcitx5"_s), "fcitx5");
    writeFile(path(u"usr/bin/im-config"_s), "im-config");
    writeFile(libraries + "/libFcitx5Core.so.7"_L1, "core");
    writeFile(libraries + "/fcitx5/libclassicui.so"_L1, "addon");
    writeFile(path(u"usr/share/applications/org.fcitx.Fcitx5.desktop"_s),
              "[Desktop Entry]\nName=Fcitx 5\nExec=fcitx5\nType=Application\n");
    writeFile(path(u"shipped/tolvanebridge.conf"_s), "[Addon]\nName=tolvanebridge\nType=SharedLibrary\n");
    writeFile(path(u"shipped/so7/libtolvanebridge.so"_s), "\x7f"
                                                          "ELF bridge");
    QDir().mkpath(path(u"proc"_s));

    writeFile(path(u"calls.log"_s), {});
    setFileMode(path(u"calls.log"_s), 0666);
    const QByteArray logLine = "echo \"$(basename \"$0\") $*\" >>'" + QFile::encodeName(path(u"calls.log"_s)) + "'";
    for (const auto name : {"systemctl"_L1, "fcitx5-remote"_L1, "gdbus"_L1})
        writeScript(path(u"bin/"_s + name), logLine);
    // Run by root, im-config would choose for the whole system.
    writeScript(path(u"bin/im-config"_s), "[ \"$(id -u)\" != 0 ] || { echo 'im-config as root' >&2; exit 1; }\n"
                                          "exec /usr/bin/im-config \"$@\"");
    m_searchPath.set("PATH", path(u"bin"_s) + u':' + qEnvironmentVariable("PATH"));
}

QString FakeSystem::fcitx5AddonDir() const
{
    return Fcitx5Integration::libraryFolders().first() + "/fcitx5"_L1;
}

void FakeSystem::addIbusUnit()
{
    writeFile(path(u"usr/lib/systemd/user/org.freedesktop.IBus.session.GNOME.service"_s), "[Unit]\n");
}

QStringList FakeSystem::calls() const
{
    return QString::fromUtf8(readFile(path(u"calls.log"_s))).split(u'\n', Qt::SkipEmptyParts);
}

Fcitx5Integration::Environment FakeSystem::environment(const QString &desktop, bool x11Session) const
{
    Fcitx5Integration::Environment env = Fcitx5Integration::Environment::current();
    env.currentDesktop = desktop;
    env.x11Session = x11Session;
    env.systemRoot = root();
    env.procRoot = path(u"proc"_s);
    env.addonSourceDir = path(u"shipped"_s);
    return env;
}

Snapshot snapshotOf(const QString &folder)
{
    Snapshot snapshot;
    const QDir base(folder);
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QFileInfo info(path);
        QString description = u"mode %1 "_s.arg(fileMode(path), 0, 8);
        if (info.isSymLink())
            description = u"link to "_s + info.symLinkTarget();
        else if (info.isDir())
            description += u"folder"_s;
        else
            description += u"file "_s + QString::fromUtf8(readFile(path));
        snapshot.insert(base.relativeFilePath(path), description);
    }
    return snapshot;
}

QString differences(const Snapshot &before, const Snapshot &after)
{
    QStringList lines;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key()) != it.value())
            lines.append(u"%1: was [%2], is [%3]"_s.arg(it.key(), it.value(), after.value(it.key(), u"gone"_s)));
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            lines.append(u"%1: new [%2]"_s.arg(it.key(), it.value()));
    }
    return lines.join(u'\n');
}

QStringList leftBehind(const Snapshot &before, const Snapshot &setUp, const Snapshot &after, const QStringList &others)
{
    QStringList paths = before.keys() + setUp.keys() + after.keys();
    paths.removeDuplicates();
    QStringList left;
    for (const QString &path : std::as_const(paths)) {
        if (std::ranges::any_of(others, [&](const QString &folder) { return path.startsWith(folder); }))
            continue;
        const bool filled =
            after.value(path).endsWith(u" folder"_s)
            && std::ranges::any_of(after.keys(), [&](const QString &entry) { return entry.startsWith(path + u'/'); });
        const bool setUpChanged = before.value(path) != setUp.value(path) && !filled;
        const bool ours = path.contains(u"zemto"_s, Qt::CaseInsensitive);
        if ((setUpChanged || ours) && after.value(path) != before.value(path))
            left.append(path);
    }
    return left;
}
