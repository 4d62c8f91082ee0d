// The catalogue scrambler: catalogue text files are delivered as ".ek7" files in
// which every plain byte is a 16-bit word with noise bits, so that they are not
// read or edited by accident. This is obfuscation with one fixed mask byte,
// not encryption, and the mask is not a secret.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class CDevEncrypt {
public:
    // The one mask byte of the word layout (must stay fixed: the delivered
    // catalogues were scrambled with it).
    static constexpr std::uint8_t kMask = 0x5A;

    // Results of ScrambleFile and DescrambleFile.
    enum FileResult : int {
        kDone = 0,
        kSourceMissing = 1,
        kCannotRead = 3,
        kCannotWrite = 4,
    };

    virtual ~CDevEncrypt() = default;

    // ".tk7" <-> ".ek7" (every occurrence), else the upper-cased forms; false
    // when neither occurs, the out path then being a copy of the input.
    bool MakeScrambledName(const QString& plainPath, QString& scrambledPath) const;
    bool MakePlainName(const QString& scrambledPath, QString& plainPath) const;

    // Two bytes per plain byte; false (and an empty result) for an empty input,
    // resp. fewer than two scrambled bytes. An odd last byte is ignored.
    bool Scramble(const QByteArray& plain, QByteArray& scrambled) const;
    bool Descramble(const QByteArray& scrambled, QByteArray& plain) const;

    // Reads the plain file whole and writes its scrambled form anew.
    int ScrambleFile(const QString& plainPath, const QString& scrambledPath) const;
    // Writes the plain copy of a scrambled file. With `temporary`, the plain path
    // becomes the process's private folder followed by the file name of the
    // scrambled path's plain name. A copy left incomplete is deleted.
    int DescrambleFile(const QString& scrambledPath, QString& plainPath, bool temporary) const;

    // One word of the layout, for a given mask and random value (bits 8 to 15 of
    // `random` give the noise).
    static void ScrambleByte(std::uint8_t plain, std::uint8_t mask, std::uint32_t random,
                             std::uint8_t& lo, std::uint8_t& hi);
    static std::uint8_t DescrambleByte(std::uint8_t lo, std::uint8_t hi, std::uint8_t mask);
};
