// The shape view driven headless in a sub-window of the real main frame:
// the drawing tools and the shapes they make, the picture choice, styling
// the selection, resizing by the handles, the colour dialogs and the
// cursors.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QImage>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include "FlushedFrame.h"
#include "FrameTestSupport.h"
#include "app/ShellObjects.h"
#include "base/BaseBuffer.h"
#include "base/BaseUserInteraction.h"
#include "doc/IhmProjetDoc.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxBitmap.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxLien.h"
#include "controls/IhmCtrlColorEdit.h"
#include "gfx/GfxLoader.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxSelection.h"
#include "gfx/GfxShapes.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/ModalRun.h"
#include "toolbars/IhmBarDraw.h"
#include "controls/IhmK7Button.h"
#include "views/IhmFormeView.h"

namespace forme_view_test {

// Message texts are their numbers; the boxes shown are kept.
class ShapeTexts : public IBaseUserInteraction {
public:
    // The number comes back as decimal text, so MessageBoxText can turn it back into the number
    // with toUInt, and a test compares the boxes with the formetext constants. Text built around a
    // number shows it too, as in the filter name "36017 (*.bmp;*.jpg;*.gif)". A box whose text
    // holds more than the number would be kept as 0.
    QString LoadResString(uint32_t number) override { return QString::number(number); }
    int MessageBoxText(const QString& text, uint32_t) override
    {
        boxes.push_back(text.toUInt());
        return 1;
    }
    void ShowDeletedFunctions(const QStringList&, bool) override {}
    std::vector<std::uint32_t> boxes;
};

// Every step opened, by name, with how it was closed.
class StepLog : public IDocUndo {
public:
    // Clears the names but leaves the cancelled count, which runs over the whole test.
    void Reset() override { names.clear(); }
    // The handle given back is the count of names so far, so the first step gets 1. Tests that
    // clear names halfway make the handles start at 1 again, which does no harm because EndStep
    // does not look at them.
    int BeginStep(std::uint32_t name) override
    {
        names.push_back(name);
        return static_cast<int>(names.size());
    }
    // A cancelled step is counted but keeps its place in names, so a test that wants to know that
    // a step went through must look at both.
    bool EndStep(int, bool cancel) override
    {
        cancelled += cancel ? 1 : 0;
        return true;
    }
    // The log does not follow whether a step is still open, so the code under test is told that
    // none is, even between BeginStep and EndStep.
    bool IsStepOpen() const override { return false; }
    bool IsRestoring() const override { return false; }
    std::vector<std::uint32_t> names;
    int cancelled = 0;
};

class TestFormeView : public CIhmFormeView {
public:
    // The kind is set in the constructor, so it is already known when the fixture calls
    // OnInitialUpdate.
    TestFormeView() { SetKind(kViewEdit); }
    void OnInitialUpdate() override
    {
        // The base set-up runs first and drawing is enabled after it, so the base cannot undo the
        // setting.
        CIhmFormeView::OnInitialUpdate();
        SetDrawEnabled(true);
    }
};

// A sheet 1000 wide and 700 high (1121 - 121 and 722 - 22) whose origin is not at zero, so a
// mix-up between sheet and document coordinates would show in the expected rectangles.
constexpr BaseRect kFormeSheet{121, 22, 1121, 722};

// The shell of the program folder (its bar pictures); the cursors are set
// as start-up loads them, 907 told apart from the arrow.
ShellEnvironment TestShellEnvironment()
{
    ShellEnvironment env;
    env.programFolder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    // Each profile read answers with the default it was given, so settings stored on the machine
    // cannot change a result.
    env.profileReader = [](const QString&, const QString&, const QString&, const QString& def) { return def; };
    return env;
}

// Members are destroyed in reverse order of declaration, after the destructor's body has run. The
// shell and the texts are declared before the document and the frame and so outlive them. A new
// member that the frame or the document uses should also stand above them.
struct FormeFixture : FrameFixture {
    QTemporaryDir folder;
    CShellObjects shell{TestShellEnvironment()};
    ShapeTexts texts;
    // Borrowed: the log belongs to the document, so this pointer is good only until doc is reset.
    StepLog* steps = nullptr;
    std::unique_ptr<CIhmProjetDoc> doc;
    std::unique_ptr<CIhmMainFrame> frame;
    // Borrowed: the view is a plain new handed to the MDI sub-window, which takes ownership, so it
    // goes when the frame does.
    TestFormeView* view = nullptr;

    FormeFixture()
    {
        // The thirteen shapes are all different, so the shape that Cursor() reads back tells which
        // entry the view chose. The order is that of the entries in shell.cursors, so inserting
        // one in the middle would shift those after it.
        shell.cursors = {QCursor(Qt::PointingHandCursor), QCursor(Qt::CrossCursor),   QCursor(Qt::ForbiddenCursor),
                         QCursor(Qt::SizeHorCursor),      QCursor(Qt::SizeVerCursor), QCursor(Qt::SizeFDiagCursor),
                         QCursor(Qt::SizeBDiagCursor),    QCursor(Qt::SizeAllCursor), QCursor(Qt::ArrowCursor),
                         QCursor(Qt::OpenHandCursor),     QCursor(Qt::ClosedHandCursor), QCursor(Qt::WaitCursor),
                         QCursor(Qt::WhatsThisCursor)};
        // Installed before the document and the frame are built, so a text or box asked for while
        // they are made already comes here.
        SetBaseUserInteraction(&texts);
        RegisterGfxListCreators();
        RegisterGfxObjectCreators();
        // The raw pointer is taken before the move, since log is empty once the document owns it.
        auto log = std::make_unique<StepLog>();
        steps = log.get();
        doc = std::make_unique<CIhmProjetDoc>(nullptr, std::move(log));
        SetActiveProjetDoc(doc.get());
        frame = MakeFrame();
        frame->OnCreate();
        // An empty source: the frame has no active child to ask here. FormeFrameFixture puts a
        // real one in its place for the tests that go through the frame's commands.
        frame->SetActiveChildSource({});
        view = new TestFormeView;
        QMdiSubWindow* sub = frame->MdiArea()->addSubWindow(view);
        // Fixed sizes for the frame and the sub-window keep the client coordinates and the sheet
        // fitted to the window the same from run to run.
        frame->resize(900, 700);
        frame->show();
        sub->resize(640, 480);
        sub->show();
        frame->MdiArea()->setActiveSubWindow(sub);
        // Called by hand, since no framework does it here, and only once the window has its size
        // and is shown.
        view->OnInitialUpdate();
        // Set after the initial update, so that the tests start from this sheet whatever the
        // update chose.
        view->SetSheetRect(kFormeSheet, false);
    }
    ~FormeFixture() override
    {
        // The chooser installed by PictureChooser captures a local of the test body, which is gone
        // by now, so the hook is emptied before anything else is torn down.
        k52::ui::SetFileChooser(nullptr);
        // The frame goes first and takes the view with it while the document and its step log
        // still exist. Only then is the active document cleared and the document freed. The texts
        // stay installed to the end, so a message asked for during the teardown still finds them.
        frame.reset();
        SetActiveProjetDoc(nullptr);
        doc.reset();
        SetBaseUserInteraction(nullptr);
    }

