// A plug-in block whose library describes its parameters, in a project of
// the workshop's window: its dialog shows the generic plug-in page behind
// the common page, and OK puts the value typed there into the block.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>

#include "CatalogueWorkshop.h"
#include "FctMetierTestSupport.h"
#include "FctTestSupport.h"

#include "app/QtFctHost.h"
#include "fct/FctMetier.h"
#include "fct/FctPages.h"
#include "param/IhmDlgParam.h"
#include "param/IhmDlgParamMetier.h"
#include "param/IhmPageFactory.h"

namespace metier_page_end_to_end_test {

// The same number goes to the fake library, the test's model record and the block that Place()
// creates. PluginModelSource compares against it to decide which requests it answers itself.
constexpr std::uint16_t kPluginType = 0x9003;

// The program's model source, with the model of the test's plug-in type
// beside the library's models.
class PluginModelSource : public IFctModelSource {
public:
    explicit PluginModelSource(TestModel& model) : m_model(model) {}
    // The source is borrowed, not owned. While it is null, requests for other types return 0.
    void SetProgramsModels(IFctModelSource* programs) { m_programs = programs; }
    int GetModele(std::uint16_t type, BlockModelRecord* buffer) override
    {
        // The test's type is answered first, so the program's source is never asked for it. The 1
        // returned here reports that the buffer was filled.
        if (type == kPluginType) {
            std::memcpy(buffer, &m_model.Record(), sizeof(BlockModelRecord));
            return 1;
        }
        return m_programs ? m_programs->GetModele(type, buffer) : 0;
    }
    int AddModele(const BlockModelRecord* record) override { return m_programs ? m_programs->AddModele(record) : 0; }
    int RemoveModele(std::uint16_t type) override { return m_programs ? m_programs->RemoveModele(type) : 0; }

private:
    IFctModelSource* m_programs = nullptr;
    TestModel& m_model;
};

// The library lives as long as the process: the project's blocks keep it
// until the window deletes them.
FakeDllMetier& Library()
{
    // The lambda runs on the first call only; later calls return the same object, so its address
    // stays valid for blocks that hold it.
    static FakeDllMetier library = [] {
        FakeDllMetier made(kPluginType);
        made.infos = MetierInfosBuilder()
                         .Counts(1, 0, 1)
                         .Choice(0, "PA2_MODE", 1, 0, {{0, "Arret"}, {1, "Marche"}})
                         .Value(0, "PA1_DEBIT", 2, 0)
                         .ValueRange(0, 0, 500, "l/h")
                         .bytes;
        return made;
    }();
    return library;
}

struct MetierPageWorkshop : CatalogueWorkshop {
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(LibrariesLoaded());
        project = NewProject();
        ASSERT_TRUE(project);
        model.Input("I1L_MARCHE").Output("O1R_POMPE").Param("P1_MODE", kKindWord, 0).Param("P2_DEBIT", kKindWord, 10);
        // Read the current source before installing the test's one. In the reverse order, models
        // would delegate to itself and recurse without end for any other type.
        programModels = GetFctModelSource();
        models.SetProgramsModels(programModels);
        SetFctModelSource(&models);
        SetFctHost(&fctHost);
    }
    void TearDown() override
    {
        // Both globals point at members of this fixture, so they are reset before those members
        // are destroyed.
        SetFctHost(nullptr);
        SetFctModelSource(programModels);
    }
    // A plug-in block of the library in the project's program, as the palette places it.
    CFctMetier* Place()
    {
        auto* graph = static_cast<CFctGestFonction*>(project->GetBlockList());
        CFctMetier* block = CreateMetierFonction(kPluginType, &Library());
        // The order matters: the instance is tried only once the model has loaded, and a block
        // that fails either step never enters the program.
        if (!block || block->LoadModel() != 1 || !block->TryCreateInstance())
            return nullptr;
        graph->InsertFonction(block, true, 0);
        return block;
    }

    CBlockLibraryRegistration registration;
    CQtFctHost fctHost{MakeBlockParamDialog, MakeMetierPage};
    CFctPageFactoryScope pages{&GetBlockPageFactory()};
    TestModel model{"POMPE", kPluginType};
    IFctModelSource* programModels = nullptr;
    // Keeps a reference to model, which must therefore be declared above it.
    PluginModelSource models{model};
    CIhmFrameProjetDoc* project = nullptr;
};

}  // namespace
using namespace metier_page_end_to_end_test;

TEST_F(MetierPageWorkshop, ThePluginBlocksDialogShowsItsPageAndOkStoresTheValue)
{
    CFctMetier* block = Place();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->GetFamily(), kFamilyPlugin);
    ASSERT_EQ(block->GetParamValue(1), 10);

    QStringList rows;
    QString tab;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto& host = dynamic_cast<CIhmDlgParam&>(dialog);
        // Page 0 is the common page. If page 1 is of another class, the dialog is cancelled and
        // rows stays empty, so the expectations below fail without a null dereference.
        auto* page = dynamic_cast<CIhmDlgParamMetier*>(host.Sheet().GetPage(1));
        if (!page) {
            host.OnCommand(k52::ui::kIdCancel);
            return dialog.result();
        }
        tab = host.Sheet().Tabs()->tabText(host.Sheet().GetActiveIndex());
        auto* list = page->Item<QListWidget>(CIhmDlgParamMetier::kParamList);
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        // Row 0 is DEBIT, so it is made current before typing; 250 lies within the 0 to 500 range
        // the library declares.
        list->setCurrentRow(0);
        page->Item<QLineEdit>(CIhmDlgParamMetier::kValueEdit)->setText(QStringLiteral("250"));
        host.OnCommand(k52::ui::kIdOk);
        return dialog.result();
    });
    block->ShowParamDialog(0);
    EXPECT_EQ(rows, (QStringList{"DEBIT", "MODE"}));
    EXPECT_EQ(tab, QStringLiteral("Paramètres"));
    // Row 0 of the list is parameter 1 of the block: DEBIT goes from 10 to 250 while MODE stays 0.
    // Storing by row number would change the wrong one.
    EXPECT_EQ(block->GetParamValue(1), 250);
    EXPECT_EQ(block->GetParamValue(0), 0);
    EXPECT_TRUE(static_cast<k52::ui::Document*>(project)->IsModified());
}
