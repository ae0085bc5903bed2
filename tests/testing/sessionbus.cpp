#include "testing/sessionbus.h"

#include "testing/files.h"

void writeBusConfiguration(const QString &path, const QString &type, const QString &socket)
{
    writeFile(path, QString(R"(<busconfig>
  <type>%1</type>
  <listen>unix:path=%2</listen>
  <policy context="default">
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>)")
                        .arg(type, socket)
                        .toUtf8());
}

namespace {

QString writeConfiguration(const QTemporaryDir &directory)
{
    const QString path = directory.filePath("bus.conf");
    writeBusConfiguration(path, "session", directory.filePath("bus"));
    return path;
}

} // namespace

SessionBus::SessionBus()
    : m_directory(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/bus-XXXXXX")
    , m_process("dbus-daemon", {"--nofork", "--print-address", "--config-file", writeConfiguration(m_directory)})
{
    const QString address = m_process.readLine();
    if (address.isEmpty())
        qFatal("The session bus did not start: %s", qPrintable(m_process.errorOutput()));
    m_environment.set("DBUS_SESSION_BUS_ADDRESS", address);
}
