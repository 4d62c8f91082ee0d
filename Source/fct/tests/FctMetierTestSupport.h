// A plug-in library bridge answered from fields, recording what it is asked,
// and a parameter description block written entry by entry.
#pragma once

#include "FctDrawTestSupport.h"
#include "fct/FctDllMetier.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

// The 17368-byte parameter description, written field by field.
class MetierInfosBuilder {
public:
    // Everything starts at zero, which means no entries and texts already followed by zero bytes.
    MetierInfosBuilder() : bytes(kMetierInfosSize, 0) {}
    // Sets the counts alone, without checking them against the entries written, so a test can
    // claim more entries than it fills in.
    MetierInfosBuilder& Counts(std::uint8_t choices, std::uint8_t characters, std::uint8_t values)
    {
        bytes[2] = choices;
        bytes[3] = characters;
        bytes[4] = values;
        return *this;
    }
    MetierInfosBuilder& Choice(int k, const char* name, std::uint8_t param, std::uint8_t ps,
                               std::vector<std::pair<std::uint8_t, const char*>> options)
    {
        // The area holds 20 entries of 372 bytes from offset 8 and ends at 7448, where the
        // characters begin. Entry 1 starts at 380.
        std::uint8_t* entry = &bytes[8 + 372 * std::size_t(k)];
        Entry(entry, name, param, ps);
        // The full number of options goes into the count byte, but at most eight are stored below,
        // as the entry has room for no more.
        entry[40] = static_cast<std::uint8_t>(options.size());
        for (std::size_t o = 0; o < options.size() && o < 8; ++o) {
            // Each option takes 33 bytes, its value and then 32 of text: option 1 has its value at
            // byte 74 and its text from 75.
            entry[41 + 33 * o] = options[o].first;
            Text(entry + 41 + 33 * o + 1, options[o].second);
        }
        return *this;
    }
    MetierInfosBuilder& Characters(int k, const char* name, std::uint8_t param, std::uint8_t ps, std::uint8_t count)
    {
        // Twenty entries of 104 bytes run from 7448 to 9528, where the values begin, so k must
        // stay below 20.
        std::uint8_t* entry = &bytes[7448 + 104 * std::size_t(k)];
        Entry(entry, name, param, ps);
        // In this area byte 38 is the number of characters; in the other two it is a bit position.
        entry[38] = count;
        return *this;
    }
    MetierInfosBuilder& Value(int k, const char* name, std::uint8_t param, std::uint8_t ps)
    {
        // There are 61 entries of 128 bytes, the last ending at 17336, so k must stay below 61.
        Entry(&bytes[9528 + 128 * std::size_t(k)], name, param, ps);
        return *this;
    }

    // The bit field (position, width) of a choice or value entry.
    MetierInfosBuilder& ChoiceBits(int k, std::uint8_t position, std::uint8_t width)
    {
        // Touches only bytes that Choice leaves alone, so the two can be called in either order.
        std::uint8_t* entry = &bytes[8 + 372 * std::size_t(k)];
        entry[38] = position;
        entry[39] = width;
        return *this;
    }
    MetierInfosBuilder& ValueBits(int k, std::uint8_t position, std::uint8_t width)
    {
        std::uint8_t* entry = &bytes[9528 + 128 * std::size_t(k)];
        entry[38] = position;
        entry[39] = width;
        return *this;
    }
    MetierInfosBuilder& ValueRange(int k, std::int32_t minimum, std::int32_t maximum, const char* unit = "")
    {
        std::uint8_t* entry = &bytes[9528 + 128 * std::size_t(k)];
        Word(entry + 40, minimum);
        Word(entry + 44, maximum);
        // A unit of 16 characters fills its field and has no terminator; a shorter one relies on
        // the zeros already there.
        std::memcpy(entry + 48, unit, std::min<std::size_t>(std::strlen(unit), 16));
        return *this;
    }
    // Access byte of an entry of an area (its first byte's offset and size).
    MetierInfosBuilder& Access(std::size_t area, std::size_t size, int k, std::uint8_t access)
    {
        // The access byte comes directly after the 32 bytes of the name. For the second characters
        // entry, the caller passes 7448, 104 and 1, which gives byte 7584.
        bytes[area + size * std::size_t(k) + 32] = access;
        return *this;
    }

