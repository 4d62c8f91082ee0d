// The clone pane in the program frame of the workshop's window, split by
// its command: it edits the project's diagram, names itself as the drag
// source while it lives, and is never written into the project file.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QPaintEvent>
#include <QMimeData>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "CatalogueWorkshop.h"

#include "dnd/IhmDragSource.h"
#include "dnd/IhmTransfer.h"
#include "gfx/GfxShapes.h"
#include "project/IhmFrameProjetDoc.h"
#include "views/IhmCloneView.h"
#include "views/IhmEditFrame.h"

namespace clone_view_workshop_test {

// Where the source view kind sits in a transfer record: size, instance,
// main window, the 7 header bytes, source window.
constexpr int kSourceKindOffset = 4 + 4 + 4 + 7 + 4;

// Keeps the source kind of a drag's record instead of running the loop.
struct KindRecorder : IIhmDragRunner {
    std::uint32_t kind = 0;
    void Run(QWidget*, std::unique_ptr<QMimeData> data) override
    {
        const QByteArray record = TransferRecordOf(data.get()).value_or(QByteArray());
        kind = record.size() < kSourceKindOffset + 4 ? 0
                                                      : qFromLittleEndian<std::uint32_t>(record.constData() + kSourceKindOffset);
    }
};

QByteArray SavedBytes(CatalogueWorkshop& workshop, const QString& path)
{
    if (!workshop.SaveAs(path))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where two saves differ. Every save numbers the records it makes for the
// occasion afresh, so two saves of one project differ only in those ids.
std::vector<int> Differences(const QByteArray& a, const QByteArray& b)
{
    std::vector<int> at;
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            at.push_back(i);
    return at;
}

// Whether every difference lies in one of the 32-bit ids that `numbering`
// found changing between two saves (a carry may reach the id's other bytes).
bool OnlyInIds(const std::vector<int>& differences, const std::vector<int>& numbering)
{
    return std::all_of(differences.begin(), differences.end(), [&numbering](int at) {
        return std::any_of(numbering.begin(), numbering.end(), [at](int id) { return std::abs(at - id) <= 3; });
    });
}

struct SplitWorkshop : CatalogueWorkshop {
    SplitWorkshop() { SetDragRunner(&recorder); }
    ~SplitWorkshop() override { SetDragRunner(nullptr); }
    std::uint32_t DragKindFrom(CIhmBaseView& pane)
    {
        recorder.kind = 0;
        pane.GetDragSource()->StartDrag(pane.Selection(), &pane, pane.GetWindowHandle(), kDragDepthView);
        return recorder.kind;
    }
    // A new project, its edit frame and the program view as its first pane.
    bool Start()
    {
        CIhmFrameProjetDoc* project = loaded ? NewProject() : nullptr;
        frame = project ? project->FindEditFrame() : nullptr;
        master = frame ? dynamic_cast<CIhmEditView*>(frame->GetFirstPane()) : nullptr;
        return master != nullptr;
    }
    KindRecorder recorder;
    CIhmEditFrame* frame = nullptr;
    CIhmEditView* master = nullptr;
};

// The region a widget was asked to paint since the last reset.
struct PaintSpy : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

}  // namespace
using namespace clone_view_workshop_test;

TEST_F(SplitWorkshop, TheSplitFramesCloneEditsTheDiagramAndIsNeverSaved)
{
    ASSERT_TRUE(Start());
    CGfxCarre* shape = CreateGfxCarre({300, 100}, {60, 60}, false, true, 1, 0x000000, 0x0000FF, 0);
    master->Objects().Add(shape);
    const QString path = settings.filePath(QStringLiteral("split.pk7"));
    const QByteArray first = SavedBytes(*this, path);
    const QByteArray unsplit = SavedBytes(*this, path);
    ASSERT_FALSE(unsplit.isEmpty());
    ASSERT_EQ(first.size(), unsplit.size());
    const std::vector<int> numbering = Differences(first, unsplit);

    ASSERT_TRUE(Run(CIhmEditFrame::kCmdToggleSplit));
    auto* clone = dynamic_cast<CIhmCloneView*>(frame->GetSecondPane());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetMaster(), master);
    EXPECT_EQ(FindEditPanes(clone), static_cast<IIhmEditPanes*>(frame));

