// The block-list view and the view records that leave no view behind.
#include <gtest/gtest.h>

#include <QApplication>

#include "base/BaseBuffer.h"
#include "base/BaseLoader.h"
#include "base/BaseTypes.h"
#include "controls/IhmFonctUtilListCtrl.h"
#include "controls/InterfaceColours.h"
#include "fct/FctServices.h"
#include "gfx/GfxGestObjet.h"
#include "gfx/GfxLoader.h"
#include "gfx/IhmGrille.h"
#include "views/IhmLdParamView.h"
#include "views/IhmViewRecord.h"

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "ihm_views_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                         : new QApplication(argc, argv);
    return *app;
}

// A view record as a view writes it: header, placement, list ids, wiring
// mode and sheet.
void WriteViewRecord(CBaseBuffer& out, std::uint32_t kind, std::uint32_t id, bool oldFormat)
{
    out.WriteDword(kind);
    out.WriteDword(id);
    out.WriteDword(44);
    for (int i = 0; i < 11; ++i)
        out.WriteDword(static_cast<std::uint32_t>(i));
    if (oldFormat)
        out.WriteWord(0);
    for (std::uint32_t list : {7u, 8u, 9u})
        out.WriteDword(list);
    out.WriteByte(1);
    // The sheet's record, with the fields of the older archives.
    out.WriteDword(0x20000020);
    out.WriteDword(id + 1000);
    out.WriteByte(1);
    if (oldFormat)
        for (int i = 0; i < 20; ++i)
            out.WriteByte(0);
    out.WriteRect(BaseRect{0, 0, 800, 600});
    out.WriteByte(0);
    out.WriteString(QString());
    if (oldFormat)
        for (int i = 0; i < 6; ++i)
            out.WriteByte(0);
}

// A preview record, and a block-list record without its view, are read
// whole and dropped: the list after them loads and no view is left.
TEST(DroppedViewRecords, AreReadWithinTheStreamAndLeaveNothing)
{
    App();
    RegisterGfxListCreators();
    RegisterDroppedViewRecordCreators();
    for (const std::uint8_t version : {std::uint8_t{39}, std::uint8_t{60}}) {
        SCOPED_TRACE(version);
        CGfxGestObjet after;
        std::vector<std::uint8_t> bytes(4096);
        CBaseBuffer out(true, kBaseMediumFile);
        out.SetFormatVersion(version);
        out.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        WriteViewRecord(out, BaseKind::kPreviewView, 101, version <= 39);
        WriteViewRecord(out, BaseKind::kLdParamView, 102, version <= 39);
        after.Serialize(out);
        bytes.resize(out.GetPosition());

        CBaseBuffer in(false, kBaseMediumFile);
        in.SetFormatVersion(version);
        in.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_EQ(LoadObjects(in, 0, nullptr), 1);
        EXPECT_EQ(FindLoadedObject(101), nullptr);
        EXPECT_EQ(FindLoadedObject(102), nullptr);
        EXPECT_NE(dynamic_cast<CGfxGestObjet*>(FindLoadedObject(after.GetId())), nullptr);
        EXPECT_EQ(in.GetPosition(), bytes.size());
        CleanupLoadedObjects();
        ResetLoadContextForTests();
    }
}

// The list of the view: eight columns of their set's widths (or their
// titles') at (10, 10);
// resizing below 20 pixels leaves it an empty rectangle without failure. As
// a diagram view its sheet is the empty rectangle at (10, 10) in the
// button-face colour.
TEST(LdParamView, ListPlacedInsideAndTitlesOfAnFbdProgram)
{
    App();
    CIhmLdParamView view;
    EXPECT_EQ(view.GetViewKind(), 0x10000100u);
    EXPECT_EQ(view.GetGrille()->GetRect(), (BaseRect{10, 10, 10, 10}));
    const QColor face = InterfaceColours().buttonFace;
    EXPECT_EQ(view.GetGrille()->GetBackColour(), k52::platform::SurfaceRgb(face.red(), face.green(), face.blue()));
    EXPECT_EQ(view.GetTwinView(), nullptr);
    CIhmFonctUtilListCtrl* list = view.List();
    EXPECT_EQ(list->columnCount(), 8);
    EXPECT_EQ(list->geometry().topLeft(), QPoint(10, 10));
    // Each column at least as wide as its set says and as its title under
    // the header drawn here.
    const int widths[] = {45, 140, 55, 260, 180, 45, 180, 180};
    for (int column = 0; column < 8; ++column) {
        EXPECT_GE(list->columnWidth(column), widths[column]) << "column " << column;
        EXPECT_GE(list->columnWidth(column), list->Header()->TitleWidth(column)) << "column " << column;
    }
    EXPECT_EQ(list->columnWidth(0), widths[0]) << "a short title leaves its set width";
    view.FillList({});
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->columnCount(), 8);

    view.resize(300, 200);
    view.show();
    EXPECT_TRUE(list->geometry().width() > 250 && list->geometry().height() > 150);
    view.resize(15, 200);
    EXPECT_TRUE(list->geometry().isEmpty());
    view.resize(300, 12);
    EXPECT_TRUE(list->geometry().isEmpty());

    // Without an active FBD program the titles stay those of the set.
    view.OnActivateView();
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("No"));
}

}  // namespace
