#include "testing/soundserver.h"

#include "testing/waiting.h"

SoundServer::SoundServer()
    : m_process("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no",
                               "--high-priority=no", "-L", "module-null-sink", "-L", "module-native-protocol-unix"})
{
    waitUntil("the sound server runs", [] { return ChildProcess("pactl", {"info"}).exitCode() == 0; });
}
