// Built into every executable of a thread-sanitized build: what the
// sanitizer's runtime reads before the program starts, and how the program
// starts a child program under it.

#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>

// Qt's QProcess starts a program through a clone that shares the parent's
// memory and thread record until the child runs exec (vfork semantics). The
// runtime's clone handler then prepares the child for a life after a fork
// of a program with several threads, in that shared memory: it takes the
// parent's other threads for gone, and from then on ignores every access
// and lock of the parent's calling thread and keeps its reports back. A
// race that thread meets after its first QProcess::start went unseen, and
// its locks no longer ordered the other threads' accesses, which the
// sanitizer then reported as races that are none. Here such a clone is made
// an ordinary fork (the child gets a copy of the memory, execs or fails as
// before, and reports its failure through Qt's pipe): the runtime sees a
// fork and keeps the parent as it was. Threads (CLONE_THREAD) are untouched.
extern "C" int clone(int (*start)(void*), void* stack, int flags, void* argument, ...)
{
    // The kernel's optional arguments; the runtime's handler takes all three too.
    va_list optional;
    va_start(optional, argument);
    pid_t* parentTid = va_arg(optional, pid_t*);
    void* tls = va_arg(optional, void*);
    pid_t* childTid = va_arg(optional, pid_t*);
    va_end(optional);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    // The next definition: the runtime's, which then calls the C library's.
    static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    const bool sharedMemoryChild = (flags & CLONE_VM) && (flags & CLONE_VFORK) && !(flags & CLONE_THREAD);
    if (sharedMemoryChild)
        flags &= ~(CLONE_VM | CLONE_VFORK);
    return next(start, stack, flags, argument, parentTid, tls, childTid);
}

// Third-party code the sanitizer cannot see into, as it is not built with it:
// - tzset_internal: the C library guards its time-zone state with an internal
//   lock; Qt's local-time conversions reach it from any thread.
// - libzmq: a message's buffer, allocated and filled by ZeroMQ on the sending
//   thread, reaches the receiving one through its lock-free pipes between its
//   own threads (the discovery service and its clients). Its own calls to the
//   C library are not watched; the project's code around it still is.
// - Qt and GLib: Qt passes events, queued calls, implicitly shared strings
//   and arrays between threads under its own locks and reference counts
//   (atomic operations and futexes in its uninstrumented code), so the
//   blocks its own code allocates, copies and frees on one thread and
//   another looked unordered: every event a worker posts, every string a
//   worker's result shares with the window, and Qt Gui's own thread pool
//   that converts large images in parts. Their calls into the C library
//   (allocation, copies) are not watched; their locks that go through it
//   still order the threads, and the project's code is watched as before.
//   What the project hands to another thread through Qt's queue carries its
//   own order (platform/ThreadHandOff.h).
//   The runtime stops a program that unloads a library named so: Qt Gui and
//   Qt Widgets are named only where the program is linked with them, not
//   where a plug-in library brings them in and takes them away again.

namespace {

// Whether `name` is in the program's memory map as it starts. Read while
// the runtime starts, so neither watched nor calling into the C library.
__attribute__((no_sanitize_thread)) bool MappedAtStart(const char* name)
{
    std::size_t length = 0;
    while (name[length] != 0)
        ++length;
    const int maps = static_cast<int>(syscall(SYS_openat, AT_FDCWD, "/proc/self/maps", O_RDONLY | O_CLOEXEC));
    if (maps < 0)
        return false;
    // The chunk read last, after the end of the one before it, so that a
    // name across two reads is still found.
    static char window[8192];
    std::size_t kept = 0;
    bool found = false;
    while (!found) {
        const long got = syscall(SYS_read, maps, window + kept, sizeof window / 2);
        if (got <= 0)
            break;
        const std::size_t filled = kept + static_cast<std::size_t>(got);
        for (std::size_t at = 0; !found && at + length <= filled; ++at) {
            std::size_t same = 0;
            while (same < length && window[at + same] == name[same])
                ++same;
            found = same == length;
        }
        kept = filled < length ? filled : length - 1;
        for (std::size_t i = 0; i < kept; ++i)
            window[i] = window[filled - kept + i];
    }
    syscall(SYS_close, maps);
    return found;
}

}  // namespace

extern "C" __attribute__((no_sanitize_thread)) const char* __tsan_default_suppressions()
{
    const bool linkedWithWidgets = MappedAtStart("/libQt6Gui.so.6") && MappedAtStart("/libQt6Widgets.so.6");
    return linkedWithWidgets ? "race:tzset_internal\n"
                               "called_from_lib:libzmq.so.5\n"
                               "called_from_lib:libQt6Core.so.6\n"
                               "called_from_lib:libglib-2.0.so.0\n"
                               "called_from_lib:libQt6Gui.so.6\n"
                               "called_from_lib:libQt6Widgets.so.6\n"
                               // Qt Gui's own needs: the session bus's Qt side and libdbus.
                               "called_from_lib:libQt6DBus.so.6\n"
                               "called_from_lib:libdbus-1.so.3\n"
                             : "race:tzset_internal\n"
                               "called_from_lib:libzmq.so.5\n"
                               "called_from_lib:libQt6Core.so.6\n"
                               "called_from_lib:libglib-2.0.so.0\n";
}
