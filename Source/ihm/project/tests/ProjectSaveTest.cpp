// A project of the workshop's window against the catalogue of the program
// folder: a new program's controller is one the catalogue knows, so its undo
// snapshots read back without a word.
#include <gtest/gtest.h>

#include "WorkshopFixture.h"

#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"

namespace {

constexpr unsigned kCmdUndo = 57643;
constexpr unsigned kCmdRedo = 57644;

struct CatalogueWorkshop : WorkshopFixture {
    CatalogueWorkshop()
    {
        loaded = catalogue.Load(QString(), false);
        SetDevCatalogue(&catalogue);
    }
    ~CatalogueWorkshop() override
    {
        if (workshop)
            workshop->DocTemplate()->Delete();
        SetDevCatalogue(nullptr);
    }
    CDevCatalogueK52 catalogue;
    bool loaded = false;
};

TEST_F(CatalogueWorkshop, NewProgramTakesTheFirstControllerOfTheChoice)
{
    ASSERT_TRUE(loaded) << (host.shown().empty() ? std::string() : host.shown().front().text.toStdString());
    CDevVexa* first = FirstChoiceController();
    ASSERT_NE(first, nullptr);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    ASSERT_NE(project->GetController(), nullptr);
    EXPECT_EQ(project->GetController()->GetReference().toStdString(), first->GetReference().toStdString());
    EXPECT_FALSE(project->GetController()->GetReference().isEmpty());

    // A snapshot of the new program reads back with its controller found.
    const int step = project->BeginUndoStep(39019);
    project->EndUndoStep(step, false);
    for (const unsigned command : {kCmdUndo, kCmdRedo}) {
        SCOPED_TRACE(command);
        Run(command);
        EXPECT_EQ(project->GetController()->GetReference().toStdString(), first->GetReference().toStdString());
    }
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();
}

TEST_F(WorkshopFixture, WithoutACatalogueThereIsNoFirstChoice)
{
    ASSERT_EQ(GetDevCatalogue(), nullptr);
    EXPECT_EQ(FirstChoiceController(), nullptr);
}

}  // namespace
