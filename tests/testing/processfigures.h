#pragma once

#include <QtGlobal>

/// What the kernel tells about another running process, for drivers that watch the program from outside. Each is -1
/// when the process has gone or the figure cannot be read.

/// Resident memory (VmRSS), in KiB.
qint64 residentKiB(qint64 processId);
/// Proportional set size: resident memory with each shared page divided among the processes that map it, in KiB.
qint64 proportionalKiB(qint64 processId);
/// Processor time in user and kernel mode together, in seconds.
double processorSeconds(qint64 processId);
/// Open file descriptors.
int descriptorCount(qint64 processId);
