#pragma once

#include "fcitx5/setup/environment.h"
#include "testing/environment.h"

#include <QMap>
#include <QTemporaryDir>

/// A system for the set-up to look at: Fcitx5's files in a tree of its own, a shipped addon build for Fcitx5 7, and
/// stand-ins on the search path for what cannot run here (systemctl, fcitx5-remote, gdbus), which log what they were
/// asked, and a guard that lets the real im-config run only as a user.
///
/// Everybody may read it, so that it serves a test that has become "nobody" as well.
class FakeSystem
{
public:
    FakeSystem();

    QString root() const { return m_directory.path(); }
    QString path(const QString &relativePath) const { return m_directory.filePath(relativePath); }
    /// Where Fcitx5's own addons lie, as detection names it.
    QString fcitx5AddonDir() const;

    void addIbusUnit();
    /// The lines that the stand-ins logged, such as "systemctl --user daemon-reload".
    QStringList calls() const;

    /// The live environment of the test's home, looking at this system.
    Fcitx5Integration::Environment environment(const QString &desktop, bool x11Session) const;

private:
    QTemporaryDir m_directory;
    ScopedEnvironment m_searchPath;
};

/// Every entry under a folder, by relative path: its kind, permission bits, and content or link target.
using Snapshot = QMap<QString, QString>;
Snapshot snapshotOf(const QString &folder);
/// For a failure message: the entries that differ.
QString differences(const Snapshot &before, const Snapshot &after);
/// What a removal left of a set-up, from snapshots taken before the set-up, after it and after the removal: an entry
/// that the set-up changed and that is not as it was, but for a folder that others have since filled, and anything
/// named after the program that is not as it was. Entries under \a others are not looked at.
QStringList leftBehind(const Snapshot &before, const Snapshot &setUp, const Snapshot &after, const QStringList &others);
