#include "support/autostart.h"

#include "support/apppaths.h"
#include "support/userfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace Autostart {
namespace {

constexpr auto autostartOption = "--autostart"_L1;

constexpr auto entryTemplate = "[Desktop Entry]\n"
                               "Type=Application\n"
                               "Name=zemto Tolvane\n"
                               "Comment=Wrong keyboard layout detection\n"
                               "Exec=%1\n"
                               "Icon=zemto-tolvane\n"
                               "Terminal=false\n"
                               "NoDisplay=true\n"
                               "X-GNOME-Autostart-enabled=true\n"_L1;

/// A desktop undoes the escapes of a text value first and those of a quoted argument second, so both are applied here.
QString quotedArgument(QString argument)
{
    for (const QChar reserved : {u'\\', u'"', u'`', u'$'})
        argument.replace(reserved, u"\\"_s + reserved);
    argument.replace(u'%', "%%"_L1);

    argument.replace(u'\\', "\\\\"_L1);
    argument.replace(u'\t', "\\t"_L1);
    return u'"' + argument + u'"';
}

QStringList entryLines()
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

bool disablesEntry(const QString &line)
{
    const auto says = [&line](QLatin1StringView key, QLatin1StringView value) {
        return line.section(u'=', 0, 0).trimmed() == key
               && line.section(u'=', 1).trimmed().compare(value, Qt::CaseInsensitive) == 0;
    };
    return says("Hidden"_L1, "true"_L1) || says("X-GNOME-Autostart-enabled"_L1, "false"_L1);
}

QString storedExecValue()
{
    constexpr auto prefix = "Exec="_L1;
    const QStringList lines = entryLines();
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            return line.sliced(prefix.size()).trimmed();
    }
    return {};
}

bool writeEntry()
{
    const QString command = execValue();
    if (command.isEmpty()) {
        qWarning("Autostart refused: the program's path holds a line break.");
        return false;
    }

    const QString path = entryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    switch (writeAtomically(path, entryTemplate.arg(command).toUtf8()).status) {
    case WriteResult::Status::OpenFailed:
        qWarning("Autostart file could not be opened for writing.");
        return false;
    case WriteResult::Status::WriteFailed:
    case WriteResult::Status::CommitFailed:
        qWarning("Autostart file could not be written.");
        return false;
    case WriteResult::Status::Written:
        break;
    }
    qInfo("Autostart enabled/updated.");
    return true;
}

bool removeEntry()
{
    QFile entry(entryPath());
    if (entry.exists() && !entry.remove()) {
        qInfo("Autostart file could not be removed.");
        return false;
    }
    qInfo("Autostart disabled.");
    return true;
}

} // namespace

bool launchedByAutostart()
{
    return QCoreApplication::arguments().contains(autostartOption);
}

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + "/autostart/zemto-tolvane.desktop"_L1;
}

QString execValue()
{
    const QString program = AppPaths::executablePath();
    if (program.contains(u'\n') || program.contains(u'\r'))
        return {};
    return quotedArgument(program) + u' ' + autostartOption;
}

bool entryDisabled()
{
    return std::ranges::any_of(entryLines(), disablesEntry);
}

bool isEnabled()
{
    return QFile::exists(entryPath()) && !entryDisabled();
}

bool setEnabled(bool on)
{
    return on ? writeEntry() : removeEntry();
}

bool repairIfOutdated()
{
    if (!isEnabled())
        return true;
    const QString stored = storedExecValue();
    if (!stored.isEmpty() && stored == execValue())
        return true;
    qInfo("Autostart entry is out of date; rewriting it.");
    return setEnabled(true);
}

} // namespace Autostart