    // Public so that tests can copy the block or patch single bytes after building it.
    std::vector<std::uint8_t> bytes;

private:
    static void Word(std::uint8_t* field, std::int32_t value)
    {
        // Taken as unsigned before shifting, so negative values come out in two's complement, low
        // byte first: -2 gives FE FF FF FF.
        const auto bits = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            field[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    // Cuts at 32 characters and writes no terminator. A text of full length therefore runs up to
    // the next field, which the block has to cope with when reading.
    static void Text(std::uint8_t* field, const char* text) { std::memcpy(field, text, std::min<std::size_t>(std::strlen(text), 32)); }
    static void Entry(std::uint8_t* entry, const char* name, std::uint8_t param, std::uint8_t ps)
    {
        Text(entry, name);
        // Parameter numbers count from 1. With 0 here, the entry takes its value from the
        // parameter output in the next byte.
        entry[36] = param;
        entry[37] = ps;
    }
};

class FakeDllMetier : public IFctDllMetier {
public:
    explicit FakeDllMetier(std::uint16_t type) : type(type)
    {
        for (int i = 0; i < 16; ++i) {
            set0[i] = MakePicture(43, 43);
            // Even indexes share one handle between the sets and odd ones get a different picture,
            // so both answers of HasActivePicture can be tested.
            set1[i] = i % 2 ? MakePicture(43, 43) : set0[i];
        }
        extra = MakePicture(32, 32);
    }

    std::uint16_t GetType() const override { return type; }
    bool GetSimuDescriptor(FctMetierSimuDescriptor& d) override
    {
        // Filled in even when the answer is false, so a caller that ignores the result would be
        // noticed.
        d = descriptor;
        return descriptorReadable;
    }
    int GetDescripteur(int category, std::uint8_t* out) override
    {
        const auto found = slotCounts.find(category);
        // A category without a count answers 7, an error, and leaves the caller's buffer
        // untouched; 0 means success.
        if (found == slotCounts.end())
            return 7;
        std::memset(out, 0, kMetierDescriptorSize);
        out[39] = found->second;
        return 0;
    }
    int ReadInfos4(std::uint8_t* out) override
    {
        // An empty vector stands for a library without a description. Otherwise the full block
        // size is copied, so the vector must hold at least that many bytes.
        if (infos.empty())
            return 0;
        std::memcpy(out, infos.data(), kMetierInfosSize);
        return 1;
    }
    void SetParams(const ParamBlock& block) override
    {
        // Keeps one parameter from each call, the one at channelParam, which must be a valid
        // index.
        given.push_back(block.Entries[channelParam].Val);
        ++setParams;
    }
    void GetParams(ParamBlock& block) override
    {
        // Writes only the listed indexes; the other parameters keep the values that the caller
        // passed in.
        for (const auto& [index, value] : paramsBack)
            block.Entries[index].Val = value;
    }
    void GetPage(FctMetierPage& page) override { page.widget = pageWidget; }
    void GetParamPrintText(char16_t* buffer) override
    {
        // Copies no more than the caller's buffer holds and adds no terminator, leaving the rest
        // of the buffer as it was.
        std::memcpy(buffer, printText.data(), std::min(printText.size(), kMetierPrintTextSize) * sizeof(char16_t));
    }
    k52::platform::SurfaceRect MeasureParamPrint(k52::platform::IDrawSurface&) override { return {0, 0, 77, 33}; }
    void DrawParamPrint(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override
    {
        dc.DrawText(rect.left, rect.top, u"printed");
    }
    k52::platform::PictureHandle GetBitmap(int i) override { return set0[i]; }
    k52::platform::PictureHandle GetBitmapSet1(int i) override { return set1[i]; }
    k52::platform::PictureHandle GetBitmapExtra() override { return extra; }
    bool HasVariables() override { return hasVariables; }
    std::uint32_t GetVariableFlags(std::uint32_t) override { return variableFlags; }
    // Writes, reads and exchanges go into one log, so tests can check their order as well as the
    // key used.
    void WriteVariables(std::uint32_t key) override { calls.push_back("write " + std::to_string(key)); }
    void ReadVariables(std::uint32_t key) override { calls.push_back("read " + std::to_string(key)); }
    int ExchangeVariables(const ParamBlock&, std::uint32_t key) override
    {
        calls.push_back("exchange " + std::to_string(key));
        return exchangeAnswer;
    }
    bool GetBinaryFile(std::uint8_t, QString& path) override
    {
        path = binary;
        // An empty path means that there is no file.
        return !binary.isEmpty();
    }

    std::uint16_t type;
    FctMetierSimuDescriptor descriptor;
    bool descriptorReadable = true;
    std::map<int, std::uint8_t> slotCounts;
    std::vector<std::uint8_t> infos;
    std::vector<char16_t> printText;
    // Values by parameter index, counted from 0, unlike the numbers in the description.
    std::map<int, std::int32_t> paramsBack;
    int channelParam = 0;
    std::vector<std::int32_t> given;
    int setParams = 0;
    void* pageWidget = nullptr;
    k52::platform::PictureHandle set0[16], set1[16], extra;
    bool hasVariables = false;
    std::uint32_t variableFlags = 0;
    std::vector<std::string> calls;
    int exchangeAnswer = 0;
    QString binary;
};
