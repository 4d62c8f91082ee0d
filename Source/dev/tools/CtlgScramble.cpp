// Build tool: scrambles the plain catalogue sources into the ".ek7" files of
// the program's catalogue folder.
// Usage: k52_ctlg_scramble <plain file> <scrambled file> [...pairs]
#include "dev/DevEncrypt.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3 || argc % 2 == 0) {
        std::fprintf(stderr, "usage: %s <plain> <scrambled> [<plain> <scrambled> ...]\n", argv[0]);
        return 2;
    }
    const CDevEncrypt scrambler;
    for (int i = 1; i + 1 < argc; i += 2) {
        const int result = scrambler.ScrambleFile(QString::fromLocal8Bit(argv[i]), QString::fromLocal8Bit(argv[i + 1]));
        if (result != CDevEncrypt::kDone) {
            std::fprintf(stderr, "%s: cannot scramble %s into %s (%d)\n", argv[0], argv[i], argv[i + 1], result);
            return 1;
        }
    }
    return 0;
}
