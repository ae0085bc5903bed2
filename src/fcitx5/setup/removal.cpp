#include "fcitx5/setup/removal.h"

#include "fcitx5/setup/changerecord.h"
#include "fcitx5/setup/desktopfiles.h"
#include "fcitx5/setup/kdesettings.h"
#include "fcitx5/setup/setupsteps.h"
#include "fcitx5/setup/switchkeys.h"
#include "support/userfile.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace Fcitx5Integration {
namespace {

/// KWin ends its input method at once; a KWin that does not (or none at all) must not hold the removal up for long.
constexpr auto fcitx5EndTimeout = 5s;
constexpr auto fcitx5EndPoll = 20ms;

} // namespace

/// The steps run in order whatever the earlier ones gave; the reason is that of the last failure.
class IntegrationRemoval::Steps
{
public:
    explicit Steps(const Environment &env)
        : m_env(env)
    {
    }

    /// Up to KWin's input method. True when Fcitx5 is to end before the rest: KWin was told to start another one, or
    /// none.
    bool runUpToTheWait()
    {
        // The record must know that kxkbrc in Fcitx5's form is Fcitx5's before kwinrc changes, for the notes that
        // follow, and for the next removal if this one cannot finish.
        QString noteError;
        const bool noted = noteKdeSettings(m_env, {}, &noteError);
        m_record = readChangeRecord(m_env.recordPath);
        // As a note would, in a session where none does.
        const bool kwinNamedFcitx5 = kwinStartsFcitx5(m_env);
        m_record.kwinNamedFcitx5 = m_record.kwinNamedFcitx5 || kwinNamedFcitx5;
        m_kwinLeft = kwinNamedFcitx5 ? KWinInputMethodLeft::Fcitx5 : KWinInputMethodLeft::NotFcitx5;
        if (!m_env.x11Session && m_env.run)
            m_env.run(u"systemctl"_s, {u"--user"_s, u"unset-environment"_s, u"FCITX_ADDON_DIRS"_s});
        addFixedPlaces();
        const bool leftOutside = keepToHome();
        deleteFiles();
        restorePrevious();
        removeFolders();
        cutBlocks();
        if (leftOutside)
            fail(u"the record of installed files names a path outside your home folder, which was left alone"_s);
        else if (!m_ok)
            fail(u"a file could not be removed"_s);
        if (!noted)
            fail(noteError);
        putSourcesBack(m_record.gnomeSources, gnomeInputSourcesSchema,
                       u"GNOME's input sources could not be put back"_s);
        putSourcesBack(m_record.cinnamonSources, cinnamonInputSourcesSchema,
                       u"Cinnamon's keyboard layouts could not be put back"_s);
        // First, so that the Fcitx5 that KWin runs has ended before kxkbrc gets the user's layouts back: it would write
        // its own again.
        putKWinInputMethodBack();
        return m_awaitFcitx5sEnd;
    }

    RemovalResult runTheRest()
    {
        takeTriggerKeysOut();
        // Last, so that a failure there is the reason given: it names the layouts that the user would miss.
        if (fcitx5WouldUndoKdeLayouts()) {
            m_fcitx5StillRuns = true;
            fail(u"Fcitx5 still runs, though KWin no longer starts it, and would write its own layout over KDE's "
                 "keyboard layouts %1"_s.arg(recordedLayoutNames()));
        } else {
            putKdeLayoutsBack();
        }

        if (m_ok)
            removeChangeRecord(m_env.recordPath);
        return {.removed = m_ok,
                .error = m_ok ? QString() : m_reason,
                .kwinLeft = m_kwinLeft,
                .formerInputMethod = m_formerInputMethod,
                .fcitx5StillRuns = m_fcitx5StillRuns};
    }

    const Environment &environment() const { return m_env; }

private:
    void fail(const QString &reason)
    {
        m_ok = false;
        m_reason = reason;
    }

    static void appendOnce(QStringList &list, const QString &entry)
    {
        if (!list.contains(entry))
            list.append(entry);
    }

    void addFixedPlaces()
    {
        const InstallPaths paths(m_env);
        for (const QString &file : {paths.addonLibrary, paths.addonConfig, paths.environmentFile})
            appendOnce(m_record.files, file);
        appendOnce(m_record.dirs, paths.addonDir);
        appendOnce(m_record.dirs, QFileInfo(paths.addonDir).absolutePath());
        for (const QString &file : paths.profileFiles())
            appendOnce(m_record.blocks, file);
    }

