// The clone pane of a split edit frame, hosted with its master in a test
// frame that exposes both panes: what the panes share and what each keeps,
// the drag source while the clone lives and after, and drops into the clone.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSplitter>
#include <QTest>
#include <QtEndian>

#include "FlushedFrame.h"
#include "FrameTestSupport.h"
#include "doc/IhmProjetDoc.h"
#include "dnd/IhmTransfer.h"
#include "fct/FctServices.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxLoader.h"
#include "gfx/GfxSelection.h"
#include "gfx/GfxShapes.h"
#include "gfx/IhmGrille.h"
#include "views/IhmCloneView.h"
#include "views/IhmEditPanes.h"

namespace {

constexpr BaseRect kCloneSheet{121, 22, 1121, 722};
constexpr unsigned kRectangleTool = 32794;
// Where the source view kind sits in a transfer record: size, instance,
// main window, the 7 header bytes, source window.
constexpr int kSourceKindOffset = 4 + 4 + 4 + 7 + 4;

// The frame of a split program editor as the views see it: the edit view
// above, the clone below once split.
class SplitFrame : public QMdiSubWindow, public IIhmEditPanes {
public:
    SplitFrame() : m_splitter(new QSplitter(Qt::Vertical)) { setWidget(m_splitter); }
    void SetFirst(CIhmEditView* view)
    {
        m_first = view;
        m_splitter->insertWidget(0, view);
    }
    void Split(CIhmCloneView* clone)
    {
        m_second = clone;
        m_splitter->addWidget(clone);
    }
    void Unsplit()
    {
        delete m_second;
        m_second = nullptr;
    }
    bool IsSplit() const override { return m_second != nullptr; }
    CIhmBaseView* GetFirstPane() const override { return m_first; }
    CIhmBaseView* GetSecondPane() const override { return m_second; }
    CIhmBaseView* GetActivePane() const override { return m_first; }
    CIhmBlocBarreFonct* GetFunctionBar() const override { return nullptr; }

private:
    QSplitter* m_splitter;
    CIhmEditView* m_first = nullptr;
    CIhmCloneView* m_second = nullptr;
};

// Keeps the record of a drag instead of running the platform's loop.
struct RecordingRunner : IIhmDragRunner {
    QByteArray record;
    std::unique_ptr<QMimeData> data;
    void Run(QWidget*, std::unique_ptr<QMimeData> mime) override
    {
        record = TransferRecordOf(mime.get()).value_or(QByteArray());
        data = std::move(mime);
    }
    std::uint32_t SourceKind() const
    {
        return record.size() < kSourceKindOffset + 4
                   ? 0
                   : qFromLittleEndian<std::uint32_t>(record.constData() + kSourceKindOffset);
    }
};

struct CloneFixture : FrameFixture {
    CIhmProjetDoc doc;
    std::unique_ptr<CIhmMainFrame> frame;
    SplitFrame* split = nullptr;
    CIhmEditView* master = nullptr;
    CIhmCloneView* clone = nullptr;
    RecordingRunner runner;

    CloneFixture()
    {
        RegisterGfxListCreators();
        RegisterGfxObjectCreators();
        SetActiveProjetDoc(&doc);
        SetDragRunner(&runner);
        frame = MakeFrame();
        frame->OnCreate();
        frame->SetActiveChildSource({});
        split = new SplitFrame;
        master = new CIhmEditView;
        split->SetFirst(master);
        frame->MdiArea()->addSubWindow(split);
        frame->resize(900, 800);
        frame->show();
        split->resize(700, 700);
        split->show();
        frame->MdiArea()->setActiveSubWindow(split);
        master->OnInitialUpdate();
        master->SetSheetRect(kCloneSheet, false);
        clone = new CIhmCloneView(master);
        split->Split(clone);
        clone->OnInitialUpdate();
    }
    ~CloneFixture() override
    {
        frame.reset();
        SetDragRunner(nullptr);
        SetActiveProjetDoc(nullptr);
    }

