// Compiles the precompiled test headers that every test program reuses.
int main() { return 0; }
