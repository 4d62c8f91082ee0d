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

// The C library guards its time-zone state with an internal lock the
// sanitizer cannot see; Qt's local-time conversions reach it from any thread.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:tzset_internal\n";
}
