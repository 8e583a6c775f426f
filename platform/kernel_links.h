// The links of the kernel's process file system (procfs, usually on /proc):
// /proc/self, /proc/self/fd/N, /proc/self/cwd and the like, which /dev/stdout,
// /dev/stderr and /dev/fd lead to. Their text is no name: the kernel reports
// what it knows of the open object ("pipe:[1234]", "/home/u/out.txt
// (deleted)"), and the object itself may have no name left at all. A plain
// open follows them to the object; so must anything that walks names.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace platform {

// Whether the open directory `directory` lies in a procfs, where every
// symbolic link is the kernel's to follow.
bool InKernelFileSystem(int directory);

// The number of one of the program's own descriptors that the link `leaf` of
// the procfs directory `directory` stands for, when that directory is one of
// the program's own descriptor directories (/proc/self/fd,
// /proc/thread-self/fd and /proc/self/task/*/fd), `leaf` is a descriptor
// number, and that descriptor is open for writing on `object` (what the
// kernel reached through the link). -1 otherwise: another process's
// descriptor, or one that is read-only, such as standard input, is no
// stream the program writes to.
int OwnWritableDescriptor(int directory, const char* leaf, const struct stat& object);

// Opens again the object held by the O_PATH descriptor `object` with
// `flags` (and `mode`), as a plain open of a link to it does: a new open
// file of its own, never the program's existing one.
int ReopenObject(int object, int flags, mode_t mode);

}  // namespace platform
