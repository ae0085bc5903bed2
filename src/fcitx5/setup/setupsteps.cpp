#include "fcitx5/setup/setupsteps.h"

#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/kdesettings.h"
#include "support/userfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

using namespace Qt::StringLiterals;

namespace Fcitx5Integration {
namespace {

constexpr QFile::Permissions folderPermissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                                 | QFile::ExeOther;
constexpr QFile::Permissions filePermissions =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

constexpr auto environmentFileComment = "# Written by zemto Tolvane, so that Fcitx5 loads its bridge addon from\n"
                                        "# the directory below. Deleting this file and logging out undoes that.\n"_L1;
constexpr auto blockBeginNote = " (deleting this block and logging out undoes it)"_L1;

/// Keeps the last failure of a step that goes on past its failed sub-steps.
class Outcome
{
public:
    void fail(const QString &text)
    {
        m_ok = false;
        m_error = text;
    }
    bool ok() const { return m_ok; }

    /// The step's result, after its record is written.
    bool finish(bool recordWritten, const QString &recordFailure, QString *error) const
    {
        const bool succeeded = recordWritten && m_ok;
        if (!succeeded && error != nullptr)
            *error = recordWritten ? m_error : recordFailure;
        return succeeded;
    }

private:
    bool m_ok = true;
    QString m_error;
};

bool failWith(QString *error, const QString &text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

void appendOnce(QStringList &list, const QString &entry)
{
    if (!list.contains(entry))
        list.append(entry);
}

/// Writes the record with the edit, before the change that the edit announces. On failure the record is as it was.
bool recordFirst(const QString &recordPath, ChangeRecord &record, const std::function<void(ChangeRecord &)> &edit)
{
    ChangeRecord edited = record;
    edit(edited);
    if (edited == record)
        return true;
    if (!writeChangeRecord(recordPath, edited))
        return false;
    record = std::move(edited);
    return true;
}

QString recordFailureText()
{
    return u"the record of the changes could not be written"_s;
}

QString installRecordFailureText()
{
    return u"the record of installed files could not be written"_s;
}

QString firstXkbSource(const QString &sources)
{
    return xkbSourcePattern().match(sources).captured(0);
}

/// Leaves the desktop only its first xkb layout, so that Fcitx5 alone switches layouts.
bool keepFirstXkbSource(const Environment &env, const QString &schema, const QString &sources)
{
    const QString first = firstXkbSource(sources);
    return !first.isEmpty() && env.run
           && env.run(u"gsettings"_s, {u"set"_s, schema, u"sources"_s, u'[' + first + u']'});
}

bool maskIbus(const Environment &env, ChangeRecord &record, QString *why)
{
    const QString mask = ibusUnitMaskPath(env);
    const QFileInfo existing(mask);
    if (existing.exists() || existing.isSymLink()) {
        *why = u"a user unit for GNOME's IBus already exists"_s;
        return false;
    }
    const bool masked = makeFolders(existing.absolutePath(), record, env.recordPath)
                        && recordFirst(env.recordPath, record, [&](ChangeRecord &r) { appendOnce(r.files, mask); })
                        && QFile::link(u"/dev/null"_s, mask);
    if (!masked) {
        *why = u"GNOME's IBus could not be masked"_s;
        return false;
    }
    if (env.run)
        env.run(u"systemctl"_s, {u"--user"_s, u"daemon-reload"_s});
    return true;
}

/// The start files as the set-up leaves them: any earlier block cut out, and the block at the end.
bool appendBlocks(const InstallPaths &paths, const QString &exportLine, ChangeRecord &record, const QString &recordPath)
{
    const QByteArray block = blockBeginMarker + blockBeginNote.latin1() + "\nexport " + exportLine.toLocal8Bit() + '\n'
                             + blockEndMarker + '\n';
    for (const QString &file : paths.profileFiles()) {
        QByteArray old;
        if (!readIfPresent(file, &old))
            return false;
        QByteArray content = withoutMarkedBlock(old);
        if (!content.isEmpty() && !content.endsWith('\n'))
            content += '\n';
        content += block;

        const QFileInfo info(file);
        const bool existed = info.exists() || info.isSymLink();
        if (!recordFirst(recordPath, record, [&](ChangeRecord &r) { appendOnce(r.blocks, file); }))
            return false;
        if (writeAtomically(file, content).status != WriteResult::Status::Written)
            return false;
        if (!existed && !QFile::setPermissions(file, filePermissions))
            return false;
    }
    return true;
}

QString nearestExistingFolder(const QString &file)
{
    QString folder = QFileInfo(file).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

/// What Fcitx5 can take of the desktop's sources: the live ones, or those from before the hand-over when the desktop
/// keeps fewer layouts now. The hand-over took the IBus engines too.
QStringList layoutsFromSources(const Environment &env, const QString &schema, const QString &recorded)
{
    const QString live = gsettingsSources(env, schema);
    const qsizetype liveLayouts = inputMethodsFromSources(live).size();
    const bool before = liveLayouts <= 1 && inputMethodsFromSources(recorded).size() > liveLayouts;
    return fcitx5InputMethodsFromSources(env, before ? recorded : live);
}

QStringList kdeLayouts(const Environment &env)
{
    const QString kxkbrc = kxkbrcPath(env);
    const QStringList live = kdeLayoutNames(iniValue(kxkbrc, kdeLayoutGroup, kdeLayoutListKey),
                                            iniValue(kxkbrc, kdeLayoutGroup, kdeVariantListKey));
    const ChangeRecord record = readChangeRecord(env.recordPath);
    // Without layouts of its own, KDE has the system's, which only KWin told.
    if (!isFcitx5sKxkbrc(env, record))
        return live.isEmpty() ? record.kdeSystemLayouts : live;
    QStringList before = kdeLayoutNames(record.kdeLayouts);
    if (before.isEmpty())
        before = record.kdeSystemLayouts;
    return before.isEmpty() ? live : before;
}

} // namespace

bool makeFolders(const QString &folder, ChangeRecord &record, const QString &recordPath)
{
    QStringList missing;
    QString path = QDir::cleanPath(folder);
    while (!QFileInfo::exists(path)) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    const QString anchor = missing.isEmpty() ? QDir::cleanPath(folder) : QFileInfo(missing.first()).absolutePath();
    if (!isTrustedPath(anchor))
        return false;

    for (const QString &dir : std::as_const(missing)) {
        const bool listedBefore = record.dirs.contains(dir);
        if (!recordFirst(recordPath, record, [&](ChangeRecord &r) { appendOnce(r.dirs, dir); }))
            return false;
        // Writing the record may have made the first of them, on the way to the data folder.
        const bool made = QDir().mkdir(dir) || (QFileInfo(dir).isDir() && !QFileInfo(dir).isSymLink());
        if (!made || !QFile::setPermissions(dir, folderPermissions)) {
            if (!listedBefore && !QFileInfo::exists(dir))
                recordFirst(recordPath, record, [&](ChangeRecord &r) { r.dirs.removeAll(dir); });
            return false;
        }
    }
    return true;
}

bool writeRecordedFile(const QString &path, const QByteArray &bytes, ChangeRecord &record, const QString &recordPath)
{
    return makeFolders(QFileInfo(path).absolutePath(), record, recordPath)
           && recordFirst(recordPath, record, [&](ChangeRecord &r) { appendOnce(r.files, path); })
           && writeAtomically(path, bytes).status == WriteResult::Status::Written
           && QFile::setPermissions(path, filePermissions);
}

bool runImConfig(const Environment &env, ChangeRecord &record, QString *error)
{
    const QString xinputrc = xinputrcPath(env);
    if (!record.previous.contains(xinputrc) && !record.files.contains(xinputrc)) {
        QByteArray old;
        if (!readIfPresent(xinputrc, &old))
            return failWith(error, u"your ~/.xinputrc could not be read, so im-config was not run"_s);
        const QFileInfo info(xinputrc);
        const bool exists = info.exists() || info.isSymLink();
        const bool recorded = recordFirst(env.recordPath, record, [&](ChangeRecord &r) {
            if (exists)
                r.previous.insert(xinputrc, QString::fromLatin1(old.toBase64()));
            else
                r.files.append(xinputrc);
        });
        if (!recorded)
            return failWith(error, recordFailureText());
    }
    if (!env.run || !env.run(u"im-config"_s, {u"-n"_s, u"fcitx5"_s}))
        return failWith(error, u"im-config did not select Fcitx5"_s);
    return true;
}

bool setUpX11(const Environment &env, const Status &status, QString *error)
{
    if (!env.x11Session || !status.fcitx5Installed || !status.imConfigPresent)
        return failWith(error, u"this is not an X11 session with Fcitx5 and im-config"_s);

    ChangeRecord record = readChangeRecord(env.recordPath);
    Outcome outcome;
    if (QString why; !status.imConfigSelectsFcitx5 && !runImConfig(env, record, &why))
        outcome.fail(why);

    if (status.desktop == Desktop::Cinnamon && !status.layoutsHandedOver) {
        const QString current = gsettingsSources(env, cinnamonInputSourcesSchema);
        const bool recorded = recordFirst(env.recordPath, record, [&](ChangeRecord &r) {
            if (r.cinnamonSources.isEmpty())
                r.cinnamonSources = current;
        });
        // Without the old sources on disk, the removal could not give them back.
        if (!recorded || record.cinnamonSources.isEmpty()
            || !keepFirstXkbSource(env, cinnamonInputSourcesSchema, current))
            outcome.fail(u"Cinnamon's keyboard layouts could not be handed to Fcitx5"_s);
    }
    return outcome.finish(writeChangeRecord(env.recordPath, record), recordFailureText(), error);
}

bool setUpGnome(const Environment &env, const Status &status, QString *error)
{
    if (status.desktop != Desktop::Gnome || !status.fcitx5Installed)
        return failWith(error, u"this is not a GNOME session with Fcitx5 installed"_s);

    ChangeRecord record = readChangeRecord(env.recordPath);
    Outcome outcome;
    if (record.gnomeSources.isEmpty()) {
        const QString current = gsettingsSources(env, gnomeInputSourcesSchema);
        if (!inputMethodsFromSources(current).isEmpty())
            recordFirst(env.recordPath, record, [&](ChangeRecord &r) { r.gnomeSources = current; });
    }

    if (QString why; status.imConfigPresent && !status.imConfigSelectsFcitx5 && !runImConfig(env, record, &why))
        outcome.fail(why);

    if (QString why; status.ibusUnitPresent && !status.ibusUnitMasked && !maskIbus(env, record, &why))
        outcome.fail(why);

    if (!status.layoutsHandedOver) {
        // Without the old sources on disk, the removal could not give them back.
        if (record.gnomeSources.isEmpty()
            || !keepFirstXkbSource(env, gnomeInputSourcesSchema, gsettingsSources(env, gnomeInputSourcesSchema)))
            outcome.fail(u"GNOME's keyboard layouts could not be handed to Fcitx5"_s);
    }

    if (!status.fcitx5Autostart) {
        const QByteArray entry = readFileBytes(env.systemRoot + "/usr/share/applications/"_L1 + fcitx5DesktopFileName);
        if (entry.isEmpty())
            outcome.fail(u"Fcitx5's desktop entry was not found"_s);
        else if (!writeRecordedFile(fcitx5AutostartPath(env), entry, record, env.recordPath))
            outcome.fail(u"Fcitx5 could not be set to start with the session"_s);
    }
    return outcome.finish(writeChangeRecord(env.recordPath, record), recordFailureText(), error);
}

bool selectFcitx5(const Environment &env, const Status &status, QString *error)
{
    if (status.desktop == Desktop::Gnome)
        return setUpGnome(env, status, error);
    if (env.x11Session)
        return setUpX11(env, status, error);
    return failWith(error, u"Fcitx5 is chosen in the desktop's own settings here"_s);
}

bool installAddon(const Environment &env, const Status &status, QString *error)
{
    if (!status.addonShipped || status.fcitx5AddonDir.isEmpty())
        return failWith(error, u"this copy of Tolvane has no addon for the installed Fcitx5"_s);
    const InstallPaths paths(env);
    for (const QString &folder : {paths.addonDir, status.fcitx5AddonDir}) {
        if (!canListAddonFolder(folder))
            return failWith(error,
                            u"Fcitx5 cannot be pointed at %1, whose path holds a line break or a colon"_s.arg(folder));
    }

    const QByteArray library = readFileBytes(shippedAddonPath(env, status.fcitx5CoreVersion));
    const QByteArray description = readFileBytes(env.addonSourceDir + u'/' + addonConfigFileName);
    if (library.isEmpty() || description.isEmpty())
        return failWith(error, u"the addon files could not be read"_s);

    ChangeRecord record = readChangeRecord(env.recordPath);
    const bool copied = writeRecordedFile(paths.addonLibrary, library, record, env.recordPath)
                        && writeRecordedFile(paths.addonConfig, description, record, env.recordPath);
    if (!copied) {
        Outcome outcome;
        outcome.fail(u"a file could not be written"_s);
        for (const QString &file : {paths.addonLibrary, paths.addonConfig}) {
            if (const QString folder = nearestExistingFolder(file); !isTrustedPath(folder)) {
                outcome.fail(
                    u"a folder on the way to %1 can be changed by another user; make it writable by you alone"_s.arg(
                        folder));
                break;
            }
        }
        return outcome.finish(writeChangeRecord(env.recordPath, record), installRecordFailureText(), error);
    }

    Outcome outcome;
    if (!env.x11Session) {
        const QString line = addonDirsLine(paths, status.fcitx5AddonDir, LineSyntax::EnvironmentFile);
        const QByteArray text = (environmentFileComment + line + u'\n').toLocal8Bit();
        if (!writeRecordedFile(paths.environmentFile, text, record, env.recordPath))
            outcome.fail(u"a file could not be written"_s);
        else if (env.run)
            env.run(u"systemctl"_s, {u"--user"_s, u"set-environment"_s, addonDirsLine(paths, status.fcitx5AddonDir)});
    } else if (!appendBlocks(paths, addonDirsLine(paths, status.fcitx5AddonDir, LineSyntax::Shell), record,
                             env.recordPath)) {
        outcome.fail(u"a file could not be written"_s);
    }
    return outcome.finish(writeChangeRecord(env.recordPath, record), installRecordFailureText(), error);
}

namespace {

QString noteFailureText(const Environment &env)
{
    return u"KDE's keyboard layouts could not be noted, as %1 could not be written"_s.arg(
        QDir::toNativeSeparators(env.recordPath));
}

bool onKdeWayland(const Environment &env)
{
    return !env.x11Session && classifyDesktop(env.currentDesktop) == Desktop::Kde;
}

} // namespace

bool noteKdeSettings(const Environment &env, const QStringList &kwinLayouts, QString *error)
{
    // A damaged record may be the only list of what the set-up changed; a step sets it aside, a look does not.
    if (!onKdeWayland(env) || isDamagedChangeRecord(env.recordPath))
        return true;
    const ChangeRecord record = readChangeRecord(env.recordPath);
    ChangeRecord noted = record;
    if (!record.notesKdeSettings())
        noted.kwinInputMethod = kwinInputMethod(env);
    noted.kwinNamedFcitx5 = record.kwinNamedFcitx5 || kwinStartsFcitx5(env);
    if (!isFcitx5sKxkbrc(env, noted)) {
        noted.kdeLayouts = kdeLayoutValues(env);
        noted.kxkbrc = readFileBytes(kxkbrcPath(env));
        const bool namesNone = kdeLayoutNames(noted.kdeLayouts).isEmpty();
        noted.kxkbrcMissing = namesNone && !QFileInfo::exists(kxkbrcPath(env));
        // KWin's answer may come later than the look; until then, the one before stands.
        if (!namesNone)
            noted.kdeSystemLayouts.clear();
        else if (!kwinLayouts.isEmpty())
            noted.kdeSystemLayouts = kwinLayouts;
    }
    if (noted == record)
        return true;
    if (!writeChangeRecord(env.recordPath, noted))
        return failWith(error, noteFailureText(env));
    return true;
}

bool noteKdeSettingsBeforeStep(const Environment &env, const QStringList &kwinLayouts, QString *error)
{
    // Any step that writes the record sets a damaged one aside; the note comes before the step, so it does that first.
    if (onKdeWayland(env) && isDamagedChangeRecord(env.recordPath) && !writeChangeRecord(env.recordPath, {}))
        return failWith(error, noteFailureText(env));
    return noteKdeSettings(env, kwinLayouts, error);
}

bool hasTraces(const Environment &env)
{
    if (isDamagedChangeRecord(env.recordPath) || readChangeRecord(env.recordPath).holdsChanges())
        return true;
    const InstallPaths paths(env);
    for (const QString &file : {paths.addonLibrary, paths.addonConfig, paths.environmentFile}) {
        if (QFileInfo::exists(file))
            return true;
    }
    return std::ranges::any_of(paths.profileFiles(),
                               [](const QString &file) { return !markedBlock(readFileBytes(file)).isEmpty(); });
}

QStringList desktopLayouts(const Environment &env)
{
    QStringList names;
    switch (classifyDesktop(env.currentDesktop)) {
    case Desktop::Gnome:
        names = layoutsFromSources(env, gnomeInputSourcesSchema, readChangeRecord(env.recordPath).gnomeSources);
        break;
    case Desktop::Cinnamon:
        names = layoutsFromSources(env, cinnamonInputSourcesSchema, readChangeRecord(env.recordPath).cinnamonSources);
        break;
    case Desktop::Kde:
        names = kdeLayouts(env);
        break;
    case Desktop::Other:
        break;
    }
    names.removeDuplicates();
    return names;
}

bool lacksDesktopLayouts(const QStringList &fcitx5InputMethods, const QStringList &desktopLayouts)
{
    const bool lacksAnInputMethod = std::ranges::any_of(desktopLayouts, [&](const QString &name) {
        return !name.startsWith(keyboardPrefix) && !fcitx5InputMethods.contains(name);
    });
    return hasAtMostOneKeyboardLayout(fcitx5InputMethods)
           && (!hasAtMostOneKeyboardLayout(desktopLayouts) || lacksAnInputMethod);
}

} // namespace Fcitx5Integration