    /// True when anything was left out of the work.
    bool keepToHome()
    {
        const auto outside = [this](const QString &path) { return !m_env.isInHome(path); };
        const qsizetype before =
            m_record.files.size() + m_record.dirs.size() + m_record.blocks.size() + m_record.previous.size();
        m_record.files.removeIf(outside);
        m_record.dirs.removeIf(outside);
        m_record.blocks.removeIf(outside);
        for (const QString &key : m_record.previous.keys()) {
            if (outside(key))
                m_record.previous.remove(key);
        }
        return m_record.files.size() + m_record.dirs.size() + m_record.blocks.size() + m_record.previous.size()
               != before;
    }

    void deleteFiles()
    {
        for (const QString &file : std::as_const(m_record.files)) {
            const QFileInfo info(file);
            if ((info.exists() || info.isSymLink()) && !QFile::remove(file))
                m_ok = false;
        }
    }

    void restorePrevious()
    {
        for (auto it = m_record.previous.constBegin(); it != m_record.previous.constEnd(); ++it) {
            const QByteArray bytes = QByteArray::fromBase64(it.value().toString().toLatin1());
            if (writeAtomically(it.key(), bytes).status != WriteResult::Status::Written)
                m_ok = false;
        }
    }

    void removeFolders()
    {
        QStringList folders = m_record.dirs;
        std::ranges::stable_sort(folders, std::ranges::greater{}, &QString::size);
        for (const QString &folder : std::as_const(folders))
            QDir().rmdir(folder);
    }

    void cutBlocks()
    {
        for (const QString &file : std::as_const(m_record.blocks)) {
            // A link to nothing holds no block; it is the user's, and no reason to fail.
            if (!QFileInfo::exists(file))
                continue;
            QByteArray bytes;
            if (!readIfPresent(file, &bytes)) {
                m_ok = false;
                continue;
            }
            bool found = false;
            const QByteArray rest = withoutMarkedBlock(bytes, &found);
            if (!found)
                continue;
            const bool done = rest.trimmed().isEmpty()
                                  ? QFile::remove(file)
                                  : writeAtomically(file, rest).status == WriteResult::Status::Written;
            if (!done)
                m_ok = false;
        }
    }

    void putSourcesBack(const QString &sources, const QString &schema, const QString &reason)
    {
        if (sources.isEmpty())
            return;
        if (!m_env.run || !m_env.run(u"gsettings"_s, {u"set"_s, schema, u"sources"_s, sources}))
            fail(reason);
    }

    void putKdeLayoutsBack()
    {
        if (QString reason; !giveKdeLayoutsBack(m_env, m_record, &reason))
            fail(reason);
    }

    QString recordedLayoutNames() const { return layoutNamesOf(notedKdeLayoutNames(m_record)); }

    /// kwinrc goes back to what it named at the first note of KDE's settings, so that no login starts Fcitx5 and
    /// shrinks KDE's layouts again: to none as System Settings writes it, or to the virtual keyboard that the user had,
    /// since the set-up asked for Fcitx5 in its place. KWin is told, and ends Fcitx5. Fcitx5 before, or a record from
    /// before this was noted, leaves kwinrc to the user; so does a kwinrc that no longer names Fcitx5. A lock keeps the
    /// record, for a removal once it is lifted.
    void putKWinInputMethodBack()
    {
        if (!m_record.kwinInputMethod || isFcitx5InputMethod(*m_record.kwinInputMethod) || !kwinStartsFcitx5(m_env))
            return;
        const QString former = *m_record.kwinInputMethod;
        const QString formerName = former.isEmpty() ? u"None"_s : inputMethodName(m_env, former);
        const QString path = kwinrcPath(m_env);
        if (isLockedIniKey(path, kwinInputMethodGroup, kwinInputMethodKey)) {
            fail(u"KWin's Virtual Keyboard could not be set back to %1, as kwinrc is locked against changes"_s.arg(
                formerName));
            return;
        }
        QByteArray bytes;
        const auto putBack = [&] {
            return former.isEmpty() ? withoutIniKey(bytes, kwinInputMethodGroup, kwinInputMethodKey)
                                    : withIniValues(bytes, kwinInputMethodGroup, {{kwinInputMethodKey, former}});
        };
        if (!m_env.isInHome(path) || !readIfPresent(path, &bytes)
            || writeAtomically(path, putBack()).status != WriteResult::Status::Written) {
            fail(u"KWin's Virtual Keyboard could not be set back to %1"_s.arg(formerName));
            return;
        }
        m_kwinLeft = former.isEmpty() ? KWinInputMethodLeft::SetToNone : KWinInputMethodLeft::SetToFormer;
        if (!former.isEmpty())
            m_formerInputMethod = formerName;
        // Only KWin on Wayland runs Fcitx5 by kwinrc, and only a KWin that heard of the change ends it: a Fcitx5 that
        // an X session started, or one that nobody told, would only hold the removal up.
        m_awaitFcitx5sEnd = tellKWinOfItsInputMethod(m_env) && !m_env.x11Session;
    }

