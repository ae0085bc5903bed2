#include "testing/sessionbus.h"

#include "testing/files.h"

namespace {

QString writeConfiguration(const QTemporaryDir &directory)
{
    const QString path = directory.filePath("bus.conf");
    writeFile(path, QString(R"(<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <policy context="default">
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>)")
                        .arg(directory.filePath("bus"))
                        .toUtf8());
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
