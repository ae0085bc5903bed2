#pragma once

#include <QByteArray>
#include <QStringList>

/// The file's bytes; none if it cannot be read.
QByteArray readFile(const QString &path);
/// Creates the folders on the way. A failure ends the test program.
void writeFile(const QString &path, const QByteArray &bytes);
/// Writes an executable shell script.
void writeScript(const QString &path, const QByteArray &commands);

/// The permission bits, to be compared with an octal number.
int fileMode(const QString &path);
void setFileMode(const QString &path, int mode);

/// The names in a folder, hidden ones too, in order.
QStringList entriesOf(const QString &directory);