    // Tests speak in document coordinates, and the mouse helpers convert here at the moment of
    // use, so they follow the view's current scroll and scale.
    QPoint Client(BasePoint point) const
    {
        const BasePoint c = view->DocToClientPoint(point, 1);
        return {c.x, c.y};
    }
    // Takes its point by value, because SnapPoint changes it in place. Expected values are worked
    // out with the view's own grid, so no test has the grid step written into it.
    BasePoint Snapped(BasePoint point) const
    {
        view->GetGrille()->SnapPoint(point);
        return point;
    }
    // Press and Release go as real Qt events to the viewport, whose conversion and dispatch are
    // thereby tested too. The point is not snapped here: that is left to the view, which skips it
    // when Alt is held.
    void Press(BasePoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mousePress(view->Viewport(), Qt::LeftButton, modifiers, Client(at));
    }
    void Move(BasePoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Handed straight to the view's handler and not sent as an event, so neither the real
        // pointer nor the event queue plays a part. The left button is reported as held even when
        // the move is a mere hover before a press, as in DragHandle.
        view->OnMouseMove(Qt::LeftButton, modifiers, Client(to));
    }
    void Release(BasePoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseRelease(view->Viewport(), Qt::LeftButton, modifiers, Client(at));
    }
    // Press, one move and release, as a user draws.
    void DrawWith(unsigned tool, BasePoint from, BasePoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Execute toggles, so the tool must not be armed already: a second command would disarm
        // it, and the press would then draw nothing.
        view->Execute(tool);
        Press(from, modifiers);
        Move(to, modifiers);
        Release(to, modifiers);
    }
    // Keeps the order of the view's elements, so back() is the shape added last and front() the
    // first. The pointers are borrowed from the view. The dynamic_cast also accepts classes
    // derived from Shape.
    template <typename Shape>
    std::vector<Shape*> ShapesOf()
    {
        std::vector<Shape*> found;
        for (CBaseObjet* element : view->Objects().Elements())
            if (auto* shape = dynamic_cast<Shape*>(element))
                found.push_back(shape);
        return found;
    }
    CGfxCarre* AddRectangle(BaseRect r)
    {
        // The creator wants a position and a size, so {300, 100, 340, 140} becomes a 40 by 40
        // shape at (300, 100).
        CGfxCarre* shape = CreateGfxCarre({r.left, r.top}, {r.right - r.left, r.bottom - r.top}, false, true, 1, 0,
                                          0xFFFFFF, 0);
        // Added directly, without a tool: no undo step is logged and the shape is not selected.
        // Tests select it with AddSelectionMark, and their expected step lists can start empty.
        view->Objects().Add(shape);
        return shape;
    }
    // Null when the shape is not selected, which is how the tests ask whether it is.
    CGfxSelection* FrameOf(CGfxObjet* shape) { return view->FindFrameOf(shape); }
    // The colour the view's window last flushed at a point of the document,
    // once the loop has painted the updates asked for.
    QColor ShownAt(BasePoint point)
    {
        QCoreApplication::processEvents();
        return FlushedFrame(*view->Viewport()).pixelColor(Client(point));
    }
    // A point of the frame's handle of that code.
    BasePoint HandlePoint(CGfxObjet* shape, int code)
    {
        // The shape must be selected: without a frame there are no handles, and the pointer is
        // used unchecked.
        CGfxSelection* selection = FrameOf(shape);
        const BaseRect& r = selection->Rect();
        // Scans row by row from the top left, so the first hit is the upper left corner of the
        // handle. The 2 added to both coordinates moves the point inside it, away from the border
        // where rounding to client pixels could miss.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (selection->HitTestHandle({x, y}) == code)
                    return {x + 2, y + 2};
        // ADD_FAILURE marks the test failed but goes on, so the caller still gets a point, (0, 0),
        // and may report more failures after this one.
        ADD_FAILURE() << "no handle " << code;
        return {};
    }
    // Takes the handle and drags it by the delta, unsnapped.
    void DragHandle(CGfxObjet* shape, int code, BasePoint delta)
    {
        const BasePoint at = HandlePoint(shape, code);
        // The handle is armed by hovering over it, and the press then takes what is armed. Without
        // this move the press would not start a resize.
        Move(at, Qt::AltModifier);
        // An ASSERT in a helper leaves the helper and not the test, so after a failure here the
        // test goes on with an undragged shape.
        ASSERT_EQ(*view->GetHandleArmed(), 1u);
        Press(at, Qt::AltModifier);
        ASSERT_EQ(view->GetEditState(), kEditResizingShapes);
        // A stop halfway, so the drag has more than one move and a delta added up from move to
        // move by mistake would show. The division drops the fraction: {22, -11} stops at {11,
        // -5}.
        Move({at.x + delta.x / 2, at.y + delta.y / 2}, Qt::AltModifier);
        Move({at.x + delta.x, at.y + delta.y}, Qt::AltModifier);
        Release({at.x + delta.x, at.y + delta.y}, Qt::AltModifier);
    }
    // Read from the view itself and not from its viewport, which is where the view sets it.
    Qt::CursorShape Cursor() const { return view->cursor().shape(); }
};

// A BMP file of the size, in the fixture's folder.
QString WritePicture(const QTemporaryDir& folder, const char* name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString path = folder.filePath(QString::fromLatin1(name));
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
    // format is named, so the content is BMP whatever the file is called.
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
}

// The chooser answers the path (cancels with an empty one) and keeps what
// it was asked.
struct PictureChooser {
    QString answer;
    k52::ui::FileChoice asked;
    int runs = 0;
    void Install()
    {
        // The hook holds this object's address, so the chooser must live as long as commands can
        // open it. In return a test can change answer between two commands without installing
        // again.
        k52::ui::SetFileChooser([this](k52::ui::FileChoice& choice) {
            ++runs;
            // Copied before fileName is overwritten, so asked.fileName is the file the view
            // proposed and not the one answered.
            asked = choice;
            if (answer.isEmpty())
                return false;
            choice.fileName = answer;
            return true;
        });
    }
};

}  // namespace forme_view_test
using namespace forme_view_test;

// --- tools and shapes ---------------------------------------------------------------

TEST_F(FormeFixture, ANewViewDrawsBlackOnWhiteAndAResetKeepsColoursAndPicture)
{
    EXPECT_EQ(*view->GetLineColor(), 0u);
    EXPECT_EQ(*view->GetFillColor(), 0xFFFFFFu);
    EXPECT_EQ(*view->GetLineWidth(), 1);
    EXPECT_EQ(*view->GetBorder(), 1u);
    *view->GetLineColor() = 0x123456;
    *view->GetFillColor() = 0x654321;
    *view->GetLineWidth() = 3;
    *view->GetBorder() = 0;
    *view->GetHandleCode() = kHandleRight;
    *view->GetHandleArmed() = 1;
    // The path and the two colours get values that differ from a new view's, so that keeping them
    // and resetting them cannot be confused in the checks below.
    view->SetImagePath(QStringLiteral("/pictures/a.bmp"));
    // Arms a tool, so the reset has an edit state and a drawing tool to clear.
    view->Execute(formecmd::kEllipse);
    view->ResetEditState();
    EXPECT_EQ(*view->GetLineWidth(), 1);
    EXPECT_EQ(*view->GetBorder(), 1u);
    EXPECT_EQ(*view->GetDrawingTool(), 0u);
    EXPECT_EQ(*view->GetHandleArmed(), 0u);
    EXPECT_EQ(*view->GetHandleCode(), 0u);
    EXPECT_EQ(view->GetEditState(), kEditIdle);
    EXPECT_EQ(*view->GetLineColor(), 0x123456u);
    EXPECT_EQ(*view->GetFillColor(), 0x654321u);
    EXPECT_EQ(view->GetImagePath(), QStringLiteral("/pictures/a.bmp"));
}

