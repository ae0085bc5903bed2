#include "testing/files.h"

#include <QDir>

#include <sys/stat.h>

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
}

void writeScript(const QString &path, const QByteArray &commands)
{
    writeFile(path, "#!/bin/sh\n" + commands + '\n');
    setFileMode(path, 0755);
}

int fileMode(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

void setFileMode(const QString &path, int mode)
{
    if (::chmod(QFile::encodeName(path), mode) != 0)
        qFatal("Cannot change the mode of %s", qPrintable(path));
}

QStringList entriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