    CGfxCarre* AddShape(BaseRect r)
    {
        CGfxCarre* shape = CreateGfxCarre({r.left, r.top}, {r.right - r.left, r.bottom - r.top}, false, true, 1,
                                          0x000000, 0x0000FF, 0);
        master->Objects().Add(shape);
        return shape;
    }
    static QPoint Client(CIhmBaseView& view, BasePoint doc)
    {
        const BasePoint c = view.DocToClientPoint(doc, 1);
        return {c.x, c.y};
    }
    // The pane as its window last flushed it, once the loop has painted the
    // updates asked for.
    static QImage Shown(CIhmBaseView& pane)
    {
        QCoreApplication::processEvents();
        return FlushedFrame(*pane.Viewport());
    }
    // Starts a drag of the selection from the pane, as a mouse drag does.
    void DragFrom(CIhmBaseView& pane)
    {
        pane.GetDragSource()->StartDrag(pane.Selection(), &pane, pane.GetWindowHandle(), kDragDepthView);
    }
};

}  // namespace

// Every accessor of diagram state answers the master's; the kind, the
// window, the fonts and the picture path are the pane's own.
TEST_F(CloneFixture, ThePanesShareTheDiagramStateAndKeepTheirOwnWindowFontsAndPicture)
{
    EXPECT_EQ(clone->GetViewKind(), 0x10001000u);
    EXPECT_EQ(clone->GetMaster(), master);
    EXPECT_NE(clone->GetWindowHandle(), master->GetWindowHandle());
    struct Shared {
        const char* what;
        const void* clonePart;
        const void* masterPart;
    };
    const Shared shared[] = {
        {"object list", clone->GetViewManager(), master->GetViewManager()},
        {"selection", clone->GetSelection(), master->GetSelection()},
        {"dragged selection", clone->GetDragSelection(), master->GetDragSelection()},
        {"drag source", clone->GetDragSource(), master->GetDragSource()},
        {"drag rectangles", clone->GetDragRects(), master->GetDragRects()},
        {"source kind", clone->GetSourceKind(), master->GetSourceKind()},
        {"drop allowed", clone->GetDropAllowed(), master->GetDropAllowed()},
        {"grid", clone->GetGrille(), master->GetGrille()},
        {"terminals", clone->GetPlotList(), master->GetPlotList()},
        {"cursor on pin", clone->GetCursorOnPinFlag(), master->GetCursorOnPinFlag()},
        {"drawing tool", clone->GetDrawingTool(), master->GetDrawingTool()},
        {"line colour", clone->GetLineColor(), master->GetLineColor()},
        {"handle code", clone->GetHandleCode(), master->GetHandleCode()},
        {"group list", &clone->Groups(), &master->Groups()},
        {"gesture owner", &clone->StateOwner(), static_cast<CIhmBaseView*>(master)},
    };
    for (const Shared& part : shared)
        EXPECT_EQ(part.clonePart, part.masterPart) << part.what;

    // A tool armed in one pane is armed in both.
    clone->OnDrawTool(kRectangleTool);
    EXPECT_EQ(*master->GetDrawingTool(), kRectangleTool);
    EXPECT_EQ(master->GetEditState(), kEditToolChosen);
    master->OnDrawTool(kRectangleTool);
    EXPECT_EQ(*clone->GetDrawingTool(), 0u);

    // The picture chosen in the clone is the clone's only.
    clone->SetImagePath(QStringLiteral("/tmp/i38c-clone.bmp"));
    EXPECT_EQ(clone->GetImagePath(), QStringLiteral("/tmp/i38c-clone.bmp"));
    EXPECT_TRUE(master->GetImagePath().isEmpty());

    // Zooming the clone leaves the master's zoom and font.
    const int masterZoom = master->GetZoomPercent();
    const auto masterFont = master->GetTextFont();
    clone->SetZoomLevel(2);
    EXPECT_NE(clone->GetZoomPercent(), masterZoom);
    EXPECT_EQ(master->GetZoomPercent(), masterZoom);
    EXPECT_EQ(master->GetTextFont().tenthsOfPoint, masterFont.tenthsOfPoint);
    EXPECT_NE(clone->GetTextFont().tenthsOfPoint, masterFont.tenthsOfPoint);
}