TEST_F(FormeFixture, OnlyProgramsOfTheOldestFamilyFitTheirSheetToTheWindowAfterLoading)
{
    CBaseBuffer stream(false, kBaseMediumFile);
    // Family 2 comes first because it must leave the fixture's sheet alone. Once family 1 has
    // fitted the sheet, there would be nothing left to compare with.
    stream.SetFamily(2);
    view->PostLoad(stream);
    EXPECT_EQ(view->GetGrille()->GetRect(), kFormeSheet);
    stream.SetFamily(1);
    view->PostLoad(stream);
    const BaseRect fitted = view->GetGrille()->GetRect();
    // The fit starts at the left margin, and in this small sub-window the height comes out at the
    // smallest one allowed.
    EXPECT_EQ(fitted.left, CIhmBaseView::kMarginLeft);
    EXPECT_EQ(fitted.bottom - fitted.top, CIhmBaseView::kMinHeight);
}

TEST_F(FormeFixture, ATrackedToolIsCheckedAndTheSameCommandTwiceDisarmsIt)
{
    // The picture tool is left out, since its command opens a file chooser first; it has its own
    // tests further down.
    for (unsigned tool : {formecmd::kLine, formecmd::kRectangle, formecmd::kEllipse, formecmd::kTextBox}) {
        SCOPED_TRACE(tool);
        view->Execute(tool);
        EXPECT_EQ(*view->GetDrawingTool(), tool);
        EXPECT_EQ(view->GetEditState(), kEditToolChosen);
        // An armed tool already counts as an interaction for the document, before the first press,
        // and disarming it ends that.
        EXPECT_TRUE(doc->IsInteractionInProgress());
        k52::ui::CommandState state;
        view->Update(tool, state);
        EXPECT_TRUE(state.checked);
        view->Execute(tool);
        EXPECT_EQ(*view->GetDrawingTool(), 0u);
        EXPECT_EQ(view->GetEditState(), kEditIdle);
        EXPECT_FALSE(doc->IsInteractionInProgress());
        // The same state object is passed again, still checked from before, so Update has to write
        // false and cannot just leave it alone.
        view->Update(tool, state);
        EXPECT_FALSE(state.checked);
    }
    // Another tool replaces the armed one.
    view->Execute(formecmd::kLine);
    // Not a toggle: a different tool takes over at once, and the state stays at tool chosen
    // without passing through a second command.
    view->Execute(formecmd::kRectangle);
    EXPECT_EQ(*view->GetDrawingTool(), formecmd::kRectangle);
    EXPECT_EQ(view->GetEditState(), kEditToolChosen);
}

TEST_F(FormeFixture, ALinesDiagonalFlagFollowsTheDirectionItWasDrawnIn)
{
    struct Case {
        BasePoint from, to;
        bool falling;
    };
    const Case cases[] = {
        {{308, 209}, {407, 308}, true},   // top-left to bottom-right
        {{407, 308}, {308, 209}, true},   // bottom-right to top-left
        {{308, 308}, {407, 209}, false},  // bottom-left to top-right
        {{407, 209}, {308, 308}, false},  // top-right to bottom-left
        {{308, 209}, {407, 209}, false},  // flat
    };
    // The flag is true when x and y change in the same sense. From (407, 308) to (308, 209) both
    // drop by 99, so the line falls; from (308, 308) to (407, 209) x grows while y drops, so it
    // rises. A flat line has no change in y and counts as not falling.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
        // Alt keeps the points as given, so the rectangle can be compared with them directly, once
        // its corners are put in order by min and max.
        DrawWith(formecmd::kLine, c.from, c.to, Qt::AltModifier);
        CGfxLigne* line = ShapesOf<CGfxLigne>().back();
        EXPECT_EQ(line->GetDirection(), c.falling);
        EXPECT_EQ(line->Rect(), (BaseRect{std::min(c.from.x, c.to.x), std::min(c.from.y, c.to.y),
                                          std::max(c.from.x, c.to.x), std::max(c.from.y, c.to.y)}));
        // One shape per arming, selected, on top of the others.
        EXPECT_EQ(*view->GetDrawingTool(), 0u);
        EXPECT_EQ(view->GetEditState(), kEditIdle);
        EXPECT_EQ(view->Objects().Elements().back(), line);
        EXPECT_NE(FrameOf(line), nullptr);
    }
    // Five cases, five steps: drawing and selecting a line together make one step.
    EXPECT_EQ(steps->names, std::vector<std::uint32_t>(5, formetext::kUndoDrawShape));
}

TEST_F(FormeFixture, APressAndReleaseInPlaceMakesAnEmptyLineAndEachToolItsShape)
{
    view->Execute(formecmd::kLine);
    Press({330, 220});
    Release({330, 220});
    ASSERT_EQ(ShapesOf<CGfxLigne>().size(), 1u);
    CGfxLigne* line = ShapesOf<CGfxLigne>().front();
    // Drawn without Alt, so the single point is the snapped one. Left equals right and top equals
    // bottom, and the line is still made, unlike a text box, which needs a drag.
    const BasePoint at = Snapped({330, 220});
    EXPECT_EQ(line->Rect(), (BaseRect{at.x, at.y, at.x, at.y}));
    EXPECT_FALSE(line->GetDirection());

    // The shapes take the current style; the line's pen is always drawn.
    *view->GetLineColor() = 0x0000FF;
    *view->GetFillColor() = 0x00FF00;
    // The width goes through its command, the other style values straight into the view's fields.
    // Both ways must reach the shapes drawn next.
    view->Execute(formecmd::kWidthTriple);
    *view->GetBorder() = 0;
    DrawWith(formecmd::kRectangle, {330, 330}, {440, 385});
    DrawWith(formecmd::kEllipse, {550, 330}, {660, 385});
    // The casts to the common base are needed because the elements of a braced list must share one
    // type.
    for (CGfxForme* shape : {static_cast<CGfxForme*>(ShapesOf<CGfxCarre>().front()),
                             static_cast<CGfxForme*>(ShapesOf<CGfxEllipse>().front())}) {
        EXPECT_EQ(shape->GetPenColour(), 0x0000FFu);
        EXPECT_EQ(shape->GetFillColour(), 0x00FF00u);
        EXPECT_EQ(shape->GetPenWidth(), 3);
        // The width of 3 is kept although the border is off: visibility is a separate flag and not
        // a width of zero.
        EXPECT_FALSE(shape->IsPenVisible());
        EXPECT_FALSE(shape->IsHollow());
    }
    EXPECT_EQ(ShapesOf<CGfxCarre>().front()->Rect(), (BaseRect{Snapped({330, 330}).x, Snapped({330, 330}).y,
                                                                Snapped({440, 385}).x, Snapped({440, 385}).y}));
    // Only the last shape is selected.
    ASSERT_EQ(view->Selection().GetCount(), 1);
    EXPECT_NE(FrameOf(ShapesOf<CGfxEllipse>().front()), nullptr);
}

