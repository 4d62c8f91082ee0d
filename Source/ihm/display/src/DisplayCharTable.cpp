// The display character table: the glyph that the display font draws for
// each controller character, by bank x 256 + character. The banks follow
// the character generators of the controller's display:
//   0  the Japanese generator: block glyphs, ASCII letters, fullwidth signs
//      and digits, katakana, Greek letters and symbols;
//   1  mathematical symbols, ASCII signs and digits, fullwidth letters,
//      accented Latin letters, quotation marks, arrows, Greek letters;
//   2  Latin Extended-A letters, a bullet, Hebrew letters, block elements,
//      fractions and pictograms;
//   3  further Latin letters, currency and music signs, Cyrillic letters.
// Glyphs without a character of their own are drawn by the display font
// at the private positions U+2B5A onwards.
#include "display/DisplayCodes.h"

#include <array>

namespace display {

namespace {

using Table = std::array<char16_t, kDisplayTableSize>;

constexpr int kBank0 = 0;
constexpr int kBank1 = 256;
constexpr int kBank2 = 512;
constexpr int kBank3 = 768;
constexpr char16_t kPrivateFirst = 0x2B5A;

constexpr void Fill(Table& t, int first, int last, char16_t from)
{
    for (int i = first; i <= last; ++i)
        t[i] = static_cast<char16_t>(from + (i - first));
}

template <std::size_t N>
constexpr void Put(Table& t, int first, const char16_t (&glyphs)[N])
{
    for (std::size_t i = 0; i + 1 < N; ++i)
        t[first + static_cast<int>(i)] = glyphs[i];
}

constexpr void FillBank0(Table& t)
{
    Put(t, kBank0 + 0x00, u"\u2580\u2585\u25AE");
    t[kBank0 + 0x20] = u' ';
    Fill(t, kBank0 + 0x21, kBank0 + 0x40, 0xFF01);   // fullwidth signs and digits
    t[kBank0 + 0x2A] = u'*';
    Fill(t, kBank0 + 0x41, kBank0 + 0x5B, 0x0041);
    t[kBank0 + 0x5C] = 0x00A5;                       // yen sign
    Fill(t, kBank0 + 0x5D, kBank0 + 0x5F, 0xFF3D);
    Fill(t, kBank0 + 0x60, kBank0 + 0x7D, 0x0060);
    t[kBank0 + 0x7E] = 0x2192;
    t[kBank0 + 0x7F] = 0x2190;
    // Katakana: punctuation, small kana, then the syllables.
    Put(t, kBank0 + 0xA0,
        u"\u3000\u3002\u300C\u300D\u3001\u30FB\u30F2\u30A1\u30A3\u30A5\u30A7\u30A9\u30E3\u30E5\u30E7\u30C3"
        u"\u30FC\u30A2\u30A4\u30A6\u30A8\u30AA\u30AB\u30AD\u30AF\u30B1\u30B3\u30B5\u30B7\u30B9\u30BB\u30BD"
        u"\u30BF\u30C1\u30C4\u30C6\u30C8\u30CA\u30CB\u30CC\u30CD\u30CE\u30CF\u30D2\u30D5\u30D8\u30DB\u30DE"
        u"\u30DF\u30E0\u30E1\u30E2\u30E4\u30E6\u30E8\u30E9\u30EA\u30EB\u30EC\u30ED\u30EF\u30F3\u309B\u309C");
    // Greek letters and symbols; the generator's own glyphs of g, j, p, q, y
    // and the inverse sign are private positions.
    Put(t, kBank0 + 0xE0,
        u"\u03B1\u00E4\u03B2\u03B5\u00B5\u03C3\u03C1\u2B5A\u221A\u2B5B\u2B5C\u2093\u00A2\u00A3\u00F1\u00F6"
        u"\u2B5D\u2B5E\u03B8\u221E\u2126\u00FC\u03A3\u03C0\u2B5F\u2B60\u5343\u4E07\u5186\u00F7\u2B61\u2588");
}

constexpr void FillBank1(Table& t)
{
    Put(t, kBank1 + 0x10,
        u"\u00B1\u2260\u2264\u2265\u221A\u2211\u222B\u2202\u2206\u2207\u2248\u2261\u221D\u2208\u2229\u222A");
    Fill(t, kBank1 + 0x20, kBank1 + 0x40, 0x0020);
    t[kBank1 + 0x2A] = 0xFF0A;
    Fill(t, kBank1 + 0x41, kBank1 + 0x5A, 0xFF21);   // fullwidth capitals
    t[kBank1 + 0x47] = u'G';
    Fill(t, kBank1 + 0x5B, kBank1 + 0x5F, 0x005B);
    Fill(t, kBank1 + 0x60, kBank1 + 0x7D, 0xFF40);   // fullwidth small letters
    t[kBank1 + 0x7E] = 0xFF5E;
    t[kBank1 + 0x7F] = 0x2302;
    Fill(t, kBank1 + 0x80, kBank1 + 0xBF, 0x00C0);   // accented Latin letters
    Put(t, kBank1 + 0xC0, u"\u00AB\u00BB\u2018\u2019\u201C\u2191\u2193\u2190\u2192\u201D");
    Put(t, kBank1 + 0xCA, u"\u00A1\u00BF\u00A3\u00A4\u00A5\u00A6\u00A7\u00A9\u00AE\u00B0");
    // Greek: the small letters, then the capitals unlike Latin ones.
    Put(t, kBank1 + 0xD4,
        u"\u03B1\u03B2\u03B3\u03B4\u03B5\u03B6\u03B7\u03B8\u03B9\u03BA\u03BB\u03BC\u03BD\u03BE\u03BF\u03C0"
        u"\u03C1\u03C3\u03C4\u03C5\u03C6\u03C7\u03C8\u03C9\u0393\u0394\u0398\u039B\u039E\u03A0\u03A3\u03A6"
        u"\u03A9");
    Fill(t, kBank1 + 0xF5, kBank1 + 0xFF, kPrivateFirst + 8);
}

constexpr void FillBank2(Table& t)
{
    Fill(t, kBank2 + 0x20, kBank2 + 0x7F, 0x0100);   // Latin Extended-A
    t[kBank2 + 0x74] = 0x2022;                       // bullet
    t[kBank2 + 0x80] = kPrivateFirst + 19;
    t[kBank2 + 0x81] = kPrivateFirst + 20;
    Fill(t, kBank2 + 0x82, kBank2 + 0x95, 0x05D0);   // Hebrew letters
    Put(t, kBank2 + 0x96, u"\u2581\u2582\u2583\u2584\u258C\u258D\u258E\u258F");
    t[kBank2 + 0x9E] = kPrivateFirst + 21;
    t[kBank2 + 0x9F] = kPrivateFirst + 22;
    Put(t, kBank2 + 0xA0, u"\u00BD\u2153\u00BC\u2154\u00BE\u215B\u215C\u215D\u215E");
    Fill(t, kBank2 + 0xA9, kBank2 + 0xFF, 0x2600);   // pictograms
}

constexpr void FillBank3(Table& t)
{
    Fill(t, kBank3 + 0x20, kBank3 + 0x7F, 0x0160);   // Latin Extended-A end and B
    Put(t, kBank3 + 0x80,
        u"\u00C7\u00E7\u00D1\u00F1\u011E\u011F\u0130\u0131\u015E\u015F\u00DF\u1E9E\u0152\u0153\u00C6\u00E6");
    Put(t, kBank3 + 0x90,
        u"\u00A2\u00A3\u00A5\u20A3\u20A4\u20A7\u20AC\u20B9\u20BD\u20A9\u2669\u266A\u266B\u266C\u266D\u266F");
    // Cyrillic: the capitals unlike Latin ones, then small letters.
    Put(t, kBank3 + 0xA0,
        u"\u0411\u0413\u0414\u0416\u0417\u0418\u0419\u041B\u041F\u0423\u0424\u0426\u0427\u0428\u0429\u042A"
        u"\u042B\u042C\u042D\u042E\u042F\u0451\u0431\u0432\u0433\u0434\u0436\u0437\u0438\u0439\u043A\u043B"
        u"\u043C\u043D\u043F\u0442\u0444\u0446\u0447\u0448");
    Put(t, kBank3 + 0xE0, u"\u0449\u044A\u044B\u044C\u044D\u044E\u044F");
    t[kBank3 + 0xFF] = 0xF025;
}

constexpr Table BuildTable()
{
    Table t{};
    for (char16_t& entry : t)
        entry = kNoDisplayChar;
    FillBank0(t);
    FillBank1(t);
    FillBank2(t);
    FillBank3(t);
    return t;
}

constexpr Table kTable = BuildTable();

static_assert(kTable[kBank0 + 0x41] == u'A' && kTable[kBank1 + 0x30] == u'0');
static_assert(kTable[kBank0 + 0xB1] == 0x30A2 && kTable[kBank0 + 0xDD] == 0x30F3);
static_assert(kTable[kBank0 + 0xE4] == 0x00B5 && kTable[kBank0 + 0xF3] == 0x221E);
static_assert(kTable[kBank0 + 0xF4] == 0x2126 && kTable[kBank0 + 0xFD] == 0x00F7);
static_assert(kTable[kBank1 + 0x1A] == 0x2248 && kTable[kBank1 + 0xC5] == 0x2191 && kTable[kBank1 + 0xC6] == 0x2193);
static_assert(kTable[kBank1 + 0xF4] == 0x03A9 && kTable[kBank1 + 0xF5] == kPrivateFirst + 8);
static_assert(kTable[kBank2 + 0x82] == 0x05D0 && kTable[kBank2 + 0x9D] == 0x258F);
static_assert(kTable[kBank3 + 0x83] == 0x00F1 && kTable[kBank3 + 0x96] == 0x20AC);
static_assert(kTable[kBank3 + 0xA0] == 0x0411 && kTable[kBank3 + 0xB5] == 0x0451 && kTable[kBank3 + 0xC7] == 0x0448);

}  // namespace

const char16_t* DisplayCharTable()
{
    return kTable.data();
}

}  // namespace display
