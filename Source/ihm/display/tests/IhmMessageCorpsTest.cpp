// Message variables (placeholders, tags) and the message body.
#include "display/IhmMessageCorps.h"

#include <gtest/gtest.h>

#include "base/BaseUserInteraction.h"

#include <cstring>

namespace ihm_message_corps_test {

// SetMessageDateOrderSource receives the address of the plain function Order, so a test picks the
// date order by writing this global, and Order reads it afresh on each call.
int g_order = 0;
int Order()
{
    return g_order;
}

// The kind names as the French texts give them.
class KindTexts : public IBaseUserInteraction {
public:
    // The default branch answers a null string for any number not listed.
    QString LoadResString(uint32_t number) override
    {
        switch (number) {
        case 36045: return QStringLiteral("Date");
        case 41206: return QStringLiteral("Heure");
        case 34260: return QStringLiteral("Valeur");
        case 10012: return QStringLiteral("Label équipement");
        default: return {};
        }
    }
    int MessageBoxText(const QString&, uint32_t) override { return 1; }
    void ShowDeletedFunctions(const QStringList&, bool) override {}
};

class IhmMessageCorpsTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so an order left behind by one test, such as the -1
    // that ends the tag table, does not reach the next.
    void SetUp() override
    {
        g_order = 0;
        SetMessageDateOrderSource(&Order);
    }
    // Takes the pointer to Order out again, so the source does not outlive the test that installed
    // it.
    void TearDown() override { SetMessageDateOrderSource(nullptr); }
};

}  // namespace
using namespace ihm_message_corps_test;

TEST_F(IhmMessageCorpsTest, PlaceholdersAndTags)
{
    struct Case {
        CIhmMessageVariable variable;
        int order;
        const char* placeholder;
        const char* tag;
    };
    // For a value, the last constructor argument is the separator's index in the six-cell
    // placeholder, and the number takes the last cell left free. Index 2 gives "XX.XX3", index 5
    // gives "XXXX3,", and index 9 lies past the cells, so no separator shows, though the tag still
    // records the 9. For dates, the order changes both the placeholder and the tag letters; order
    // -1 yields two empty strings.
    const Case cases[] = {
        {{CIhmMessageVariable::kValue, 3, u'.', 2}, 0, "XX.XX3", "<#3.2/>"},
        {{CIhmMessageVariable::kValue, 3, u',', 5}, 0, "XXXX3,", "<#3,5/>"},
        {{CIhmMessageVariable::kValue, 3, u'.', 9}, 0, "XXXXX3", "<#3.9/>"},
        {{CIhmMessageVariable::kTime, 0, u'.', 5}, 0, "HH:MM:SS", "<h:m:s/>"},
        {{CIhmMessageVariable::kLabel, 0, u'.', 5}, 0, "******************", "<plab/>"},
        {{CIhmMessageVariable::kDate, 0, u'.', 5}, 0, "DD.MM.YY", "<J:M:A/>"},
        {{CIhmMessageVariable::kDate, 0, u'.', 5}, 1, "MM.DD.YY", "<M:J:A/>"},
        {{CIhmMessageVariable::kDate, 0, u'.', 5}, 2, "YY.MM.DD", "<A:M:J/>"},
        {{CIhmMessageVariable::kDate, 0, u'.', 5}, -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placeholder);
        // Must come before the calls below, because the date placeholder and tag depend on the
        // current order.
        g_order = c.order;
        EXPECT_EQ(c.variable.GetPlaceholder(), QString::fromLatin1(c.placeholder));
        EXPECT_EQ(c.variable.GetTag(), QByteArray(c.tag));
        // An unknown date order produces no tag, so there is nothing to read back.
        if (!*c.tag)
            continue;
        // Starts as a label with odd settings, so for the other kinds a matching GetKind can come
        // only from the parsed tag.
        CIhmMessageVariable read(CIhmMessageVariable::kLabel, 9, u'x', 0);
        const QByteArray tag(c.tag);
        // ParseTag returns the number of bytes it consumed, here the whole tag.
        EXPECT_EQ(read.ParseTag(tag.constData(), static_cast<std::size_t>(tag.size())), tag.size());
        EXPECT_EQ(read.GetKind(), c.variable.GetKind());
        // Cut anywhere, the tag is none.
        CIhmMessageVariable cut;
        // The closing '>' is still in memory just after the given length, so a result of 0 also
        // shows that the parser stops at that length.
        EXPECT_EQ(cut.ParseTag(tag.constData(), static_cast<std::size_t>(tag.size() - 1)), 0);
    }
    CIhmMessageVariable other;
    for (const char* text : {"<x/>", "<#2\0/>", "<J:A:M/>", "abc", "<"}) {
        SCOPED_TRACE(text);
        // The + 1 puts the terminating null inside the length, so the parser meets a null byte as
        // well as malformed text.
        EXPECT_EQ(other.ParseTag(text, std::strlen(text) + 1), 0);
    }
    EXPECT_EQ(other.ParseTag(nullptr, 8), 0);
}