// A click in the clone selects in both panes: the selection frame shows in
// the master's pixels too. Growing the sheet from the clone grows the one
// sheet, which both panes draw.
TEST_F(CloneFixture, SelectingInOnePaneFramesInBothAndTheSheetIsOne)
{
    CGfxCarre* shape = AddShape({300, 100, 360, 160});
    // The clone has the focus already: its move from pane to pane would
    // repaint the master whatever the selection does.
    clone->setFocus();
    const QImage before = Shown(*master);
    QTest::mouseClick(clone->Viewport(), Qt::LeftButton, {}, Client(*clone, {330, 130}));
    ASSERT_EQ(master->Selection().GetCount(), 1);
    EXPECT_EQ(dynamic_cast<CGfxSelection*>(master->Selection().GetHead())->GetFollower(), shape);
    const QImage after = Shown(*master);
    EXPECT_NE(before, after) << "the frame drawn in the master's pane";

    BaseRect wider = kCloneSheet;
    wider.right += 200;
    clone->SetSheetRect(wider, false);
    EXPECT_EQ(master->GetGrille()->GetRect().right, wider.right);
    EXPECT_EQ(clone->GetSheetSize().x, master->GetSheetSize().x);
}

// While the clone lives the shared drag source writes the clone's kind,
// from either pane; once it is gone the master's kind again. A record
// dropped into the clone lands in the shared object list.
TEST_F(CloneFixture, TheDragSourceNamesTheCloneWhileItLivesAndDropsLandInTheSharedList)
{
    CGfxCarre* shape = AddShape({300, 100, 360, 160});
    master->AddSelectionMark(shape);
    master->Selection().SetAnchor({300, 100});
    DragFrom(*master);
    EXPECT_EQ(runner.SourceKind(), 0x10001000u);
    DragFrom(*clone);
    EXPECT_EQ(runner.SourceKind(), 0x10001000u);

    // The clone accepts every record; the drop (a copy) lands in the master's list.
    const QPoint at = Client(*clone, {600, 400});
    const std::uint32_t effect = clone->OnDragEnter(runner.data.get(), kKeyControl, at);
    ASSERT_NE(effect, kDropEffectNone);
    const std::uint32_t over = clone->OnDragOver(kKeyControl, at);
    ASSERT_NE(over, kDropEffectNone);
    *clone->GetKeyState() = kKeyControl;
    ASSERT_TRUE(clone->OnDrop(runner.data.get(), over, at));
    EXPECT_EQ(master->Objects().GetCount(), 2);

    split->Unsplit();
    clone = nullptr;
    DragFrom(*master);
    EXPECT_EQ(runner.SourceKind(), 0x10000001u);
}

// The frame interface: a view of a split frame finds its twin, a view of
// an unsplit one itself.
TEST_F(CloneFixture, TheFrameInterfaceGivesEachPaneItsTwin)
{
    IIhmEditPanes* panes = FindEditPanes(clone);
    ASSERT_EQ(panes, static_cast<IIhmEditPanes*>(split));
    EXPECT_EQ(FindEditPanes(master), panes);
    EXPECT_EQ(TwinPaneOf(*panes, master), clone);
    EXPECT_EQ(TwinPaneOf(*panes, clone), master);
    split->Unsplit();
    EXPECT_EQ(TwinPaneOf(*panes, master), master);
    QWidget elsewhere;
    EXPECT_EQ(FindEditPanes(&elsewhere), nullptr);
}
