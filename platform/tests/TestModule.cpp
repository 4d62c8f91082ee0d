// A module for the loading tests: one exported entry, one hidden function.
extern "C" __attribute__((visibility("default"))) int K52_TEST_ENTRY(int command, int value)
{
    return command == 0 ? 52 : value * 2;
}

extern "C" int K52_TEST_HIDDEN(int value)
{
    return value;
}
