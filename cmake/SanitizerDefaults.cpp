// Built into every executable of a sanitized build: what the leak checker
// reads before the program starts.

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
