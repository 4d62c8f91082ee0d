// The controller image file and the XML application file: the twelve zones of
// an application, in one order, under a CRC-16/MODBUS.
#include "Crc16Modbus.h"
#include "OrderContext.h"

#include "platform/FileReplace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace loader {
namespace {

using Z = LoaderZone;

constexpr std::uint32_t kSaveToFile = 62;
// Length written for the labels zone, as zeros, when the request holds no bytes for it.
constexpr std::uint32_t kEmptyLabels = 15394;
// Bytes of the configuration table the XML header reads: the last field is the two-byte
// ShortVersion at offset 391, so the highest index is 392.
constexpr std::uint32_t kXmlTableNeeded = 393;

struct FileZone {
    Z zone;
    const char* tag;
    std::uint32_t size; // 0: the zone's declared length
};
// The row order is the order of the sizes and of the data in both files. ZerosWhenEmpty and
// kLabelsIndex also pick rows by position, so a moved row must be followed there.
constexpr FileZone kFileZones[12] = {
    {Z::ZoneInit, "00A3", 20480},   {Z::ZoneProg, "00A4", 20480},    {Z::ZoneParam, "00A5", 16384},
    {Z::ZoneMetierSlot, "00A2", 0}, {Z::ZoneMetier, "00A1", 544},    {Z::ZoneTabConf, "00A6", 847},
    {Z::ZoneHeure, "00AA", 6},      {Z::ZoneLangues, "00AB", 10},    {Z::ZoneMessage, "00A9", 15959},
    {Z::ZoneContact, "00A7", 4003}, {Z::ZoneParamCF, "00A8", 459},   {Z::ZoneLabels, "00AC", 0},
};
constexpr std::size_t kLabelsIndex = 11;
bool ZerosWhenEmpty(std::size_t index) { return index >= 8; } // messages, contacts, CF parameters, labels

// Orders that the file destinations accept without writing anything.
bool NothingToWrite(std::uint32_t order) { return order == 9 || order == 13 || order == 42 || order == 48; }

// A file gathered in memory, then written whole: a regular file is replaced
// in one step, so that a crash or a full disk leaves the previous file as it
// was; a device (the path may name one) is written directly.
class OutputFile {
public:
    // A null path becomes an empty one, which Opened then reports as false.
    explicit OutputFile(const char* path) : path_(path ? path : "") {}
    // Says only that a path was given; the disk is first touched in Finish.
    bool Opened() const { return !path_.empty(); }
    void Put(const void* bytes, std::size_t length) { bytes_.append(static_cast<const char*>(bytes), length); }
    void Put(const std::string& text) { bytes_ += text; }
    std::int32_t Finish()
    {
        struct stat info{};
        // When stat fails, usually because the file does not exist yet, the path is handled as a
        // regular file and created by the replacement.
        const bool device = ::stat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
        const bool ok = device ? WriteDevice() : k52::platform::ReplaceFileContents(path_, bytes_);
        return ok ? kOk : kFileFailure;
    }

private:
    bool WriteDevice() const
    {
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        if (!file)
            return false;
        // The flush and the close run even after a short write, and each result is combined with
        // ok afterwards, so the handle is released and an error that shows up only at the flush or
        // close still fails the order.
        bool ok = bytes_.empty() || std::fwrite(bytes_.data(), 1, bytes_.size(), file) == bytes_.size();
        ok = std::fflush(file) == 0 && ok;
        return std::fclose(file) == 0 && ok;
    }

