// Notes, free texts, number labels and comments.
#include "GfxBlockTestSupport.h"

#include "BlockModelRecord.h"
#include "gfx/GfxComment.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxInPlaceEdit.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxNumBlock.h"

#include <gtest/gtest.h>

#include "fct/FctServices.h"

using namespace k52::platform;

namespace {

// Reads stored bytes into a note as format version 71. The reader starts at offset 8, past the
// kind and the id (four bytes each) that StoredBytes writes first; Serialize expects to begin
// after them when it reads.
template <typename Note>
void ReadBack(Note& note, const std::vector<uint8_t>& bytes)
{
    StoredReader reader(bytes, 71, 8);
    note.Serialize(reader.stream);
}

// Gives a note values that differ from those it is built with, so a test can tell a field restored
// by Serialize from one left at its default. It is a template because CGfxNote and CGfxComment are
// both decorated with it.
template <typename Note>
void Decorate(Note& note)
{
    note.SetFont(QStringLiteral("Courier"), 120);
    note.SetTextFormat(kTextCentre);
    note.SetTextColour(0x0000FF);
    note.SetHollow(false);
    note.SetFillColour(0x123456);
}

// Counts the pixels that match the colour exactly, without tolerance. QRect::bottom() and right()
// are the last row and column inside the rectangle, hence the <=; the area must lie within the
// image, since QImage::pixel() needs valid coordinates.
int CountNear(const QImage& image, QRgb colour, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// Counts pixels whose grey value is under 128. A 0x808080 fill has grey 128 and is therefore not
// counted, which the printing test relies on. Coloured pixels can count too: qRgb(160, 0, 160) has
// grey 80.
int CountDark(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

// Counts pixels whose grey value is over 220, so a mid-grey background adds nothing and white text
// does.
int CountBright(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) > 220;
    return n;
}

// An edit control that records what the text asked of it.
struct RecordingEdit : IGfxInPlaceEdit {
    // The initial values are ones StartInPlaceEdit is not expected to set: limit -1, colours 1,
    // selection -2, modified true. A setter that was not called therefore shows up as a failed
    // comparison.
    int limit = -1;
    bool fontGiven = false;
    QString* target = nullptr;
    SurfaceColour back = 1, text = 1;
    QString content;
    bool modified = true;
    bool shown = false;
    CBaseObjet* owner = nullptr;
    int selStart = -2, selEnd = -2;
    bool focused = false;
    void SetLimitText(int value) override { limit = value; }
    void SetFont(const SurfaceFont&, bool) override { fontGiven = true; }
    void SetTargetText(QString* value) override { target = value; }
    void SetColours(SurfaceColour b, SurfaceColour t) override { back = b, text = t; }
    void SetMargins(int, int) override {}
    void SetText(const QString& value) override { content = value; }
    void SetModified(bool value) override { modified = value; }
    void Show() override { shown = true; }
    void SetOwnerObject(CBaseObjet* object) override { owner = object; }
    void SetSelection(int start, int end) override { selStart = start, selEnd = end; }
    // Replaces the content only when the whole text is selected, which is the pair (0, -1). With
    // another selection the call leaves content as it was, so a wrong order of SetSelection and
    // ReplaceSelection shows in the test.
    void ReplaceSelection(const QString& value) override
    {
        if (selStart == 0 && selEnd == -1)
            content = value;
    }
    void SetFocus() override { focused = true; }
};

// A view that hands out its own edit control. The rectangle and style are noted before refuse is
// looked at, so they are recorded even for an opening that returns null.
struct EditingView : FakeDiagramView {
    RecordingEdit edit;
    BaseRect openedAt;
    uint32_t style = 0;
    bool refuse = false;
    IGfxInPlaceEdit* OpenInPlaceEdit(const BaseRect& rect, uint32_t editStyle) override
    {
        openedAt = rect;
        style = editStyle;
        return refuse ? nullptr : &edit;
    }
};

}  // namespace

TEST(GfxNote, StoredFormsAndTheirReadingRules)
{
    EnsureGfxTestApp();
    // A note reads its text fields but keeps what it was built with.
    CGfxNote note;
    Decorate(note);
    const std::vector<uint8_t> noteBytes = StoredBytes(note);
    EXPECT_EQ(noteBytes[kGraphicPartSize], 1);  // the shape part comes first
    CGfxNote readNote;
    ReadBack(readNote, noteBytes);
    EXPECT_FALSE(readNote.HasOwnFont());
    EXPECT_EQ(readNote.GetFontSize(), 80);
    EXPECT_EQ(readNote.GetTextFormat(), 0u);
    EXPECT_EQ(readNote.GetTextColour(), 0u);
    // The fill colour belongs to the shape part, which the note does restore; the font, the size,
    // the format and the text colour checked above are back at the defaults of a new note.
    EXPECT_EQ(readNote.GetFillColour(), 0x123456u);

    // A free text adds its text and keeps the size it was given.
    CGfxTexte texte;
    texte.SetText(QStringLiteral("Pump & valve"));
    texte.SetAutoSize(3);
    CGfxTexte readTexte;
    // The target gets mode 3 before reading, so the 0 expected below proves that reading resets
    // the mode. Without this line a reader that ignored the field could pass as well.
    readTexte.SetAutoSize(3);
    ReadBack(readTexte, StoredBytes(texte));
    EXPECT_EQ(readTexte.GetNoteText(), QStringLiteral("Pump & valve"));
    EXPECT_EQ(readTexte.GetAutoSize(), 0u);

    // A number label comes back transparent and white whatever was stored.
    CGfxNumBlock label;
    // Both values are the opposite of what is expected after reading, so a label that simply took
    // over the stored values would fail.
    label.SetHollow(false);
    label.SetFillColour(0);
    CGfxNumBlock readLabel;
    ReadBack(readLabel, StoredBytes(label));
    EXPECT_TRUE(readLabel.IsHollow());
    EXPECT_EQ(readLabel.GetFillColour(), 0xFFFFFFu);

    // A comment stores no shape part and applies font and colours.
    CGfxComment comment;
    Decorate(comment);
    const std::vector<uint8_t> commentBytes = StoredBytes(comment);
    // The two records were decorated alike, so their difference in length is just the part a
    // comment leaves out: 4 + 2 * 4 = 12 bytes.
    EXPECT_EQ(noteBytes.size() - commentBytes.size(), 4u + 2 * 4);  // the shape part
    CGfxComment readComment;
    ReadBack(readComment, commentBytes);
    EXPECT_EQ(readComment.GetFontFace(), QStringLiteral("Courier"));
    EXPECT_EQ(readComment.GetFontSize(), 120);
    EXPECT_EQ(readComment.GetTextFormat(), kTextCentre);
    EXPECT_EQ(readComment.GetTextColour(), 0x0000FFu);

    // Older sheets: notes move right, comments never.
    for (const uint8_t version : {uint8_t{49}, uint8_t{50}}) {
        CGfxNote moved;
        StoredReader reader(noteBytes, version, 8);
        moved.Serialize(reader.stream);
        EXPECT_EQ(moved.Rect().left, version == 49 ? 41 : 0);
        CGfxComment kept;
        StoredReader commentReader(commentBytes, version, 8);
        kept.Serialize(commentReader.stream);
        EXPECT_EQ(kept.Rect().left, 0);
    }
    EXPECT_EQ(texte.GetMaskKind(), 0x40000004u);
    EXPECT_EQ(note.GetMaskKind(), gfxkind::kNote);
    EXPECT_EQ(label.GetMaskKind(), 0u);
}

TEST(GfxNote, SizingDrawingAndPrinting)
{
    EnsureGfxTestApp();
    GfxSheet sheet;
    CGfxNote note;
    note.SetText(QStringLiteral("Start"));
    sheet.list.Add(&note);
    BaseRect bounds{};
    // The note was never given a rectangle, so any width and height found afterwards come from its
    // text. Being in the list of a sheet is what gives it a view to measure with.
    note.GetBoundingRect(bounds, 0);  // a note in a view sizes itself
    EXPECT_GT(note.Rect().right - note.Rect().left, 4);
    EXPECT_GT(note.Rect().bottom, 0);
    CGfxNote alone;
    alone.SetText(QStringLiteral("Start"));
    alone.AutoSize(nullptr, nullptr, 1);  // no view: nothing changes
    EXPECT_EQ(alone.Rect(), (BaseRect{}));
    sheet.list.Remove(&note);

    // A free text too long for its rectangle ends in an ellipsis and keeps
    // its size.
    CGfxTexte texte;
    texte.SetRect({10, 10, 80, 30});
    // Without the outline, dark pixels can come only from the text, which matters for the count to
    // the right of the rectangle below.
    texte.SetPenVisible(false);
    texte.SetText(QStringLiteral("A very long free text that does not fit"));
    QImage drawn[2];
    for (const uint32_t format : {uint32_t{0}, kTextEndEllipsis}) {
        texte.SetTextFormat(format);
        GfxCanvas canvas;
        texte.Draw(canvas.surface, &sheet.view);
        // The comparison serves as an index: format 0 fills drawn[0] and kTextEndEllipsis fills
        // drawn[1].
        drawn[format != 0] = canvas.Finish();
    }
    EXPECT_EQ(texte.Rect(), (BaseRect{10, 10, 80, 30}));
    EXPECT_NE(drawn[0], drawn[1]);
    // The rectangle ends at x = 80, so the area counted starts at 81. With the ellipsis the text
    // must not run over that edge.
    EXPECT_EQ(CountDark(drawn[1], QRect(81, 0, 100, 60)), 0);

    // White text shows white on screen and prints black.
    CGfxNote white;
    white.SetRect({10, 10, 100, 40});
    white.SetText(QStringLiteral("WWW"));
    white.SetHollow(false);
    // This grey is neither dark (under 128) nor bright (over 220) for the two counters, so what
    // they find in the text area comes from the letters alone.
    white.SetFillColour(0x808080);
    white.SetTextColour(0xFFFFFF);
    white.SetAutoSize(0);
    white.SetPenVisible(false);
    for (const bool printing : {false, true}) {
        EnsureGfxTestApp();
        QImage image(120, 60, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter painter(&image);
        // The printing flag of the surface is all that differs between the two passes; the note
        // keeps its white text colour in both.
        QtDrawSurface surface(painter, printing);
        white.Draw(surface, &sheet.view);
        // Painting is ended before the pixels are counted.
        painter.end();
        const QRect text(12, 12, 60, 20);
        // Each pass checks both counts: on screen there must be bright pixels and hardly any dark
        // ones, on paper the reverse. The limit of 5 leaves room for a few stray pixels at the
        // edges of the letters.
        EXPECT_EQ(CountBright(image, text) > 5, !printing);
        EXPECT_EQ(CountDark(image, text) > 5, printing);
    }
}

TEST(GfxNote, InPlaceEditingOfAFreeText)
{
    EnsureGfxTestApp();
    EditingView view;
    CGfxTexte texte;
    texte.SetRect({20, 30, 120, 60});
    texte.SetPenWidth(2);
    texte.SetFillColour(0x00FFFF);
    texte.SetText(QStringLiteral("old"));
    texte.SetLengthLimit(12);
    const SurfaceFont font{u"Arial", 90, kFontWeightNormal};
    EXPECT_EQ(texte.StartInPlaceEdit(nullptr, &view, QStringLiteral("x")), nullptr);  // no font
    EXPECT_EQ(texte.StartInPlaceEdit(&font, nullptr, QStringLiteral("x")), nullptr);  // no view
    EXPECT_EQ(texte.StartInPlaceEdit(&font, &view, QStringLiteral("x")), &view.edit);
    // The control opens inside the outline: the rectangle {20, 30, 120, 60} loses the pen width of
    // 2 on each side, which gives {22, 32, 118, 58}.
    EXPECT_EQ(view.openedAt, (BaseRect{22, 32, 118, 58}));
    EXPECT_EQ(view.style, CGfxTexte::kDefaultEditStyle);
    EXPECT_EQ(view.edit.limit, 12);
    EXPECT_TRUE(view.edit.fontGiven);
    // The control is given the text's own string as its target rather than a copy, so the free
    // text must outlive the edit.
    EXPECT_EQ(view.edit.target, texte.TextTarget());
    EXPECT_EQ(view.edit.back, 0x00FFFFu);
    EXPECT_EQ(view.edit.text, 0u);
    // A non-empty initial string takes the place of the stored "old" in the control. The selection
    // 1 to 1 is empty and puts the caret behind the single character, so typing goes on from
    // there.
    EXPECT_EQ(view.edit.content, QStringLiteral("x"));
    EXPECT_EQ(view.edit.selStart, 1);
    EXPECT_EQ(view.edit.selEnd, 1);
    EXPECT_FALSE(view.edit.modified);
    EXPECT_TRUE(view.edit.shown);
    EXPECT_TRUE(view.edit.focused);
    EXPECT_EQ(view.edit.owner, &texte);

    RecordingEdit fresh;
    // Assigning over the member clears what the first opening recorded but keeps the address of
    // view.edit, which OpenInPlaceEdit returns.
    view.edit = fresh;
    // An empty initial string means that the stored text itself is edited, so the control shows
    // "old" with everything selected.
    EXPECT_NE(texte.StartInPlaceEdit(&font, &view, QString()), nullptr);
    EXPECT_EQ(view.edit.content, QStringLiteral("old"));
    EXPECT_EQ(view.edit.selEnd, -1);  // all selected
    // When the view gives no control, StartInPlaceEdit must pass the null on to its caller instead
    // of using it.
    view.refuse = true;
    EXPECT_EQ(texte.StartInPlaceEdit(&font, &view, QString()), nullptr);
}

class GfxBlockTextTest : public GfxBlockTest {};

TEST_F(GfxBlockTextTest, NumberLabelsFollowTheirBlock)
{
    // One pass of the test: whether the block has a token input, the number it is given and the
    // label expected from both.
    struct Case {
        bool tokenInput;
        std::uint16_t number;
        QString text;
    };
    // Without a token input, 5 is written with two digits as B05. With one, the number is split
    // into bytes: 0x0105 has 1 in the high byte for M01 and 5 in the low byte for B05.
    for (const Case& c : {Case{false, 5, QStringLiteral("B05")}, Case{true, 0x0105, QStringLiteral("M01B05")}}) {
        GfxSheet sheet;
        model = TestModel("BLK");
        model.Input("I1L_A", c.tokenInput ? kKindToken : kKindBit).Output("O1R_S");
        auto block = NewBlock();
        CGfxFonction* graphic = GraphicOf(*block);
        CBaseGestObjet labels;
        // The label is reached through the subscriptions of the graphic: one level deep, and only
        // subscribers of the number label kind are collected.
        CollectAbonnes(graphic, labels, 1, BaseKind::kGfxNumBlock);
        auto* label = dynamic_cast<CGfxNumBlock*>(*labels.Elements().begin());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetFollowedGraphic(), graphic);
        sheet.list.Add(label);
        sheet.list.Add(graphic);
        // Moving away from the origin first makes sure that the place checked below is computed
        // from the block's actual rectangle.
        graphic->MoveTo(BasePoint{200, 100});
        block->SetNumber(c.number);  // event 9
        EXPECT_EQ(label->GetNoteText(), c.text);
        const BaseRect& g = graphic->Rect();
        const BaseRect& l = label->Rect();
        // With a token input the label's bottom left corner is 11 to the right of the block and
        // level with its top. Otherwise its top left corner is 1 in from the block's left edge and
        // 1 under its bottom.
        if (c.tokenInput)
            EXPECT_EQ((BasePoint{l.left, l.bottom}), (BasePoint{g.right + 11, g.top}));
        else
            EXPECT_EQ((BasePoint{l.left, l.top}), (BasePoint{g.left + 1, g.bottom + 1}));
        sheet.view.kind = 0x10001000;
        // The test deletes the graphic itself while its block is still alive, after taking it off
        // the sheet's list.
        sheet.list.Remove(graphic);
        delete graphic;
    }
}

// A block made while the program hides its number: once numbers are shown,
// the label comes under its block and the comment under the label.
TEST_F(GfxBlockTextTest, ANumberShownLaterComesUnderItsBlock)
{
    // This setting is shared by the whole program, so the value found here is put back as soon as
    // the label has been updated.
    const bool before = GetShowBlockNumbers();
    // This has to come before NewBlock, since the case tested is a block whose label starts out
    // hidden.
    SetShowBlockNumbers(false);
    GfxSheet sheet;
    auto block = NewBlock();
    block->SetComment(QStringLiteral("Main pump"));
    block->SetShowComment(true);
    CGfxFonction* graphic = GraphicOf(*block);
    CBaseGestObjet labels;
    CollectAbonnes(graphic, labels, 1, BaseKind::kGfxNumBlock);
    auto* label = AsGfx(*labels.Elements().begin());
    CBaseGestObjet comments;
    CollectAbonnes(graphic, comments, 1, BaseKind::kGfxComment);
    auto* comment = AsGfx(*comments.Elements().begin());
    ASSERT_TRUE(label && comment);
    // Numbered before its graphics reach a view, as a dropped block is.
    block->SetNumber(3);
    sheet.list.Add(graphic);
    sheet.list.Add(label);
    sheet.list.Add(comment);
    graphic->MoveTo(BasePoint{200, 100});
    EXPECT_FALSE(label->IsVisible());

    SetShowBlockNumbers(true);
    block->SetShowBlockNumber(true);
    // Both the program's setting and the block's own flag are on by now, so the notification finds
    // their final values when it shows and places the label.
    block->NotifyGfxChanged();
    SetShowBlockNumbers(before);
    const BaseRect& g = graphic->Rect();
    EXPECT_TRUE(label->IsVisible());
    EXPECT_GT(label->Rect().right - label->Rect().left, 2) << "sized to its text";
    EXPECT_EQ((BasePoint{label->Rect().left, label->Rect().top}), (BasePoint{g.left + 1, g.bottom + 1}));
    EXPECT_EQ(comment->Rect().top, label->Rect().bottom + 2) << "the comment under the shown number";
}

TEST_F(GfxBlockTextTest, CommentsFoldIntoTheirIcon)
{
    // Each state gets an icon in a colour of its own, green for unfolded and purple for the rest,
    // so counting pixels of a colour tells which icon was drawn. An icon has 11 x 11 = 121 pixels,
    // well over the 50 asked for below.
    SetPictoResourceSource([](std::uint32_t number) {
        QImage icon(11, 11, QImage::Format_RGB32);
        icon.fill(number == CGfxComment::kIconUnfolded ? qRgb(0, 160, 0) : qRgb(160, 0, 160));
        return icon;
    });
    GfxSheet sheet;
    auto block = NewBlock();
    block->SetComment(QStringLiteral("Main pump"));
    CGfxFonction* graphic = GraphicOf(*block);
    CBaseGestObjet comments;
    CollectAbonnes(graphic, comments, 1, BaseKind::kGfxComment);
    auto* comment = dynamic_cast<CGfxComment*>(*comments.Elements().begin());
    ASSERT_NE(comment, nullptr);
    CBaseGestObjet labels;
    CollectAbonnes(graphic, labels, 1, BaseKind::kGfxNumBlock);
    auto* label = AsGfx(*labels.Elements().begin());
    sheet.list.Add(graphic);
    sheet.list.Add(label);
    sheet.list.Add(comment);
    graphic->MoveTo(BasePoint{20, 20});
    block->SetNumber(3);
    NotifyAbonnes(block.get(), gfx::kEventCommentChanged, nullptr, 0, 1, BaseKind::kGfxComment);
    EXPECT_EQ(comment->GetNoteText(), block->GetCommentText());
    EXPECT_EQ(comment->Rect().left, graphic->Rect().left);
    EXPECT_EQ(comment->Rect().top, label->Rect().bottom + 2);  // under the shown number

    // SetVisible writes the block's fold state and keeps the comment shown.
    comment->SetVisible(false);
    EXPECT_FALSE(block->GetShowComment());
    EXPECT_TRUE(comment->IsVisible());
    QImage folded;
    {
        GfxCanvas canvas(300, 200);
        comment->Draw(canvas.surface, &sheet.view);
        folded = canvas.Finish();
    }
    const QRect area(0, 0, 300, 200);
    EXPECT_GT(CountNear(folded, qRgb(160, 0, 160), area), 50);
    EXPECT_EQ(CountNear(folded, qRgb(0x2C, 0x2D, 0x2F), area), 0);
    // The purple icon itself counts as dark, so the area starts 14 to the right of the comment's
    // left edge, clear of the 11 pixels of the icon. Nothing dark beyond it means that no text was
    // drawn.
    EXPECT_EQ(CountDark(folded, QRect(comment->Rect().left + 14, 0, 200, 200)), 0);

    comment->SetVisible(true);
    EXPECT_TRUE(block->GetShowComment());
    GfxCanvas canvas(300, 200);
    comment->Draw(canvas.surface, &sheet.view);
    const QImage unfolded = canvas.Finish();
    EXPECT_GT(CountNear(unfolded, qRgb(0, 160, 0), area), 50);
    EXPECT_GT(CountNear(unfolded, qRgb(0x2C, 0x2D, 0x2F), area), 20);

    // A comment with an empty block comment adds nothing to a measure.
    BaseRect measured{};
    EXPECT_FALSE(comment->IsCommentEmpty());
    block->SetComment(QString());
    block->SetCaption(QString());
    // The first value is the address of the rectangle to extend, so measured must stay alive
    // during the call. The second is the drag record, here 0 for none.
    const BaseValuePairRecord record{reinterpret_cast<uintptr_t>(&measured), 0};
    NotifyAbonnes(graphic, gfx::kEventBoundingRect, &record, gfx::kPairSize, 1, BaseKind::kGfxComment);
    // The rectangle started out empty, so it stays empty only if the comment added nothing to it.
    EXPECT_EQ(measured, (BaseRect{}));
    sheet.view.kind = 0x10001000;
    sheet.list.Remove(graphic);
    delete graphic;
    // The icon source is set for the whole program, so it is emptied again before other tests
    // draw.
    SetPictoResourceSource({});
}