    // A click in the clone selects in the one diagram; a drag from either
    // pane names the clone as its source.
    const BasePoint at = clone->DocToClientPoint({330, 130}, 1);
    QTest::mouseClick(clone->Viewport(), Qt::LeftButton, {}, QPoint(at.x, at.y));
    ASSERT_EQ(master->Selection().GetCount(), 1);
    master->Selection().SetAnchor({300, 100});
    EXPECT_EQ(DragKindFrom(*master), kViewClone);
    EXPECT_EQ(DragKindFrom(*clone), kViewClone);

    // The selection and its anchor are part of the saved diagram: as they were.
    clone->ClearSelection(true, nullptr);
    master->Selection().SetAnchor({0, 0});
    const QByteArray split = SavedBytes(*this, path);
    EXPECT_EQ(split.size(), unsplit.size());
    EXPECT_TRUE(OnlyInIds(Differences(unsplit, split), numbering));

    ASSERT_TRUE(Run(CIhmEditFrame::kCmdToggleSplit));
    ASSERT_FALSE(frame->IsSplit());
    EXPECT_TRUE(static_cast<bool>(master->Objects().Find(shape))) << "the clone leaves the diagram";
    master->AddSelectionMark(shape);
    master->Selection().SetAnchor({300, 100});
    EXPECT_EQ(DragKindFrom(*master), kViewEdit);
    master->ClearSelection(true, nullptr);
    master->Selection().SetAnchor({0, 0});
    const QByteArray after = SavedBytes(*this, path);
    EXPECT_EQ(after.size(), unsplit.size());
    EXPECT_TRUE(OnlyInIds(Differences(split, after), numbering));
}

TEST_F(SplitWorkshop, AnInvalidatedRectangleRepaintsTheOtherPaneOnlyWhileSplit)
{
    ASSERT_TRUE(Start());
    // Room for the program window whole under the bars, the palette's row
    // among them: a pane cut by the frame's edge is not painted there.
    Frame().resize(1000, 800);
    Frame().show();
    frame->showNormal();
    frame->resize(600, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(master->GetTwinView(), master) << "no twin before the split";

    ASSERT_TRUE(Run(CIhmEditFrame::kCmdToggleSplit));
    auto* clone = dynamic_cast<CIhmCloneView*>(frame->GetSecondPane());
    ASSERT_TRUE(clone);
    EXPECT_EQ(master->GetTwinView(), clone);
    EXPECT_EQ(clone->GetTwinView(), master);
    QCoreApplication::processEvents();

    // A rectangle near the sheet's top-left corner, in sight in both panes.
    const BaseRect rect{140, 40, 180, 70};
    const BasePoint centre{160, 55};
    for (CIhmBaseView* from : {static_cast<CIhmBaseView*>(master), static_cast<CIhmBaseView*>(clone)}) {
        CIhmBaseView* other = from == master ? static_cast<CIhmBaseView*>(clone) : master;
        const BasePoint there = other->DocToClientPoint(centre, 1);
        ASSERT_TRUE(other->Viewport()->rect().contains(QPoint(there.x, there.y)));
        PaintSpy spy;
        other->Viewport()->installEventFilter(&spy);
        from->InvalidateDocRect(rect, true);
        QCoreApplication::processEvents();
        other->Viewport()->removeEventFilter(&spy);
        EXPECT_TRUE(spy.painted.contains(QPoint(there.x, there.y))) << "from kind " << std::hex << from->GetViewKind();
    }

    ASSERT_TRUE(Run(CIhmEditFrame::kCmdToggleSplit));
    ASSERT_FALSE(frame->IsSplit());
    EXPECT_EQ(master->GetTwinView(), master) << "the twin goes with the split";
}