    std::string path_;
    std::string bytes_;
};

// Lowest byte first whatever the host's order: 20480 (0x5000) gives 00 50 00 00.
void PutLe32(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::string Hex(const std::uint8_t* bytes, std::size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text(2 * length, '0');
    for (std::size_t i = 0; i < length; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    return text;
}

// Returns -1 to let the save order go on. Callers stop on any result of 0 or more, so the orders
// with nothing to write succeed before the path or the zones are looked at.
std::int32_t Precheck(const OrderContext& order)
{
    if (NothingToWrite(order.Order()))
        return kOk;
    return order.Order() == kSaveToFile ? -1 : kUndecodable;
}

} // namespace

// Builds a 56-byte header, the twelve zones and a two-byte CRC. A zone with a fixed size is
// written at that size whatever length the request declares; the slot zone uses its declared
// length, and the labels use the length of the bytes actually supplied.
std::int32_t WriteImageFile(OrderContext& order)
{
    if (const std::int32_t r = Precheck(order); r >= 0)
        return r;
    // Every zone's bytes are found before the file is created.
    const std::uint8_t* data[12] = {};
    std::uint32_t sizes[12] = {};
    for (std::size_t i = 0; i < 12; ++i) {
        const FileZone& zone = kFileZones[i];
        const std::uint32_t declared = order.Len(zone.zone);
        const ZoneBytes* in = order.In(zone.zone);
        const bool holdsBytes = in && in->has_data && in->data.len > 0;
        if (i == kLabelsIndex) {
            sizes[i] = holdsBytes ? static_cast<std::uint32_t>(in->data.len) : kEmptyLabels;
            data[i] = holdsBytes ? in->data.data : nullptr;
            continue;
        }
        sizes[i] = zone.size ? zone.size : declared;
        // data stays null here, which the writing loop below takes as "write zeros". For the zones
        // before the messages, missing data refuses the order instead.
        if (ZerosWhenEmpty(i) && !holdsBytes)
            continue;
        data[i] = order.Data(zone.zone, sizes[i]);
        if (!data[i])
            return kBadArgument;
    }

    OutputFile file(order.Request().nomdefichier);
    if (!file.Opened())
        return kFileFailure;
    Crc16Modbus crc;
    // Eight signature bytes, then twelve 32-bit sizes: 8 + 4 * 12 = 56. The CRC covers this header
    // as well as the zones.
    std::uint8_t header[56] = {'K', '7', '-', 'G', 'P', 'R', 'S', 0};
    for (std::size_t i = 0; i < 12; ++i)
        PutLe32(header + 8 + 4 * i, sizes[i]);
    crc.Update(header, sizeof header);
    file.Put(header, sizeof header);
    // One buffer as long as the largest zone can stand in for whichever zones are empty.
    const Bytes zeros(*std::max_element(sizes, sizes + 12), 0);
    for (std::size_t i = 0; i < 12; ++i) {
        const std::uint8_t* bytes = data[i] ? data[i] : zeros.data();
        crc.Update(bytes, sizes[i]);
        file.Put(bytes, sizes[i]);
    }
    const std::uint16_t value = crc.Value();
    // The CRC is stored high byte first.
    const std::uint8_t tail[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    file.Put(tail, 2);
    return file.Finish();
}

namespace {

// An 8-byte code of the table with its eighth byte replaced by "X"; false
// when a byte is not printable ASCII.
bool CodeText(const std::uint8_t* code, bool emptyWhenBlank, std::string& text)
{
    text.clear();
    // Eight spaces mean no code when emptyWhenBlank is set, and leave the text empty. Without the
    // flag they give seven spaces and an X.
    if (emptyWhenBlank && std::string(reinterpret_cast<const char*>(code), 8) == "        ")
        return true;
    // The eighth byte is neither copied nor checked: "ABCDEFGH" gives "ABCDEFGX". The three XML
    // markup characters are escaped, so the text can be longer than eight characters.
    for (int i = 0; i < 7; ++i) {
        const char c = static_cast<char>(code[i]);
        if (code[i] < 0x20 || code[i] > 0x7E)
            return false;
        text += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    }
    text += 'X';
    return true;
}

// Hexadecimal digits, not decimal: bytes 1, 10, 5 give "1.A.05".
std::string Version(const std::uint8_t* b)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X.%X.%02X", b[0], b[1], b[2]);
    return text;
}

std::string ShortVersion(const std::uint8_t* b)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X.%X.XX", b[0], b[1]);
    return text;
}

} // namespace

// Checks every zone and builds the three codes before any output is gathered, then writes the
// header elements and one hexadecimal Binary element: directory, zone bytes, CRC.
std::int32_t WriteXmlApplicationFile(OrderContext& order)
{
    if (const std::int32_t r = Precheck(order); r >= 0)
        return r;
    const std::uint8_t* table = order.Data(Z::ZoneTabConf, kXmlTableNeeded);
    if (!table || order.Len(Z::ZoneTabConf) < kXmlTableNeeded)
        return kBadArgument;
    const std::uint8_t* data[12] = {};
    std::uint32_t sizes[12] = {};
    for (std::size_t i = 0; i < 12; ++i) {
        const FileZone& zone = kFileZones[i];
        sizes[i] = order.Len(zone.zone);
        // Nothing is padded or cut here, unlike in the image file: a zone with a fixed size must
        // be declared at exactly that size. The labels are the one zone that may be absent.
        if (zone.size && sizes[i] != zone.size)
            return kBadArgument;
        data[i] = order.Data(zone.zone, sizes[i]);
        if (!data[i] && !(i == kLabelsIndex && !order.Has(zone.zone)))
            return kBadArgument;
    }
    std::string code, ext1, ext2;
    if (!CodeText(table + 186, false, code) || !CodeText(table + 254, true, ext1) || !CodeText(table + 377, true, ext2))
        return kBadArgument;

    OutputFile file(order.Request().nomdefichier);
    if (!file.Opened())
        return kFileFailure;
    const std::string eol = "\r\n";
    file.Put("<?xml version='1.0' encoding='utf-8'?>" + eol);
    file.Put("<UserApplication gamme_produit= \"vexa\">" + eol);
    file.Put("<Code_8>" + code + "</Code_8>" + eol);
    file.Put("<Code_8_ext1>" + ext1 + "</Code_8_ext1>" + eol);
    file.Put("<Code_8_ext2>" + ext2 + "</Code_8_ext2>" + eol);
    file.Put("<vir_soft>" + eol + "<boot>" + Version(table + 201) + "</boot>" + eol + "<btl>" + Version(table + 204) +
             "</btl>" + eol + "<fw>" + Version(table + 207) + "</fw>" + eol + "</vir_soft>" + eol);
    file.Put("<vir_ext1>" + eol + "<boot>X.X.XX</boot>" + eol + "<btl>" + Version(table + 265) + "</btl>" + eol +
             "<fw>" + ShortVersion(table + 268) + "</fw>" + eol + "</vir_ext1>" + eol);
    file.Put("<vir_ext2>" + eol + "<boot>X.X.XX</boot>" + eol + "<btl>" + Version(table + 388) + "</btl>" + eol +
             "<fw>" + ShortVersion(table + 391) + "</fw>" + eol + "</vir_ext2>" + eol);
    file.Put("<Binary>");
    for (std::size_t i = 0; i < 12; ++i) {
        char entry[16];
        // Four tag characters and eight size digits make 12 characters, whose ASCII codes are then
        // written in hexadecimal. The first zone gives "00A300005000", which appears in the file
        // as 303041333030303035303030.
        std::snprintf(entry, sizeof entry, "%s%08X", kFileZones[i].tag, sizes[i]);
        file.Put(Hex(reinterpret_cast<const std::uint8_t*>(entry), 12));
    }
    // The CRC runs over the raw zone bytes, not their hexadecimal text, and leaves out the
    // directory.
    Crc16Modbus crc;
    for (std::size_t i = 0; i < 12; ++i) {
        if (!sizes[i])
            continue;
        crc.Update(data[i], sizes[i]);
        file.Put(Hex(data[i], sizes[i]));
    }
    const std::uint16_t value = crc.Value();
    const std::uint8_t tail[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    file.Put(Hex(tail, 2));
    file.Put("</Binary>" + eol + "</UserApplication>" + eol);
    return file.Finish();
}

} // namespace loader
