// Builds the controller display's dot-matrix font (a TrueType file) from the
// glyph sheet drawn beside it:  DotFontGenerator <sheet> <font.ttf>
//
// The sheet lists each character as a line "U+XXXX" followed by eight rows of
// five cells, '#' lit and '.' dark; rows 1 to 7 stand on the baseline, row 8
// hangs under it. Each lit cell becomes a square dot, so the font draws the
// display's matrix at whatever size the face asks.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 5;
constexpr int kRows = 8;
// An em holds sixteen cells of 64 units.
constexpr int kUnitsPerEm = 1024;
// One cell of the matrix. Its dot fills it: at the display's size a cell is
// about two pixels, too few for a gap, and a dot smaller than its cell left
// whole rows out wherever the cells fell between pixels.
constexpr int kPitch = 64;
constexpr int kDot = kPitch;
// Five cells and one blank column make 384 units, the same for each character.
constexpr int kAdvance = (kColumns + 1) * kPitch;
constexpr int kAscent = 7 * kPitch + kPitch;    // seven rows above the baseline and a gap
constexpr int kDescent = kPitch + kPitch;       // the hanging row and a gap
constexpr char kFamily[] = "K7PCnormalFont";

using Glyph = std::array<std::uint8_t, kRows>;  // one bit per column, bit 4 = left

// Collects a table byte by byte with the high byte first, as TrueType wants its numbers. U8 keeps
// the low eight bits, so U16 can pass its value unmasked: 0x0409 becomes 04, 09.
struct Bytes {
    std::vector<std::uint8_t> data;
    void U8(unsigned v) { data.push_back(static_cast<std::uint8_t>(v)); }
    void U16(unsigned v) { U8(v >> 8); U8(v); }
    // Negative values go out in two's complement: -64 becomes FF C0.
    void I16(int v) { U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
    void U32(std::uint32_t v) { U16(v >> 16); U16(v & 0xFFFF); }
    void Pad4() { while (data.size() % 4) U8(0); }
    void Append(const Bytes& other) { data.insert(data.end(), other.data.begin(), other.data.end()); }
};

// Reads the sheet one character at a time and stops at the first error, which it reports with path
// and line. The characters read before the error stay in the map, so the result must be checked
// before the map is used.
bool ReadSheet(const char* path, std::map<std::uint16_t, Glyph>& glyphs)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        return false;
    }
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const char* why) {
        std::cerr << path << ":" << lineNumber << ": " << why << "\n";
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        // Comments and blank lines are accepted only between characters. Inside one, '#' is a lit
        // cell, and the loop below reads those rows itself.
        if (line.empty() || line[0] == '#')
            continue;
        // The length is tested first, so the iterators past "U+" are valid, and with four hex
        // digits assured stoul cannot throw. A trailing space or carriage return is refused.
        if (line.size() != 6 || line.compare(0, 2, "U+") != 0 ||
            !std::all_of(line.begin() + 2, line.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return fail("expected U+XXXX");
        const unsigned long code = std::stoul(line.substr(2), nullptr, 16);
        // 0xFFFF is kept for the closing segment of the character map.
        if (code == 0 || code >= 0xFFFF)
            return fail("character outside the basic plane");
        if (glyphs.count(static_cast<std::uint16_t>(code)))
            return fail("character drawn twice");
        Glyph glyph{};
        for (int row = 0; row < kRows; ++row) {
            // Counted before the read, so an error at the end of the sheet names the line where
            // the row was expected.
            ++lineNumber;
            if (!std::getline(in, line) || line.size() != kColumns)
                return fail("expected a row of five cells");
            for (int column = 0; column < kColumns; ++column) {
                if (line[column] == '#')
                    glyph[row] |= static_cast<std::uint8_t>(1u << (kColumns - 1 - column));
                else if (line[column] != '.')
                    return fail("cells are '#' or '.'");
            }
        }
        glyphs[static_cast<std::uint16_t>(code)] = glyph;
    }
    return true;
}

// The encoded glyph with its bounding box. A character without lit cells, such as a space, keeps
// empty bytes and zero contours, and WriteFont relies on that.
struct Outline {
    Bytes bytes;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int contours = 0;
};

// A simple glyph: one clockwise square per lit cell.
Outline BuildOutline(const Glyph& glyph)
{
    Outline outline;
    std::vector<std::array<int, 2>> corners;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            if (!(glyph[row] & (1u << (kColumns - 1 - column))))
                continue;
            // Half a cell stays free on each side: the columns run from 32 to 352 within the
            // advance of 384.
            const int x0 = kPitch / 2 + column * kPitch;
            // Row 6 stands on the baseline at 0, row 0 reaches up to 448 and row 7 hangs from 0
            // down to -64.
            const int y0 = (6 - row) * kPitch;
            corners.push_back({x0, y0});
            corners.push_back({x0, y0 + kDot});
            corners.push_back({x0 + kDot, y0 + kDot});
            corners.push_back({x0 + kDot, y0});
        }
    }
    if (corners.empty())
        return outline;
    outline.contours = static_cast<int>(corners.size() / 4);
    // The box starts from a real corner; starting from zero would stretch it to the origin.
    outline.xMin = outline.xMax = corners[0][0];
    outline.yMin = outline.yMax = corners[0][1];
    for (const auto& c : corners) {
        outline.xMin = std::min(outline.xMin, c[0]);
        outline.xMax = std::max(outline.xMax, c[0]);
        outline.yMin = std::min(outline.yMin, c[1]);
        outline.yMax = std::max(outline.yMax, c[1]);
    }
    Bytes& b = outline.bytes;
    b.I16(outline.contours);
    b.I16(outline.xMin);
    b.I16(outline.yMin);
    b.I16(outline.xMax);
    b.I16(outline.yMax);
    // Each contour is given by the index of its last point: 3, 7, 11 and so on.
    for (int i = 0; i < outline.contours; ++i)
        b.U16(static_cast<unsigned>(i * 4 + 3));
    b.U16(0);  // no instructions
    for (std::size_t i = 0; i < corners.size(); ++i)
        b.U8(0x01);  // on the curve, coordinates as 16-bit deltas
    // Coordinates are stored as steps from the previous point, the first from 0, and all x values
    // come before all y values. A square at 32 gives the x steps 32, 0, 64, 0.
    int last = 0;
    for (const auto& c : corners) {
        b.I16(c[0] - last);
        last = c[0];
    }
    last = 0;
    for (const auto& c : corners) {
        b.I16(c[1] - last);
        last = c[1];
    }
    return outline;
}

