// The clone pane on a project of the workshop's window: it draws and edits
// the project's diagram and is never written into the project file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "CatalogueWorkshop.h"

#include "gfx/GfxShapes.h"
#include "views/IhmCloneView.h"

namespace {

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

}  // namespace

TEST_F(CatalogueWorkshop, AProjectSavedWhileSplitIsTheProjectSavedUnsplit)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    CIhmEditView* master = FindMainEditView(*project);
    ASSERT_TRUE(master);
    ASSERT_EQ(master->GetViewKind(), 0x10000001u);
    CGfxCarre* shape = CreateGfxCarre({300, 100}, {60, 60}, false, true, 1, 0x000000, 0x0000FF, 0);
    master->Objects().Add(shape);
    const QString path = settings.filePath(QStringLiteral("split.pk7"));
    const QByteArray first = SavedBytes(*this, path);
    const QByteArray unsplit = SavedBytes(*this, path);
    ASSERT_FALSE(unsplit.isEmpty());
    ASSERT_EQ(first.size(), unsplit.size());
    const std::vector<int> numbering = Differences(first, unsplit);

    // Split: the clone pane joins the project's views, in the program frame.
    auto* clone = new CIhmCloneView(nullptr, project->FindFrame(kViewEdit));
    ASSERT_EQ(clone->GetMaster(), master) << "the active project's edit view";
    clone->SetDocument(project);
    clone->resize(400, 300);
    clone->show();
    clone->OnInitialUpdate();
    const BasePoint at = clone->DocToClientPoint({330, 130}, 1);
    QTest::mouseClick(clone->Viewport(), Qt::LeftButton, {}, QPoint(at.x, at.y));
    EXPECT_EQ(master->Selection().GetCount(), 1) << "selected through the clone";
    // The selection is part of the saved diagram: as it was.
    clone->ClearSelection(true, nullptr);
    const QByteArray split = SavedBytes(*this, path);
    EXPECT_EQ(split.size(), unsplit.size());
    EXPECT_TRUE(OnlyInIds(Differences(unsplit, split), numbering));

    delete clone;
    EXPECT_TRUE(static_cast<bool>(master->Objects().Find(shape))) << "the clone leaves the diagram";
    const QByteArray after = SavedBytes(*this, path);
    EXPECT_EQ(after.size(), unsplit.size());
    EXPECT_TRUE(OnlyInIds(Differences(split, after), numbering));
}
