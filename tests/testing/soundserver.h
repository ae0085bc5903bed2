#pragma once

#include "testing/childprocess.h"

/// A real PulseAudio server whose one output leads nowhere. Clients find it in the runtime folder of the present home.
class SoundServer
{
public:
    /// Returns once the server accepts clients.
    SoundServer();

private:
    ChildProcess m_process;
};