// Adds the data as big-endian 32-bit words, wrapping on overflow. A short last word is filled with
// zeros, so the sum matches the table as padded in the file.
std::uint32_t CheckSum(const std::vector<std::uint8_t>& data)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < data.size() ? data[i + k] : 0);
        sum += word;
    }
    return sum;
}

Bytes NameTable()
{
    const std::vector<std::pair<int, std::string>> names = {
        {1, kFamily}, {2, "Regular"}, {3, std::string(kFamily) + " Regular"}, {4, kFamily}, {5, "Version 1.0"}, {6, kFamily}};
    Bytes header, strings;
    header.U16(0);
    header.U16(static_cast<unsigned>(names.size()));
    // The strings start after a 6-byte header and 12 bytes for each record: 78 for six names.
    header.U16(static_cast<unsigned>(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        header.U16(3);       // Windows platform
        header.U16(1);       // Unicode BMP
        header.U16(0x409);
        header.U16(static_cast<unsigned>(id));
        // The length is in bytes, two for each character. The offset after it must be taken before
        // the text is appended.
        header.U16(static_cast<unsigned>(text.size() * 2));
        header.U16(static_cast<unsigned>(strings.data.size()));
        for (char c : text)
            strings.U16(static_cast<unsigned char>(c));
    }
    header.Append(strings);
    return header;
}

// The search header of a sorted table of `count` entries of `size` bytes:
// search range, entry selector and range shift.
void SearchHeader(Bytes& out, unsigned count, unsigned size)
{
    // Finds the largest power of two not above count. Ten tables of 16 bytes give 8, so 128, 3 and
    // 32 are written.
    unsigned power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    out.U16(power * size);
    out.U16(log2);
    out.U16(count * size - power * size);
}

// Format 4: one segment per character, then the closing segment.
Bytes CmapTable(const std::vector<std::uint16_t>& codes)
{
    // The codes must arrive in ascending order, since readers search the segments by their end
    // code. The map in WriteFont supplies them so.
    const unsigned segments = static_cast<unsigned>(codes.size() + 1);
    Bytes sub;
    sub.U16(4);
    sub.U16(static_cast<unsigned>(16 + 8 * segments));
    sub.U16(0);
    sub.U16(segments * 2);
    SearchHeader(sub, segments, 2);
    // End codes come first and start codes after the reserved word. Both lists are equal because a
    // segment covers one character.
    for (std::uint16_t code : codes)
        sub.U16(code);
    sub.U16(0xFFFF);
    sub.U16(0);
    for (std::uint16_t code : codes)
        sub.U16(code);
    sub.U16(0xFFFF);
    for (std::size_t i = 0; i < codes.size(); ++i)
        sub.U16(static_cast<std::uint16_t>(i + 1 - codes[i]));  // glyph 0 is .notdef
    // 0xFFFF plus 1 wraps to glyph 0.
    sub.U16(1);
    for (unsigned i = 0; i < segments; ++i)
        sub.U16(0);
    Bytes cmap;
    cmap.U16(0);
    cmap.U16(1);
    cmap.U16(3);
    cmap.U16(1);
    // The subtable follows a 4-byte header and one 8-byte record.
    cmap.U32(12);
    cmap.Append(sub);
    return cmap;
}

// Builds the tables in memory, lays them out behind a directory, then patches the checksum of the
// whole font into the head table. Nothing is written to disk before that is complete.
bool WriteFont(const std::map<std::uint16_t, Glyph>& glyphs, const char* path)
{
    std::vector<std::uint16_t> codes;
    // With this entry in front, codes[i] belongs to glyph i + 1, the numbering that CmapTable
    // computes.
    std::vector<Outline> outlines(1);  // .notdef, empty
    for (const auto& [code, glyph] : glyphs) {
        codes.push_back(code);
        outlines.push_back(BuildOutline(glyph));
    }
    const unsigned glyphCount = static_cast<unsigned>(outlines.size());

    Bytes glyf, loca, hmtx;
    int maxContours = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    for (const Outline& o : outlines) {
        // The start of each glyph is noted before its bytes are added. An empty glyph adds
        // nothing, so its start equals the next one.
        loca.U32(static_cast<std::uint32_t>(glyf.data.size()));
        glyf.Append(o.bytes);
        glyf.Pad4();
        hmtx.U16(kAdvance);
        hmtx.I16(o.contours ? o.xMin : 0);
        if (o.contours) {
            maxContours = std::max(maxContours, o.contours);
            xMin = std::min(xMin, o.xMin);
            yMin = std::min(yMin, o.yMin);
            xMax = std::max(xMax, o.xMax);
            yMax = std::max(yMax, o.yMax);
        }
    }
    // One entry more than there are glyphs, because a glyph's length is the distance to the next
    // start.
    loca.U32(static_cast<std::uint32_t>(glyf.data.size()));

    Bytes head;
    head.U32(0x00010000);
    head.U32(0x00010000);
    head.U32(0);  // checksum adjustment, set last
    head.U32(0x5F0F3CF5);
    head.U16(0x0009);
    head.U16(kUnitsPerEm);
    for (int i = 0; i < 4; ++i)
        head.U32(0);  // created, modified
    head.I16(xMin);
    head.I16(yMin);
    head.I16(xMax);
    head.I16(yMax);
    head.U16(0);
    head.U16(8);
    head.I16(2);
    head.I16(1);  // long offsets
    head.I16(0);

    Bytes hhea;
    hhea.U32(0x00010000);
    hhea.I16(kAscent);
    hhea.I16(-kDescent);
    hhea.I16(0);
    hhea.U16(kAdvance);
    hhea.I16(0);
    hhea.I16(0);
    hhea.I16(xMax);
    hhea.I16(1);
    hhea.I16(0);
    hhea.I16(0);
    for (int i = 0; i < 4; ++i)
        hhea.I16(0);
    hhea.I16(0);
    // Each glyph has its own advance in hmtx, so the count of metrics equals the glyph count.
    hhea.U16(glyphCount);

    Bytes maxp;
    maxp.U32(0x00010000);
    maxp.U16(glyphCount);
    // Each contour is a square of four points.
    maxp.U16(static_cast<unsigned>(maxContours * 4));
    maxp.U16(static_cast<unsigned>(maxContours));
    maxp.U16(0);
    maxp.U16(0);
    maxp.U16(2);
    for (int i = 0; i < 8; ++i)
        maxp.U16(0);

    Bytes os2;
    os2.U16(4);
    os2.I16(kAdvance);
    os2.U16(400);
    os2.U16(5);
    os2.U16(0);  // installable
    for (int v : {kPitch * 10, kPitch * 10, 0, kPitch * 2, kPitch * 10, kPitch * 10, 0, kPitch * 4})
        os2.I16(v);  // sub- and superscript boxes
    os2.I16(kPitch);
    os2.I16(kPitch * 3);
    os2.I16(0);
    for (int v : {2, 0, 5, 9, 0, 0, 0, 0, 0, 0})
        os2.U8(static_cast<unsigned>(v));  // monospaced
    os2.U32(0x00000003);  // Latin ranges
    os2.U32(0);
    os2.U32(0);
    os2.U32(0);
    for (char c : std::string("K52 "))
        os2.U8(static_cast<unsigned char>(c));
    os2.U16(0x0040);  // regular
    // The codes are sorted, so the ends of the list are the lowest and highest characters; an
    // empty sheet gives 0 for both.
    os2.U16(codes.empty() ? 0 : codes.front());
    os2.U16(codes.empty() ? 0 : codes.back());
    os2.I16(kAscent);
    os2.I16(-kDescent);
    os2.I16(0);
    os2.U16(kAscent);
    // Positive here, while the typographic descent above is negative.
    os2.U16(kDescent);
    os2.U32(1);
    os2.U32(0);
    os2.I16(kPitch * 5);  // x height
    os2.I16(kPitch * 7);  // capital height
    os2.U16(0);
    os2.U16(0x20);
    os2.U16(1);

    Bytes post;
    post.U32(0x00030000);
    post.U32(0);
    post.I16(-kPitch);
    post.I16(kPitch / 2);
    post.U32(1);  // fixed pitch
    for (int i = 0; i < 4; ++i)
        post.U32(0);

    // The two null entries must be filled before the directory loop, which reads through each
    // pointer. Capitals sort before small letters, so "OS/2" comes first.
    std::map<std::string, Bytes*> tables = {{"OS/2", &os2}, {"cmap", nullptr}, {"glyf", &glyf}, {"head", &head},
                                            {"hhea", &hhea}, {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp},
                                            {"name", nullptr}, {"post", &post}};
    Bytes cmap = CmapTable(codes);
    Bytes name = NameTable();
    tables["cmap"] = &cmap;
    tables["name"] = &name;

    const unsigned count = static_cast<unsigned>(tables.size());
    Bytes font;
    font.U32(0x00010000);
    font.U16(count);
    SearchHeader(font, count, 16);
    // The first table follows the 12-byte header and 16 bytes of directory for each table: 172 for
    // ten.
    std::uint32_t offset = 12 + 16 * count;
    std::size_t headOffset = 0;
    for (const auto& [tag, table] : tables) {  // the map keeps the tags in order
        for (char c : tag)
            font.U8(static_cast<unsigned char>(c));
        font.U32(CheckSum(table->data));
        font.U32(offset);
        font.U32(static_cast<std::uint32_t>(table->data.size()));
        if (tag == "head")
            headOffset = offset;
        // The directory holds the true length, but the next table starts at a multiple of four:
        // the 54 bytes of head take up 56.
        offset += static_cast<std::uint32_t>((table->data.size() + 3) / 4 * 4);
    }
    // The order and padding must match the loop above, or the offsets already written would point
    // elsewhere.
    for (const auto& entry : tables) {
        font.Append(*entry.second);
        font.Pad4();
    }
    // Taken while the field in head is still zero. The value brings the sum over the finished file
    // to 0xB1B0AFBA.
    const std::uint32_t adjustment = 0xB1B0AFBA - CheckSum(font.data);
    for (int k = 0; k < 4; ++k)
        font.data[headOffset + 8 + k] = static_cast<std::uint8_t>(adjustment >> (24 - 8 * k));

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(font.data.data()), static_cast<std::streamsize>(font.data.size()));
    // This also catches a file that could not be opened, since writing to it fails.
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Wrong usage ends with 2, a failed read or write with 1.
    if (argc != 3) {
        std::cerr << "usage: DotFontGenerator <sheet> <font.ttf>\n";
        return 2;
    }
    std::map<std::uint16_t, Glyph> glyphs;
    if (!ReadSheet(argv[1], glyphs))
        return 1;
    return WriteFont(glyphs, argv[2]) ? 0 : 1;
}
