// Built into every executable of a thread-sanitized build: what the
// sanitizer's runtime reads before the program starts.

// The C library guards its time-zone state with an internal lock the
// sanitizer cannot see; Qt's local-time conversions reach it from any thread.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:tzset_internal\n";
}
