// The fields of a plug-in library's parameter description that blocks read,
// taken out of the 17368-byte block with every count, number and text kept
// within its bounds.
#pragma once

#include "fct/FctDllMetier.h"

#include <QString>

#include <cstdint>
#include <vector>

struct FctMetierEntry {
    QString name;
    int access = 0;
    int param = 0;   // 1-based parameter number, 0 = none
    int ps = 0;      // 1-based parameter-output number, 0 = none
    int count = 1;   // characters of a character entry; 0 when the entry addresses nothing
    // The bit field of a choice or value entry: position 1-based, width;
    // either 0 means the whole 32-bit word.
    int bitPosition = 0;
    int bitWidth = 0;
    int optionCount = 0;     // options in use, at most kOptionsPerChoice
    std::int32_t minimum = 0;  // value entries only
    std::int32_t maximum = 0;
    QString unit;            // value entries only
    QString title;           // the title of the entry's editor group
    struct Option {
        std::uint8_t value = 0;
        QString text;
    };
    std::vector<Option> options;  // choice entries only: all eight as written
};

class FctMetierInfos {
public:
    static constexpr int kMaxChoices = 20;
    static constexpr int kMaxCharacters = 20;
    static constexpr int kMaxValues = 61;
    static constexpr int kOptionsPerChoice = 8;
    static constexpr int kMaxParam = 2048;
    static constexpr int kMaxPs = 20;

    // Reads the fields of a description block of kMetierInfosSize bytes.
    explicit FctMetierInfos(const std::uint8_t* infos);

    // The counts as the library wrote them (offsets 2 to 6).
    int RawCount(int offset) const;
    bool HasAnyCount() const;
    // More than three entries in all (offsets 2, 3 and 4).
    bool IsLong() const;

    std::vector<FctMetierEntry> choices;
    std::vector<FctMetierEntry> characters;
    std::vector<FctMetierEntry> values;

private:
    std::uint8_t m_counts[7] = {};
};
