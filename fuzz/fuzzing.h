#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

/// What every fuzz target shares.
///
/// Before the first input, the process gets a home of its own: HOME and the XDG folders point into a temporary
/// folder, which is gone when the process ends. A QCoreApplication exists, and Qt's messages are discarded, except
/// that a fatal one still aborts.
namespace Fuzzing {

/// The private folder that holds the home; each target keeps its files below it.
QString folder();
/// An empty folder of that name below folder(), emptied again on every call.
QString freshFolder(const QString &name);
/// Writes the bytes whole, replacing the file; aborts when that fails, since every later step would be meaningless.
void writeFile(const QString &path, const QByteArray &bytes);

inline QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

/// Cuts an input into parts at every occurrence of the separator, so that one input can feed several readers.
QList<QByteArray> split(const QByteArray &input, QByteArrayView separator);

/// Reports the expectation that did not hold, and aborts.
[[noreturn]] void fail(const char *condition, const char *file, int line);

} // namespace Fuzzing

/// A violated expectation: libFuzzer then keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            Fuzzing::fail(#condition, __FILE__, __LINE__);                                                             \
    } while (false)
