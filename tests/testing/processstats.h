#pragma once

#include <QtGlobal>

/// What a running process holds at one moment, as /proc tells it. A figure that cannot be read is -1.
struct ProcessStats
{
    qint64 residentKiB = -1;     ///< VmRSS
    qint64 anonymousKiB = -1;    ///< RssAnon: the resident part of the heap and the stacks, which no file backs.
    qint64 proportionalKiB = -1; ///< Pss: shared pages count by the share of their users.
    int descriptors = -1;        ///< The entries of /proc/PID/fd.
    int threads = -1;
    double processorSeconds = -1; ///< User and kernel time together.

    static ProcessStats of(qint64 processId);
};
