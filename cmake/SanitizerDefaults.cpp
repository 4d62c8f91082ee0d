// Built into every executable of a sanitized build: what the sanitizers'
// runtime reads before the program starts.

// Checks that cost little but are off unless asked for: stack objects used
// after their function returned, and globals read before their initialiser ran.
extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1";
}

// Leaks inside system libraries that no caller can free. Fontconfig loses a
// few bytes while parsing its configuration on the first use of a font.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// Undefined behaviour is reported with the stack that led to it.
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
