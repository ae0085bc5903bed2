#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <list>
#include <optional>
#include <sys/resource.h>

/// Sets or unsets environment variables until it is destroyed. Child processes inherit them.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const char *name, const QString &value) { set(name, value); }
    ~ScopedEnvironment();

    void set(const char *name, const QString &value);
    void unset(const char *name);

private:
    Q_DISABLE_COPY_MOVE(ScopedEnvironment)

    void remember(const char *name);

    std::list<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

/// An empty home with its own XDG folders, cut off from the desktop session that runs the tests.
///
/// Every test process lives in one from before main(). A test function makes its own to start from nothing.
class TemporaryHome
{
public:
    TemporaryHome();

    QString path() const { return m_directory.path(); }
    QString filePath(const QString &relativePath) const { return m_directory.filePath(relativePath); }

private:
    QTemporaryDir m_directory;
    ScopedEnvironment m_environment;
};

/// Makes file permissions bite: a process run as root acts as "nobody" meanwhile, and that user is given the home.
class Unprivileged
{
public:
    explicit Unprivileged(const TemporaryHome &home);
    ~Unprivileged();

private:
    Q_DISABLE_COPY_MOVE(Unprivileged)

    bool m_wasRoot;
};

/// Like a full disk: meanwhile no file can grow beyond a few bytes.
class FullDisk
{
public:
    FullDisk();
    ~FullDisk();

private:
    Q_DISABLE_COPY_MOVE(FullDisk)

    rlimit m_limit = {};
};
