// Built into every executable of a thread-sanitized build: what the
// sanitizer's runtime reads before the program starts.

// Qt's QProcess starts a program through a clone that shares the parent's
// memory until the child runs exec (vfork semantics, in Qt's own uninstrumented
// code). The runtime then takes the parent for a child forked from several
// threads and, by default, kills it at its next new thread: the tests that
// start the controller emulator or a checker program would die there. The
// child's calls ran on the parent's record of its own thread, so a report
// in a program after such a start is read with that in mind (CTest runs each
// case in a process of its own, which keeps it to the cases that start one).
extern "C" const char* __tsan_default_options()
{
    return "die_after_fork=0";
}

// Third-party code the sanitizer cannot see into, as it is not built with it:
// - tzset_internal: the C library guards its time-zone state with an internal
//   lock; Qt's local-time conversions reach it from any thread.
// - libzmq: a message's buffer, allocated and filled by ZeroMQ on the sending
//   thread, reaches the receiving one through its lock-free pipes between its
//   own threads (the discovery service and its clients). Its own calls to the
//   C library are not watched; the project's code around it still is.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:tzset_internal\n"
           "called_from_lib:libzmq.so.5\n";
}