TEST_F(IhmMessageCorpsTest, BodiesKeepVariablesWhole)
{
    CIhmMessageCorps body;
    body.SetRectAndText({0, 0, kMessageColumns, kMessageRows}, QStringLiteral("Bonjour"));
    // The key is the cell index, row * 20 + column: 47 is row 2, column 7.
    EXPECT_TRUE(body.AddVariable(CIhmMessageVariable(CIhmMessageVariable::kTime, 0, u'.', 5), 47));
    const CMsgGridVar* time = body.GetVarByKey(47);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->column, 7);
    EXPECT_EQ(time->row, 2);

    // A one-cell rectangle inside the variable grows to its eight cells.
    TextZoneRect rect{9, 2, 10, 3};
    // Right and bottom are exclusive: the time's eight cells from column 7 end at 15.
    body.ExtendRectToVars(rect);
    EXPECT_EQ(rect, (TextZoneRect{7, 2, 15, 3}));
    // A reversed rectangle comes back reversed.
    TextZoneRect reversed{10, 2, 9, 3};
    body.ExtendRectToVars(reversed);
    EXPECT_EQ(reversed, (TextZoneRect{15, 2, 7, 3}));

    TextZoneRect all = body.GetRect();
    const QString text = body.GetTextWithVars(all);
    EXPECT_EQ(text.size(), kMessageCells);
    EXPECT_EQ(text.left(7), QStringLiteral("Bonjour"));
    // The text runs row by row without separators, so a variable's key is also its offset in it.
    EXPECT_EQ(text.mid(47, 8), QStringLiteral("HH:MM:SS"));

    TextZoneRect found;
    EXPECT_FALSE(body.GetVarRectByNumber(4, found));
    // Key 100 is row 5, column 0; a value fills six cells, hence the right edge of 6 below.
    body.AddVariable(CIhmMessageVariable(CIhmMessageVariable::kValue, 4, u'.', 5), 100);
    ASSERT_TRUE(body.GetVarRectByNumber(4, found));
    EXPECT_EQ(found, (TextZoneRect{0, 5, 6, 6}));

    // Clearing a cell of a variable removes all of it; the text stays elsewhere.
    body.ClearRect({8, 2, 9, 3});
    EXPECT_EQ(body.GetVarByKey(47), nullptr);
    // The value variable on row 5 does not meet the cleared cell and remains.
    EXPECT_EQ(body.GetVarCount(), 1);
    TextZoneRect again = body.GetRect();
    EXPECT_EQ(body.GetTextWithVars(again).left(7), QStringLiteral("Bonjour"));

    // A body that does not fit is not pasted.
    CIhmMessageCorps outside;
    outside.SetRectAndText({15, 7, 25, 8}, QStringLiteral("x"));
    EXPECT_FALSE(body.Paste(outside));
}