    /// Under KWin, a Fcitx5 writes its one layout into kxkbrc whenever it likes, also one that KWin did not start and
    /// does not end. Given back now, KDE's layouts would be lost again, and with them the record that could give them
    /// back; so the record stays until that Fcitx5 has ended. A Fcitx5 that KWin still starts is the user's choice.
    bool fcitx5WouldUndoKdeLayouts() const
    {
        return !m_env.x11Session && classifyDesktop(m_env.currentDesktop) == Desktop::Kde
               && !m_record.kdeLayouts.isEmpty() && !kwinStartsFcitx5(m_env) && processId(m_env, u"fcitx5"_s) != 0;
    }

    void takeTriggerKeysOut()
    {
        if (m_record.triggerKeys.isEmpty())
            return;
        const QString path = fcitx5ConfigPath(m_env);
        if (!QFileInfo::exists(path))
            return;
        QByteArray config;
        // Taken as empty, a file that could not be read would be written over.
        if (!readIfPresent(path, &config)) {
            fail(u"Fcitx5's switch keys could not be put back"_s);
            return;
        }
        QStringList keys = triggerKeysIn(config);
        if (keys.removeIf([this](const QString &key) { return m_record.triggerKeys.contains(key); }) == 0)
            return;
        if (!writeFcitx5Config(m_env, withTriggerKeys(config, keys))) {
            fail(u"Fcitx5's switch keys could not be put back"_s);
            return;
        }
        // A Fcitx5 that has ended reads them at its next start.
        if (processId(m_env, u"fcitx5"_s) != 0)
            m_env.reloadFcitx5();
    }

    const Environment m_env;
    ChangeRecord m_record;
    bool m_ok = true;
    QString m_reason;
    KWinInputMethodLeft m_kwinLeft = KWinInputMethodLeft::NotFcitx5;
    QString m_formerInputMethod;
    bool m_awaitFcitx5sEnd = false;
    bool m_fcitx5StillRuns = false;
};

IntegrationRemoval::IntegrationRemoval(const Environment &env, QObject *parent)
    : QObject(parent)
    , m_steps(std::make_unique<Steps>(env))
{
}

IntegrationRemoval::~IntegrationRemoval() = default;

void IntegrationRemoval::start()
{
    if (m_steps->runUpToTheWait() && processId(m_steps->environment(), u"fcitx5"_s) != 0) {
        qInfo().noquote() << u"Fcitx5 setup: waiting up to %1 s for KWin to end Fcitx5, before KDE's layouts are put "
                             "back."_s.arg(std::chrono::seconds(fcitx5EndTimeout).count());
        m_deadline.setRemainingTime(fcitx5EndTimeout);
        m_waited.start();
        m_poll = new QTimer(this);
        connect(m_poll, &QTimer::timeout, this, &IntegrationRemoval::pollFcitx5);
        m_poll->start(fcitx5EndPoll);
        Q_EMIT waitingForFcitx5();
        return;
    }
    QTimer::singleShot(0, this, &IntegrationRemoval::finish);
}

void IntegrationRemoval::pollFcitx5()
{
    if (processId(m_steps->environment(), u"fcitx5"_s) == 0)
        qInfo() << "Fcitx5 setup: Fcitx5 has ended, after" << m_waited.elapsed() << "ms.";
    else if (m_deadline.hasExpired())
        qWarning("Fcitx5 setup: Fcitx5 still runs after KWin was told to start another input method or none.");
    else
        return;
    m_poll->stop();
    finish();
}

void IntegrationRemoval::finish()
{
    Q_EMIT finished(m_steps->runTheRest());
}

bool removeIntegration(const Environment &env, QString *error, KWinInputMethodLeft *kwinLeft)
{
    IntegrationRemoval removal(env);
    QEventLoop loop;
    RemovalResult result;
    QObject::connect(&removal, &IntegrationRemoval::finished, &loop, [&](const RemovalResult &ended) {
        result = ended;
        loop.quit();
    });
    removal.start();
    loop.exec();
    if (kwinLeft != nullptr)
        *kwinLeft = result.kwinLeft;
    if (!result.removed && error != nullptr)
        *error = result.error;
    return result.removed;
}

} // namespace Fcitx5Integration