TEST_F(FormeFixture, AltStopsTheSnappingOfThePressAndOfTheMoves)
{
    const BasePoint from{333, 227};
    const BasePoint to{446, 391};
    // Checks the choice of points: were they on the grid, the drawing with Alt and the one without
    // would give the same rectangle and prove nothing.
    ASSERT_NE(Snapped(from), from);
    ASSERT_NE(Snapped(to), to);
    DrawWith(formecmd::kRectangle, from, to, Qt::AltModifier);
    EXPECT_EQ(ShapesOf<CGfxCarre>().back()->Rect(), (BaseRect{from.x, from.y, to.x, to.y}));
    DrawWith(formecmd::kRectangle, from, to);
    EXPECT_EQ(ShapesOf<CGfxCarre>().back()->Rect(),
              (BaseRect{Snapped(from).x, Snapped(from).y, Snapped(to).x, Snapped(to).y}));

    // The rubber band follows the pointer while the shape is drawn.
    view->Execute(formecmd::kEllipse);
    Press(from, Qt::AltModifier);
    EXPECT_EQ(view->GetEditState(), kEditDrawingShape);
    EXPECT_EQ(Cursor(), Qt::CrossCursor);
    Move(to, Qt::AltModifier);
    // Entry 0 of the overlay holds the outline of the shape being drawn; the selection's rubber
    // band uses the same entry.
    ASSERT_NE(view->Overlay().Find(0), nullptr);
    EXPECT_EQ(view->Overlay().Find(0)->kind, k52::ui::FeedbackShape::kDottedEllipse);
    EXPECT_EQ(view->GetShapeTrackRect(), (BaseRect{from.x, from.y, to.x, to.y}));
    // Off the sheet the track stays and the pointer shows the refusal.
    Move({kFormeSheet.right + 40, to.y}, Qt::AltModifier);
    // The last position on the sheet is kept, and the release out there makes the ellipse from it.
    // The shape is thus neither lost nor stretched over the edge.
    EXPECT_EQ(view->GetShapeTrackRect(), (BaseRect{from.x, from.y, to.x, to.y}));
    EXPECT_EQ(Cursor(), Qt::ForbiddenCursor);
    Release({kFormeSheet.right + 40, to.y}, Qt::AltModifier);
    EXPECT_EQ(ShapesOf<CGfxEllipse>().back()->Rect(), (BaseRect{from.x, from.y, to.x, to.y}));
    EXPECT_EQ(view->Overlay().Find(0), nullptr);
    EXPECT_EQ(Cursor(), Qt::ArrowCursor);

    // A press off the sheet leaves the tool armed.
    view->Execute(formecmd::kLine);
    Press({kFormeSheet.left - 30, 300});
    // Such a press is ignored, so the user can try again without choosing the tool anew.
    EXPECT_EQ(*view->GetDrawingTool(), formecmd::kLine);
    Release({kFormeSheet.left - 30, 300});
}

TEST_F(FormeFixture, APictureThatDoesNotFitIsRefusedWith37211AndChoosingAgainDisarms)
{
    PictureChooser chooser;
    // The size matters below: with 200 by 150 both the refusal at the edge and the placing at
    // (400, 300) can be worked out by hand.
    chooser.answer = WritePicture(folder, "pump.bmp", {200, 150});
    chooser.Install();
    view->Execute(formecmd::kPicture);
    EXPECT_EQ(chooser.asked.defaultSuffix, QStringLiteral("bmp"));
    ASSERT_EQ(chooser.asked.filters.size(), 1);
    // The number is the text as ShapeTexts gives it, followed by the patterns the view adds.
    EXPECT_EQ(chooser.asked.filters[0].name, QStringLiteral("36017 (*.bmp;*.jpg;*.gif)"));
    EXPECT_EQ(view->GetImagePath(), chooser.answer);
    EXPECT_EQ(*view->GetDrawingTool(), formecmd::kPicture);

    // Near the right edge the picture sticks out.
    const BasePoint late{kFormeSheet.right - 100, 300};
    // The press is at x = 1021, so the right side would lie at 1221, past the sheet's 1121. The
    // track still shows the picture at its full size, and the refusal waits for the release.
    Press(late, Qt::AltModifier);
    EXPECT_EQ(Cursor(), Qt::ForbiddenCursor);
    EXPECT_EQ(view->GetShapeTrackRect(), (BaseRect{late.x, late.y, late.x + 200, late.y + 150}));
    Release(late, Qt::AltModifier);
    EXPECT_EQ(texts.boxes, std::vector<std::uint32_t>{formetext::kPictureOutside});
    EXPECT_TRUE(ShapesOf<CGfxBitmap>().empty());
    // The fit is tested before the step is opened, so a refusal leaves no empty step in the undo
    // list, yet the tool is disarmed.
    EXPECT_TRUE(steps->names.empty());
    EXPECT_EQ(*view->GetDrawingTool(), 0u);

    // Moved back onto the sheet it fits, at its own size.
    view->Execute(formecmd::kPicture);
    EXPECT_EQ(chooser.asked.fileName, chooser.answer) << "the last picture is offered again";
    Press(late, Qt::AltModifier);
    // The pointer carries the top left corner: released at (400, 300), the picture reaches to 600
    // and 450. That the press was outside no longer matters.
    Move({400, 300}, Qt::AltModifier);
    EXPECT_EQ(Cursor(), Qt::CrossCursor);
    Release({400, 300}, Qt::AltModifier);
    ASSERT_EQ(ShapesOf<CGfxBitmap>().size(), 1u);
    EXPECT_EQ(ShapesOf<CGfxBitmap>().front()->Rect(), (BaseRect{400, 300, 600, 450}));
    EXPECT_EQ(ShapesOf<CGfxBitmap>().front()->GetFileName(), chooser.answer);

    // Choosing while the picture tool is armed disarms it; cancel changes nothing.
    view->Execute(formecmd::kPicture);
    chooser.answer = WritePicture(folder, "valve.bmp", {40, 40});
    // The chooser runs before the toggle. The new path is therefore taken over although the tool
    // goes off, and the next use starts from valve.bmp.
    view->Execute(formecmd::kPicture);
    EXPECT_EQ(*view->GetDrawingTool(), 0u);
    EXPECT_EQ(view->GetEditState(), kEditIdle);
    EXPECT_EQ(view->GetImagePath(), chooser.answer);
    chooser.answer.clear();
    view->Execute(formecmd::kPicture);
    EXPECT_EQ(*view->GetDrawingTool(), 0u);
    // Compared by its ending, since answer was emptied to make the chooser cancel.
    EXPECT_TRUE(view->GetImagePath().endsWith(QStringLiteral("valve.bmp")));
}