TEST_F(IhmMessageCorpsTest, BodiesMoveWithinBoundsWithTheirVariables)
{
    // dx and dy are the requested move; movedDx and movedDy are what MoveWithin must leave in its
    // arguments.
    struct Case {
        const char* name;
        TextZoneRect rect;
        int dx, dy;
        int movedDx, movedDy;
    };
    const TextZoneRect bounds{0, 0, kMessageColumns, kMessageRows};
    for (const Case& c : {
             // With 20 columns, a right edge of 10 leaves room for 10 of the 15 columns asked; a
             // left edge of 2 turns -5 into -2.
             Case{"inside", {2, 1, 10, 2}, 3, 2, 3, 2},
             Case{"to the right edge, limited", {2, 1, 10, 2}, 15, 0, 10, 0},
             Case{"past the left and top edges", {2, 1, 10, 2}, -5, -4, -2, -1},
             Case{"already at the edge, no room", {12, 7, 20, 8}, 4, 3, 0, 0},
             Case{"outside the bounds, nothing moves", {15, 7, 25, 8}, -3, 0, -3, 0},
         }) {
        SCOPED_TRACE(c.name);
        CIhmMessageCorps body;
        body.SetRectAndText(c.rect, QString());
        CMsgGridVar time;
        time.column = c.rect.left;
        time.row = c.rect.top;
        time.variable = CIhmMessageVariable(CIhmMessageVariable::kTime, 0, u'.', 5);
        // PutVar pulls a variable back until it ends within its row: the eight-cell time asked at
        // column 15 is stored at 12.
        body.PutVar(time);
        const bool inside = bounds.Contains(c.rect);
        int dx = c.dx;
        int dy = c.dy;
        body.MoveWithin(dx, dy, bounds);
        EXPECT_EQ(dx, c.movedDx);
        EXPECT_EQ(dy, c.movedDy);
        // For a body outside the bounds, MoveWithin leaves dx at -3 yet moves nothing, so the
        // expected shift cannot be taken from dx alone.
        const int shiftX = inside ? dx : 0;
        const int shiftY = inside ? dy : 0;
        EXPECT_EQ(body.GetRect(), (TextZoneRect{c.rect.left + shiftX, c.rect.top + shiftY, c.rect.right + shiftX,
                                                c.rect.bottom + shiftY}));
        const int column = std::min(c.rect.left, kMessageColumns - 8) + shiftX;
        // The key follows the cell, so a moved variable has to be found under its new position.
        const CMsgGridVar* moved = body.GetVarByKey(CIhmMessageCorps::CellKey(column, c.rect.top + shiftY));
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->column, column);
        // A count of one shows that no copy stays under the old key.
        EXPECT_EQ(body.GetVarCount(), 1);
    }
}

TEST_F(IhmMessageCorpsTest, StoredVariablesEndWithinTheirRowAndKindsHaveNames)
{
    // A label stored at column 10 would run past its row: it lands at column 2.
    CIhmMessageCorps body;
    CMsgGridVar label;
    label.column = 10;
    label.row = 3;
    label.variable.SetKind(CIhmMessageVariable::kLabel);
    body.PutVar(label);
    // A label takes 18 cells, so column 2 is the last start that fits in 20.
    ASSERT_NE(body.GetVarByKey(CIhmMessageCorps::CellKey(2, 3)), nullptr);
    EXPECT_EQ(body.GetVarByKey(CIhmMessageCorps::CellKey(2, 3))->GetRect(), (TextZoneRect{2, 3, 20, 4}));
    // One that fits stays.
    EXPECT_TRUE(body.AddVariable(CIhmMessageVariable(CIhmMessageVariable::kTime, 0, u'.', 5), 12));
    EXPECT_NE(body.GetVarByKey(12), nullptr);

    KindTexts texts;
    // Has to be set before GetKindLabel, which takes the kind names from this object.
    SetBaseUserInteraction(&texts);
    struct Case {
        std::int32_t kind;
        std::uint8_t number;
        QString label;
    };
    // The value's label appends its number, giving "Valeur 3"; the unknown kind 7 gives an empty
    // label.
    for (const Case& c : {Case{CIhmMessageVariable::kDate, 0, QStringLiteral("Date")},
                          Case{CIhmMessageVariable::kTime, 0, QStringLiteral("Heure")},
                          Case{CIhmMessageVariable::kValue, 3, QStringLiteral("Valeur 3")},
                          Case{CIhmMessageVariable::kLabel, 0, QStringLiteral("Label équipement")},
                          Case{7, 0, QString()}}) {
        CIhmMessageVariable variable(c.kind, c.number, u'.', 5);
        EXPECT_EQ(variable.GetKindLabel(), c.label) << c.kind;
    }
    // texts is local to this test, so the global pointer is cleared before the object is
    // destroyed.
    SetBaseUserInteraction(nullptr);
}