// A file that holds no picture is refused when chosen, and a picture file
// damaged after it was chosen places nothing: either would have made an
// object of no size that no click reaches.
TEST_F(FormeFixture, AFileWithoutAPictureIsRefusedAndPlacesNothing)
{
    PictureChooser chooser;
    chooser.answer = WritePicture(folder, "pump.bmp", {40, 30});
    chooser.Install();
    // Run twice to leave pump.bmp as the remembered picture with the tool off. That gives the
    // refusal below a known path to fall back on.
    view->Execute(formecmd::kPicture);
    view->Execute(formecmd::kPicture);  // chosen again: disarmed
    ASSERT_EQ(*view->GetDrawingTool(), 0u);

    QFile junk(folder.filePath(QStringLiteral("junk.bmp")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // A run of one repeated byte has no picture header, so the content is refused although the
    // name ends in bmp.
    junk.write(QByteArray(300, '\x5a'));
    junk.close();
    chooser.answer = junk.fileName();
    view->Execute(formecmd::kPicture);
    EXPECT_EQ(texts.boxes, std::vector<std::uint32_t>{formetext::kFileAccess});
    EXPECT_EQ(*view->GetDrawingTool(), 0u) << "the tool was armed with no picture";
    EXPECT_TRUE(view->GetImagePath().endsWith(QStringLiteral("pump.bmp")));

    // Emptied so that the next comparison sees only the box of the second part.
    texts.boxes.clear();
    chooser.answer = view->GetImagePath();
    view->Execute(formecmd::kPicture);
    ASSERT_EQ(*view->GetDrawingTool(), formecmd::kPicture);
    // The file was good when the tool was armed, so the loss can only be noticed when the picture
    // is placed.
    ASSERT_TRUE(QFile::remove(chooser.answer));
    Press({400, 300}, Qt::AltModifier);
    Release({400, 300}, Qt::AltModifier);
    // One box for the press and the release together: the user is told once, no step is opened and
    // the tool is put away.
    EXPECT_EQ(texts.boxes, std::vector<std::uint32_t>{formetext::kFileAccess});
    EXPECT_TRUE(ShapesOf<CGfxBitmap>().empty());
    EXPECT_TRUE(steps->names.empty());
    EXPECT_EQ(*view->GetDrawingTool(), 0u);
}

TEST_F(FormeFixture, APictureTooLargeToDecodeCountsAsUnreadable)
{
    // A BMP header claiming 16000 x 16000 at 32 bits: 1 GB of pixels.
    QByteArray header(54, '\0');
    // Writes the value with its low byte first, as BMP fields are stored: 16000 is 0x3E80, so the
    // bytes are 80 3E 00 00.
    auto put32 = [&header](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    header[0] = 'B';
    header[1] = 'M';
    // The true length of the file, 54 bytes of header and 64 of data, so the size claimed for the
    // picture is what stands out and not the file length.
    put32(2, 54 + 64);
    put32(10, 54);
    put32(14, 40);
    put32(18, 16000);
    put32(22, 16000);
    // Two-byte fields: writing the low byte is enough because the header was filled with zeros.
    header[26] = 1;
    header[28] = 32;
    QFile file(folder.filePath(QStringLiteral("huge.bmp")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(header + QByteArray(64, '\x7f'));
    file.close();
    // A picture that cannot be read and a file that is not there give the same 0 by 0, so callers
    // have one value to test. The function is static and needs no view.
    EXPECT_EQ(CIhmFormeView::PictureFileSize(file.fileName()), QSize(0, 0));
    EXPECT_EQ(CIhmFormeView::PictureFileSize(folder.filePath(QStringLiteral("missing.bmp"))), QSize(0, 0));
    EXPECT_EQ(CIhmFormeView::PictureFileSize(WritePicture(folder, "small.bmp", {30, 20})), QSize(30, 20));
}

TEST_F(FormeFixture, ATextBoxOpensTheInPlaceEditorWithAnEmptyTextAndTheNextPressEndsIt)
{
    DrawWith(formecmd::kTextBox, {330, 330}, {440, 385});
    ASSERT_EQ(ShapesOf<CGfxTexte>().size(), 1u);
    CGfxTexte* box = ShapesOf<CGfxTexte>().front();
    ASSERT_TRUE(view->HasEditCtrl());
    // The editor is opened by the release that makes the box and belongs to that box, so the typed
    // text knows where to go.
    EXPECT_EQ(view->GetEditCtrl()->text(), QString());
    EXPECT_EQ(view->GetEditCtrl()->GetOwnerObject(), box);
    EXPECT_TRUE(box->IsPenVisible());
    // Opening the editor adds no step of its own; the text gets one when the editing ends.
    EXPECT_EQ(steps->names, std::vector<std::uint32_t>{formetext::kUndoDrawShape});

    // The text typed goes to the box when the next shape is started.
    QTest::keyClicks(view->GetEditCtrl(), QStringLiteral("Pompe"));
    DrawWith(formecmd::kRectangle, {550, 330}, {660, 385});
    EXPECT_FALSE(view->HasEditCtrl());
    EXPECT_EQ(*box->TextTarget(), QStringLiteral("Pompe"));
    // The order counts: the text step is finished before the new shape's step is opened, so undo
    // takes back the rectangle first and then the text, and the two do not nest.
    EXPECT_EQ(steps->names, (std::vector<std::uint32_t>{formetext::kUndoDrawShape, viewtext::kUndoText,
                                                         formetext::kUndoDrawShape}));
}

// A click with the text tool, without a drag, makes no box of no size whose
// editor would take the typed text out of sight: the tool stays chosen, and
// the drag that follows makes the box.
TEST_F(FormeFixture, AClickWithTheTextToolMakesNoBoxAndTheToolWaitsForADrag)
{
    view->Execute(formecmd::kTextBox);
    Press({330, 330});
    Release({330, 330});
    EXPECT_TRUE(ShapesOf<CGfxTexte>().empty());
    EXPECT_FALSE(view->HasEditCtrl());
    // The size is checked before a step is opened, just as a refused picture leaves none.
    EXPECT_TRUE(steps->names.empty()) << "no undo step for nothing made";
    EXPECT_EQ(view->GetEditState(), kEditToolChosen);
    EXPECT_EQ(*view->GetDrawingTool(), formecmd::kTextBox);

    // Pressed without running the command again, since that would disarm the tool which the click
    // left chosen.
    Press({330, 330});
    Move({440, 385});
    Release({440, 385});
    ASSERT_EQ(ShapesOf<CGfxTexte>().size(), 1u);
    EXPECT_TRUE(view->HasEditCtrl());
    EXPECT_EQ(*view->GetDrawingTool(), 0u);
}

// --- styling and resizing -------------------------------------------------------------

TEST_F(FormeFixture, BorderTogglesAgainstTheFirstSelectedShapeForTheWholeSelection)
{
    CGfxCarre* a = AddRectangle({300, 100, 340, 140});
    CGfxCarre* b = AddRectangle({400, 100, 440, 140});
    // The two shapes start out different, so the result shows which of them the toggle follows.
    b->SetPenVisible(false);
    // The order of marking decides: a is the first selected, so its visible border is what the
    // menu check shows and what the toggle turns round.
    view->AddSelectionMark(a);
    view->AddSelectionMark(b);
    k52::ui::CommandState state;
    view->Update(formecmd::kBorder, state);
    EXPECT_TRUE(state.checked);
    // With a visible, the new value is off for both, and b, which was off already, is not flipped
    // on. The second command finds a off and turns both on.
    view->Execute(formecmd::kBorder);
    EXPECT_EQ(*view->GetBorder(), 0u);
    EXPECT_FALSE(a->IsPenVisible());
    EXPECT_FALSE(b->IsPenVisible());
    view->Update(formecmd::kBorder, state);
    EXPECT_FALSE(state.checked);
    view->Execute(formecmd::kBorder);
    EXPECT_EQ(*view->GetBorder(), 1u);
    EXPECT_TRUE(a->IsPenVisible());
    EXPECT_TRUE(b->IsPenVisible());

    // Without a selection the flag goes off and the step changes nothing.
    view->ClearSelection(true, nullptr);
    view->Execute(formecmd::kBorder);
    EXPECT_EQ(*view->GetBorder(), 0u);
    EXPECT_TRUE(a->IsPenVisible());
    view->Update(formecmd::kBorder, state);
    EXPECT_FALSE(state.checked);
    // Three commands, three steps: the one run with nothing selected is logged as well.
    EXPECT_EQ(steps->names, std::vector<std::uint32_t>(3, formetext::kUndoBorder));
}

TEST_F(FormeFixture, AWidthCommandChecksOnlyItsItemAndEachStyleCommandIsOneNamedStep)
{
    CGfxCarre* a = AddRectangle({300, 100, 340, 140});
    CGfxCarre* b = AddRectangle({400, 100, 440, 140});
    view->AddSelectionMark(a);
    view->AddSelectionMark(b);
    view->Execute(formecmd::kWidthDouble);
    EXPECT_EQ(*view->GetLineWidth(), 2);
    for (unsigned item : {formecmd::kWidthSingle, formecmd::kWidthDouble, formecmd::kWidthTriple}) {
        // A fresh state for each item, so a check left over from the one before cannot be mistaken
        // for its own.
        k52::ui::CommandState state;
        view->Update(item, state);
        EXPECT_EQ(state.checked, item == formecmd::kWidthDouble) << item;
    }
    EXPECT_EQ(a->GetPenWidth(), 2);
    EXPECT_EQ(b->GetPenWidth(), 2);

    // Each command sends only its field: the others keep theirs.
    struct Case {
        unsigned command;
        std::uint32_t step;
    };
    const Case cases[] = {{formecmd::kApplyLineColour, formetext::kUndoLineColour},
                          {formecmd::kApplyFillColour, formetext::kUndoFillColour},
                          {formecmd::kApplyWidth, formetext::kUndoLineWidth},
                          {formecmd::kWidthTriple, formetext::kUndoLineWidth},
                          {formecmd::kBorder, formetext::kUndoBorder}};
    *view->GetLineColor() = 0x0000FF;
    *view->GetFillColor() = 0x00FF00;
    *view->GetLineWidth() = 1;
    // Starts with the step of the double width above, because the log was not cleared.
    std::vector<std::uint32_t> expected{formetext::kUndoLineWidth};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Read from a and compared with b, which works because both began alike and take the
        // commands together. In the first round b must keep width 2 and its white fill although
        // the view's own fields already hold 1 and green; sending the whole style would fail here.
        const std::uint8_t widthBefore = a->GetPenWidth();
        const std::uint32_t fillBefore = a->GetFillColour();
        view->Execute(c.command);
        expected.push_back(c.step);
        EXPECT_EQ(steps->names, expected);
        if (c.command == formecmd::kApplyLineColour) {
            EXPECT_EQ(b->GetPenColour(), 0x0000FFu);
            EXPECT_EQ(b->GetFillColour(), fillBefore);
            EXPECT_EQ(b->GetPenWidth(), widthBefore);
        }
        if (c.command == formecmd::kApplyFillColour) {
            EXPECT_EQ(b->GetFillColour(), 0x00FF00u);
        }
        if (c.command == formecmd::kApplyWidth) {
            EXPECT_EQ(b->GetPenWidth(), 1);
        }
        if (c.command == formecmd::kWidthTriple) {
            EXPECT_EQ(b->GetPenWidth(), 3);
        }
        // Both borders were visible until now, so the toggle turns them off.
        if (c.command == formecmd::kBorder) {
            EXPECT_FALSE(b->IsPenVisible());
        }
    }
    EXPECT_EQ(steps->cancelled, 0);
}

TEST_F(FormeFixture, TheColourDialogsRunThroughTheModalHookAndRestyleTheSelection)
{
    CGfxCarre* a = AddRectangle({300, 100, 340, 140});
    view->AddSelectionMark(a);
    // Taken before the change, so the later check of the same point proves that the window was
    // repainted and not just that the object was changed.
    ASSERT_EQ(ShownAt({320, 120}), QColor(Qt::white));
    QColor offered;
    int answer = QDialog::Accepted;
    // The hook stands in for running the dialog, so nothing waits for a user. It captures by
    // reference, which lets the test change answer later and read offered after each command. A
    // dialog of another class would make the cast throw.
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto& colours = dynamic_cast<QColorDialog&>(dialog);
        offered = colours.currentColor();
        colours.setCurrentColor(QColor(0x11, 0x22, 0x33));
        return answer;
    });
    view->Execute(formecmd::kChooseLineColour);
    // The dialog opens on the view's current colour and not on a fixed one.
    EXPECT_EQ(offered, QColor(Qt::black));
    EXPECT_EQ(*view->GetLineColor(), 0x332211u);  // the platform's order: red in the low byte
    // The accepted colour goes to the view's field and to the selected shape in one command.
    EXPECT_EQ(a->GetPenColour(), 0x332211u);
    // The command of the bar's button, while the rejected run below uses the menu's; both are
    // expected to lead to the same dialog and the same field.
    view->Execute(formecmd::kBarFillColour);
    EXPECT_EQ(offered, QColor(Qt::white));
    EXPECT_EQ(*view->GetFillColor(), 0x332211u);
    EXPECT_EQ(a->GetFillColour(), 0x332211u);
    EXPECT_EQ(steps->names, (std::vector<std::uint32_t>{formetext::kUndoLineColour, formetext::kUndoFillColour}));
    EXPECT_EQ(ShownAt({320, 120}), QColor(0x11, 0x22, 0x33)) << "the new fill is shown";

    answer = QDialog::Rejected;
    // The hook still sets a colour in the dialog before it is rejected, so the view has to go by
    // the result and not by the dialog's colour. No step is opened for a cancelled choice.
    view->Execute(formecmd::kChooseFillColour);
    EXPECT_EQ(*view->GetFillColor(), 0x332211u);
    EXPECT_EQ(steps->names.size(), 2u);
}

TEST_F(FormeFixture, TwoRectanglesResizedByTheBottomRightHandleMoveByOneDelta)
{
    CGfxCarre* a = AddRectangle({300, 100, 340, 140});
    CGfxCarre* b = AddRectangle({400, 200, 480, 260});
    view->AddSelectionMark(a);
    view->AddSelectionMark(b);
    const BasePoint at = HandlePoint(b, kHandleBottomRight);
    Move(at, Qt::AltModifier);
    EXPECT_EQ(*view->GetHandleCode(), static_cast<std::uint32_t>(kHandleBottomRight));
    EXPECT_EQ(Cursor(), Qt::SizeFDiagCursor);
    Press(at, Qt::AltModifier);
    // The press records both selected shapes, though the handle belongs to b alone; the release
    // works through these records and then empties them.
    EXPECT_EQ(view->GetResizeRecords().size(), 2u);
    EXPECT_TRUE(view->Overlay().IsEmpty()) << "no outline before the pointer moves";
    Move({at.x + 10, at.y + 5}, Qt::AltModifier);
    // The delta is counted from the press and not from the last move: the end is 23 and 17 away,
    // whatever the stop at 10 and 5 did.
    Move({at.x + 23, at.y + 17}, Qt::AltModifier);
    ASSERT_NE(view->Overlay().Find(2), nullptr);
    // The outline shows the size to come: 480 + 23 = 503 and 260 + 17 = 277, with the top left
    // corner fixed. It is converted because the overlay is kept in client coordinates.
    const BaseRect outline = view->DocToClientRect({400, 200, 503, 277}, 1);
    EXPECT_EQ(view->Overlay().Find(2)->rect, QRect(QPoint(outline.left, outline.top), QPoint(outline.right, outline.bottom)));
    EXPECT_EQ(a->Rect(), (BaseRect{300, 100, 340, 140})) << "nothing moves before the release";
    Release({at.x + 23, at.y + 17}, Qt::AltModifier);
    EXPECT_EQ(a->Rect(), (BaseRect{300, 100, 363, 157}));
    EXPECT_EQ(b->Rect(), (BaseRect{400, 200, 503, 277}));
    // The frame stands 6 outside the shape on all four sides: 400 - 6 = 394 and 503 + 6 = 509.
    EXPECT_EQ(FrameOf(b)->Rect(), (BaseRect{394, 194, 509, 283})) << "the frame fits the new size";
    // One step for each shape that was resized, and not one for the whole drag.
    EXPECT_EQ(steps->names, std::vector<std::uint32_t>(2, formetext::kUndoResize));
    EXPECT_EQ(view->GetEditState(), kEditIdle);
    EXPECT_TRUE(view->GetResizeRecords().empty());
    EXPECT_TRUE(view->Overlay().IsEmpty());

    // A left handle moves only the left edge, to a snapped point without Alt.
    const BasePoint left = HandlePoint(a, kHandleLeft);
    Move(left);
    EXPECT_EQ(Cursor(), Qt::SizeHorCursor);
    Press(left);
    Move({left.x - 30, left.y + 40});
    Release({left.x - 30, left.y + 40});
    // The edge moves by the snapped pointer less the point of the press as it was, unsnapped. The
    // result is therefore not itself bound to lie on the grid.
    EXPECT_EQ(a->Rect().left, 300 + Snapped({left.x - 30, left.y + 40}).x - left.x);
    // The pointer also went down by 40, which a side handle must ignore.
    EXPECT_EQ(a->Rect().top, 100);
    EXPECT_EQ(a->Rect().right, 363);
}

TEST_F(FormeFixture, TheTopRightHandleOfARisingLineMovesItsUpperEnd)
{
    // Drawn from bottom-left (200, 300) to top-right (300, 200).
    DrawWith(formecmd::kLine, {200, 300}, {300, 200}, Qt::AltModifier);
    CGfxLigne* line = ShapesOf<CGfxLigne>().front();
    ASSERT_FALSE(line->GetDirection());
    // Forgets the step of the drawing, so the last check counts the two resizes.
    steps->names.clear();
    DragHandle(line, kHandleTopRight, {22, -11});
    // The right side goes from 300 to 322 and the top from 200 to 189, while the left and bottom,
    // the line's other end, stay.
    EXPECT_EQ(line->Rect(), (BaseRect{200, 189, 322, 300}));
    EXPECT_FALSE(line->GetDirection()) << "still rising: the lower end stays at (200, 300)";
    // Dragged across the other end, the line turns falling.
    DragHandle(line, kHandleTopRight, {150 - 322, 250 - 189});
    // The dragged end is now at (150, 250), left of and above the fixed end at (200, 300). The
    // rectangle is put back in order, and going from one end to the other x and y both grow, which
    // makes the line a falling one.
    EXPECT_EQ(line->Rect(), (BaseRect{150, 250, 200, 300}));
    EXPECT_TRUE(line->GetDirection());
    GfxDrawAttributes attributes;
    // The selection frame draws the line's diagonal as well, so its attribute has to turn with the
    // shape's flag.
    FrameOf(line)->GetDrawAttributes(attributes);
    EXPECT_EQ(attributes.diagonal, 1u);
    EXPECT_EQ(steps->names, std::vector<std::uint32_t>(2, formetext::kUndoResize));
}

TEST_F(FormeFixture, AResizePastTheSheetEdgeLeavesThatShapeWithoutAStep)
{
    CGfxCarre* inside = AddRectangle({300, 100, 340, 140});
    // Its right side is at 1101, so the 30 of the drag would bring it to 1131, past the edge at
    // 1121. The refusal is per shape: the one inside is still resized.
    CGfxCarre* nearEdge = AddRectangle({kFormeSheet.right - 60, 200, kFormeSheet.right - 20, 240});
    view->AddSelectionMark(inside);
    view->AddSelectionMark(nearEdge);
    DragHandle(inside, kHandleBottomRight, {30, 10});
    EXPECT_EQ(inside->Rect(), (BaseRect{300, 100, 370, 150}));
    EXPECT_EQ(nearEdge->Rect(), (BaseRect{kFormeSheet.right - 60, 200, kFormeSheet.right - 20, 240}));
    // One step and not two: the shape that would leave the sheet is passed over before a step is
    // opened for it.
    EXPECT_EQ(steps->names, std::vector<std::uint32_t>{formetext::kUndoResize});
}

// A handle pressed and released where it was taken, or dragged off and
// back there, resizes nothing and opens no step: the shape, its frame and a
// line's direction stay as they were.
TEST_F(FormeFixture, AHandleLetGoWhereItWasTakenResizesNothingAndOpensNoStep)
{
    struct Case {
        const char* what;
        unsigned tool;
        BasePoint from, to;
        int handle;
        BasePoint away;  // {0, 0}: released without a move
    };
    const Case cases[] = {
        {"a rectangle's corner, clicked", formecmd::kRectangle, {300, 100}, {380, 160}, kHandleBottomRight, {}},
        {"a rectangle's side, clicked", formecmd::kRectangle, {300, 100}, {380, 160}, kHandleTop, {}},
        {"an ellipse's corner, dragged off and back", formecmd::kEllipse, {300, 100}, {380, 160}, kHandleTopLeft,
         {33, 22}},
        {"a falling line's end, clicked", formecmd::kLine, {300, 100}, {380, 160}, kHandleBottomRight, {}},
        {"a rising line's end, clicked", formecmd::kLine, {300, 160}, {380, 100}, kHandleTopRight, {}},
        {"a rising line's end, dragged off and back", formecmd::kLine, {300, 160}, {380, 100}, kHandleTopRight,
         {-44, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawWith(c.tool, c.from, c.to, Qt::AltModifier);
        // The shape just drawn is the last element, whatever its class, which lets one loop serve
        // the rectangles, the ellipse and the lines.
        CGfxObjet* shape = AsGfx(view->Objects().Elements().back());
        ASSERT_NE(FrameOf(shape), nullptr);
        const BaseRect shapeBefore = shape->Rect();
        const BaseRect frameBefore = FrameOf(shape)->Rect();
        GfxDrawAttributes before;
        // The diagonal is read through the draw attributes, which the base class offers, so the
        // check also runs for shapes that are not lines.
        shape->GetDrawAttributes(before);
        // Drops the step of the drawing, so that an empty list at the end means the handle opened
        // none.
        steps->names.clear();
        const BasePoint at = HandlePoint(shape, c.handle);
        Move(at, Qt::AltModifier);
        Press(at, Qt::AltModifier);
        ASSERT_EQ(view->GetEditState(), kEditResizingShapes);
        if (c.away.x != 0 || c.away.y != 0) {
            Move({at.x + c.away.x, at.y + c.away.y}, Qt::AltModifier);
            // Back to exactly the point of the press, so the total delta is zero although the
            // pointer moved. A test for having moved at all would not be enough.
            Move(at, Qt::AltModifier);
        }
        Release(at, Qt::AltModifier);
        EXPECT_EQ(view->GetEditState(), kEditIdle);
        EXPECT_EQ(shape->Rect(), shapeBefore);
        EXPECT_EQ(FrameOf(shape)->Rect(), frameBefore);
        GfxDrawAttributes after;
        shape->GetDrawAttributes(after);
        EXPECT_EQ(after.diagonal, before.diagonal);
        EXPECT_TRUE(steps->names.empty()) << steps->names.size() << " steps";
        // Lets the next case start with nothing selected. The shapes drawn so far stay on the
        // sheet.
        view->ClearSelection(true, nullptr);
    }
}

TEST_F(FormeFixture, ARubberBandWithShiftAddsToTheSelectionAndKeepsTheChosenStyle)
{
    CGfxCarre* a = AddRectangle({300, 100, 340, 140});
    CGfxCarre* b = AddRectangle({400, 100, 440, 140});
    view->AddSelectionMark(a);
    *view->GetLineWidth() = 3;
    *view->GetBorder() = 0;
    // The press is on the empty sheet, beside both shapes, which is what starts a band and not a
    // move. The band from (380, 90) to (460, 160) encloses b and leaves a out.
    Press({380, 90}, Qt::ShiftModifier);
    EXPECT_EQ(view->GetEditState(), kEditRubberBand);
    Move({460, 160}, Qt::ShiftModifier);
    EXPECT_NE(view->Overlay().Find(0), nullptr);
    Release({460, 160}, Qt::ShiftModifier);
    EXPECT_NE(FrameOf(a), nullptr);
    EXPECT_NE(FrameOf(b), nullptr);
    EXPECT_EQ(view->GetEditState(), kEditIdle);
    EXPECT_TRUE(view->Overlay().IsEmpty());
    // The selected shapes have a width of 1, so a 3 here shows that selecting does not load their
    // style into the view.
    EXPECT_EQ(*view->GetLineWidth(), 3);
    EXPECT_EQ(*view->GetBorder(), 0u);
    // Without Shift the band replaces the selection.
    Press({280, 90});
    // This band encloses a alone, so b, selected until now, must drop out.
    Move({360, 160});
    Release({360, 160});
    EXPECT_NE(FrameOf(a), nullptr);
    EXPECT_EQ(FrameOf(b), nullptr);
}

TEST_F(FormeFixture, WhileMonitoringTheCursorMarksThePinsAClickActsOn)
{
    // The first argument sets the pins apart: 0 makes the output, 1 the inputs and 2 the parameter
    // output. They are 6 by 6, so 3 added to the position gives the middle of a pin, where the
    // cases below point.
    CGfxConnexion* output = CreateGfxConnexion(0, 0, 0, {6, 6}, {300, 200});
    CGfxConnexion* linkedInput = CreateGfxConnexion(1, 0, 0, {6, 6}, {500, 200});
    CGfxConnexion* freeInput = CreateGfxConnexion(1, 1, 0, {6, 6}, {500, 300});
    CGfxConnexion* parameterOutput = CreateGfxConnexion(2, 0, 0, {6, 6}, {300, 300});
    for (CGfxObjet* pin : {static_cast<CGfxObjet*>(output), static_cast<CGfxObjet*>(linkedInput),
                           static_cast<CGfxObjet*>(freeInput), static_cast<CGfxObjet*>(parameterOutput)})
        view->Objects().Add(pin);
    // Made after its pins, since it is given both ends. This link is what sets the fed input apart
    // from the free one.
    view->Objects().Add(CreateGfxLien(output, linkedInput, false));
    AddRectangle({600, 400, 640, 440});
    struct Case {
        BasePoint at;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {{303, 203}, Qt::WhatsThisCursor},  // an output: 907
        {{503, 203}, Qt::ArrowCursor},      // an input fed by a link
        {{503, 303}, Qt::WhatsThisCursor},  // a free input: 907
        {{303, 303}, Qt::ArrowCursor},      // a parameter output
        {{620, 420}, Qt::ArrowCursor},      // a shape
        {{800, 600}, Qt::ArrowCursor},      // the empty sheet
    };
    for (const Case& c : cases) {
        // Called directly with a document point, so the choice of cursor is tested without a
        // program being monitored.
        view->SetMonitorCursor(c.at);
        EXPECT_EQ(Cursor(), c.cursor) << c.at.x << "," << c.at.y;
    }
}

// --- the drawing bar, the line-width menu and the enabling -----------------------------

struct FormeFrameFixture : FormeFixture {
    // The document the frame is told about, separate from doc, which the view works on.
    FakeDocument frameDocument;
    FormeFrameFixture()
    {
        // Takes the place of the empty source set by the base fixture. With the view as the target
        // of the commands, the frame can ask it for their state and send it the choices made in a
        // menu.
        frame->SetActiveChildSource([this] {
            ActiveChild child;
            child.document = &frameDocument;
            child.viewKind = kViewEdit;
            child.viewCommands = view;
            return child;
        });
    }
};

TEST_F(FormeFrameFixture, TheDrawingCommandsFollowTheDrawingMenuOfTheMainWindow)
{
    const unsigned commands[] = {formecmd::kLine,        formecmd::kPicture,         formecmd::kWidthDouble,
                                 formecmd::kBorder,      formecmd::kApplyLineColour, formecmd::kApplyFillColour,
                                 formecmd::kApplyWidth,  formecmd::kBarWidthMenu,    formecmd::kBarLineColour,
                                 formecmd::kBarFillColour};
    frame->BuildMenus(kDocModeEdition, kViewEdit);
    // Asserted before the loop, since the state of the commands depends on this flag and would
    // mean nothing if the menu had not been built as expected.
    ASSERT_TRUE(frame->GetMenuPresence().drawing);
    for (unsigned command : commands)
        EXPECT_TRUE(frame->Commands().State(command).enabled) << command;
    frame->BuildMenus(1, kViewEdit);  // the drawing menu is an edition menu
    ASSERT_FALSE(frame->GetMenuPresence().drawing);
    for (unsigned command : commands)
        EXPECT_FALSE(frame->Commands().State(command).enabled) << command;
}

TEST_F(FormeFrameFixture, TheWidthButtonShowsTheWidthMenuWithTheCurrentWidthChecked)
{
    frame->BuildMenus(kDocModeEdition, kViewEdit);
    view->Execute(formecmd::kWidthDouble);
    // Text and check are copied out while the menu is open, because its actions need not outlive
    // the runner.
    std::vector<std::pair<QString, bool>> items;
    // Stands in for showing the menu and waiting for a click. It returns the third item as the one
    // chosen; value(2) gives null, which means no choice, if there are fewer.
    frame->SetPopupRunner([&](QMenu& menu, const QPoint&) -> QAction* {
        for (QAction* action : menu.actions())
            items.emplace_back(action->text(), action->isChecked());
        return menu.actions().value(2);
    });
    view->Execute(formecmd::kBarWidthMenu);
    // ASSERT, because the lines below index the items without a check.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], std::make_pair(QStringLiteral("Trait &simple"), false));
    EXPECT_EQ(items[1], std::make_pair(QStringLiteral("Trait &double"), true));
    EXPECT_EQ(items[2], std::make_pair(QStringLiteral("Trait &triple"), false));
    // The item chosen runs through the view.
    EXPECT_EQ(*view->GetLineWidth(), 3);
}

TEST_F(FormeFrameFixture, TheColourButtonsOfTheDrawingBarShowTheCurrentColours)
{
    k52::ui::ControlBar* bar = frame->Bar(BarKind::Draw);
    ASSERT_NE(bar, nullptr);
    auto* drawing = new CIhmBarDraw;
    ASSERT_TRUE(drawing->Create(bar, bar->BarId(), bar->Style()));
    // Null if the button is missing or of another class; both are asserted before use.
    auto* lineButton = dynamic_cast<CIhmK7ColorButton*>(drawing->FindButtonByCommand(formecmd::kBarLineColour));
    auto* fillButton = dynamic_cast<CIhmK7ColorButton*>(drawing->FindButtonByCommand(formecmd::kBarFillColour));
    ASSERT_TRUE(lineButton && fillButton);
    k52::ui::ModalHookScope hook([](QDialog& dialog) {
        dynamic_cast<QColorDialog&>(dialog).setCurrentColor(QColor(0x10, 0x20, 0x30));
        return static_cast<int>(QDialog::Accepted);
    });
    view->Execute(formecmd::kBarLineColour);
    // Red 0x10 lies in the low byte, so the colour reads 0x302010. The command refreshes the bar
    // by itself, and the fill button keeps its white.
    EXPECT_EQ(lineButton->GetColor(), 0x302010u);
    EXPECT_EQ(fillButton->GetColor(), 0xFFFFFFu);
    *view->GetFillColor() = 0x0000FF;
    // A colour written straight into the field tells nobody, so the button is brought up to date
    // by this call.
    view->UpdateColorButtons();
    EXPECT_EQ(fillButton->GetColor(), 0x0000FFu);
}
