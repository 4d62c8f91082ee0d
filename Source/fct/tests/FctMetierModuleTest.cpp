// Plug-in blocks over the test plug-in library K52TestMetier.so, reached
// through a bridge that resolves its entries by name.
#include "FctDrawTestSupport.h"
#include "FctTestSupport.h"
#include "plugin/TestMetierPlugin.h"

#include "fct/FctMetier.h"
#include "platform/Module.h"

#include <QObject>

#include <map>
#include <memory>

namespace fct_metier_module_test {

// The function type comes from the caller, so the signature written at each use has to match the
// library's own entry; the name alone carries no type.
template <typename Function>
Function* Entry(k52::platform::Module& module, const char* name)
{
    return module.EntryAs<Function>(name);
}

// The bridge of one library over its entries. The library stays loaded for
// the run: it holds Qt widgets, which are never unloaded.
class ModuleDllMetier : public IFctDllMetier {
    // The return type follows from the signature and the arguments travel by value, so outputs are
    // passed as pointers. The entry is looked up on each call and called at once, so the name must
    // exist in the loaded library.
    template <typename Signature, typename... Args>
    auto Call(const char* name, Args... args)
    {
        return Entry<Signature>(m_module, name)(args...);
    }

public:
    static ModuleDllMetier* Instance()
    {
        // The static initializer runs once per process. A failed load therefore stays null for the
        // whole run and is not tried again by later tests.
        static ModuleDllMetier* bridge = [] {
            auto* made = new ModuleDllMetier;
            // Without the variable the library is looked for in the current working directory.
            const QString folder = qEnvironmentVariable("K52_PROGRAM_DIR", QStringLiteral("."));
            return made->m_module.Load((folder + QStringLiteral("/K52TestMetier.so")).toStdString()) ? made : nullptr;
        }();
        return bridge;
    }

    // Not part of the bridge interface: LibraryModelSource calls it to have the library fill the
    // model record.
    int Model(BlockModelRecord* record) { return Call<int(BlockModelRecord*)>("TestMetier_Model", record); }

    std::uint16_t GetType() const override { return kTestMetierType; }
    bool GetSimuDescriptor(FctMetierSimuDescriptor& d) override
    {
        // Exactly 1 counts as readable. The library writes straight into the descriptor's words.
        return Call<int(std::uint32_t*)>("TestMetier_SimuDescriptor", d.words.data()) == 1;
    }
    int GetDescripteur(int category, std::uint8_t* out) override
    {
        return Call<int(int, std::uint8_t*)>("TestMetier_Descripteur", category, out);
    }
    int ReadInfos4(std::uint8_t* out) override { return Call<int(std::uint8_t*)>("TestMetier_Infos", out); }
    void SetParams(const ParamBlock& block) override { Call<void(const ParamBlock*)>("TestMetier_SetParams", &block); }
    void GetParams(ParamBlock& block) override { Call<void(ParamBlock*)>("TestMetier_GetParams", &block); }
    void GetPage(FctMetierPage& page) override
    {
        // The entry fills a record of pointers, of which only the first, the widget, is passed on.
        // Zeroing it first gives a null widget when the library writes nothing.
        void* record[3] = {};
        Call<void(void**)>("TestMetier_Page", record);
        page.widget = record[0];
    }
    void GetParamPrintText(char16_t* buffer) override { Call<void(char16_t*)>("TestMetier_PrintText", buffer); }
    k52::platform::SurfaceRect MeasureParamPrint(k52::platform::IDrawSurface& dc) override
    {
        k52::platform::SurfaceRect rect;
        Call<void(k52::platform::IDrawSurface*, k52::platform::SurfaceRect*)>("TestMetier_MeasurePrint", &dc, &rect);
        return rect;
    }
    void DrawParamPrint(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override
    {
        Call<void(k52::platform::IDrawSurface*, const k52::platform::SurfaceRect*)>("TestMetier_DrawPrint", &dc, &rect);
    }
    // The library numbers its pictures in one sequence: the first set from 0, the second from 16,
    // the extra picture at 32. GetBitmapSet1(3), for example, asks for picture 19.
    k52::platform::PictureHandle GetBitmap(int i) override { return Picture(i); }
    k52::platform::PictureHandle GetBitmapSet1(int i) override { return Picture(16 + i); }
    k52::platform::PictureHandle GetBitmapExtra() override { return Picture(32); }
    bool HasVariables() override { return Call<int()>("TestMetier_HasVariables") != 0; }
    // Only the presence of variables is asked of the library; the variable and binary file calls
    // below are fixed answers, so these tests don't exercise them.
    std::uint32_t GetVariableFlags(std::uint32_t) override { return 0; }
    void WriteVariables(std::uint32_t) override {}
    void ReadVariables(std::uint32_t) override {}
    int ExchangeVariables(const ParamBlock&, std::uint32_t) override { return 0; }
    bool GetBinaryFile(std::uint8_t, QString&) override { return false; }

private:
    // One handle per picture identity, so that equal pictures compare equal.
    k52::platform::PictureHandle Picture(int i)
    {
        int width = 0;
        int height = 0;
        const int id = Call<int(int, int*, int*)>("TestMetier_Picture", i, &width, &height);
        // A negative identity means the library has no such picture, and the caller gets a null
        // handle.
        if (id < 0)
            return {};
        // The identity, not the index, is the key: two indexes with the same identity return the
        // same handle, and the size reported at the first request is the one kept.
        auto [it, added] = m_pictures.try_emplace(id);
        if (added)
            it->second = MakePicture(width, height);
        return it->second;
    }

    k52::platform::Module m_module;
    std::map<int, k52::platform::PictureHandle> m_pictures;
};

// The model-library bridge, answering for the plug-in type from its library.
class LibraryModelSource : public IFctModelSource {
public:
    int GetModele(std::uint16_t type, BlockModelRecord* buffer) override
    {
        // The bridge is used without a null check, which holds because SetUp asserts that the
        // library loaded before a test body runs.
        return type == kTestMetierType ? ModuleDllMetier::Instance()->Model(buffer) : 0;
    }
};

class FctMetierModuleTest : public FctTest {
protected:
    void SetUp() override
    {
        FctTest::SetUp();
        SetFctModelSource(&modelSource);
        ActivateDocument();
        library = ModuleDllMetier::Instance();
        ASSERT_NE(library, nullptr);
    }
    void TearDown() override
    {
        // A test may install a lookup that refers to its local palette block, which is gone by
        // now; clearing it keeps later code from calling it.
        SetFctModelListLookup(nullptr);
        FctTest::TearDown();
    }

    // Registered by address in SetUp, so it has to live as long as the fixture.
    LibraryModelSource modelSource;
    ModuleDllMetier* library = nullptr;
};

}  // namespace
using namespace fct_metier_module_test;

TEST_F(FctMetierModuleTest, BlocksTakeModelPicturesAndSlotsFromTheLibrary)
{
    std::unique_ptr<CFctMetier> palette(CreateMetierFonction(kTestMetierType, library));
    // Installed only after the palette block is made, so the palette builds its own definition and
    // the blocks made next find it. The type is ignored because only one type is in play.
    SetFctModelListLookup([&](std::uint16_t) -> CFctBase* { return palette.get(); });
    std::unique_ptr<CFctMetier> first(CreateMetierFonction(kTestMetierType, library));
    std::unique_ptr<CFctMetier> second(CreateMetierFonction(kTestMetierType, library));
    EXPECT_EQ(first->GetDefinition(), palette->GetDefinition());
    EXPECT_EQ(second->GetDefinition(), palette->GetDefinition());
    std::unique_ptr<CFctMetierExt> extension(CreateMetierBlock(kTestMetierType, library));
    EXPECT_NE(extension->GetDefinition(), palette->GetDefinition());

    // The record is read as raw bytes, with two-byte fields low byte first: bytes 0x01 and 0x90
    // would give type 0x9001. This checks the block's getters against the record itself.
    const auto* model = reinterpret_cast<const std::uint8_t*>(first->GetModel());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(first->GetType(), model[48] | (model[49] << 8));
    EXPECT_EQ(first->GetInputCount(), model[51]);
    EXPECT_EQ(first->GetOutputCount(), model[52]);
    EXPECT_EQ(first->GetPsCount(), model[53]);
    EXPECT_EQ(first->GetParamCount(), model[54] | (model[55] << 8));
    // A fixed number, because the comparisons above would also hold if block and record were both
    // wrong in the same way.
    EXPECT_EQ(first->GetInputCount(), 2);

    EXPECT_EQ(first->GetIconBitmap().Width(), 32);
    EXPECT_TRUE(first->HasActivePicture(1));
    EXPECT_FALSE(first->HasActivePicture(0));
    EXPECT_EQ(first->GetSlotCount(1), 2);
    EXPECT_EQ(first->GetSlotCount(3), 0);
    // Word 3 of the descriptor asks for configuration at placement.
    EXPECT_TRUE(first->WantsConfigureAtPlacement());

    // The blocks sharing the palette's definition go first, so none of them is left using it when
    // the palette frees it.
    first.reset();
    second.reset();
    extension.reset();
    palette->FreeModel();
}

TEST_F(FctMetierModuleTest, DescriptionSummaryPageAndPrintOutPassThrough)
{
    std::unique_ptr<CFctMetier> block(CreateMetierFonction(kTestMetierType, library));
    ASSERT_TRUE(block->TryCreateInstance());
    block->SetParamValue(0, 1);
    // Word 1 is not 1: the summary comes from the parameter description.
    EXPECT_EQ(block->GetParamSummary(), QStringLiteral("Pas : 8\nSens : Arriere\n"));

    // The library's own page reaches the dialog as its widget.
    FctMetierPage page;
    library->GetPage(page);
    ASSERT_NE(page.widget, nullptr);
    // A cast from void* doesn't adjust the address, so the library must hand over the address of
    // the object's QObject part.
    EXPECT_EQ(static_cast<QObject*>(page.widget)->objectName(), QStringLiteral("TestMetierPage"));
    EXPECT_EQ(block->ShowDllParamDialog(0), 1);
    // The same pointer must arrive, which shows that the dialog hosts the library's widget itself.
    EXPECT_EQ(host.script.libraryPage, page.widget);

    RecordingSurface dc;
    library->DrawParamPrint(dc, {5, 5, 80, 25});
    ASSERT_EQ(dc.texts.size(), 1u);
    EXPECT_EQ(dc.texts[0].text, QStringLiteral("Came de test"));
    // Zero-filled so that the string built from it below ends at the first unit the library didn't
    // write.
    std::vector<char16_t> text(kMetierPrintTextSize, 0);
    // The parameters go in before the text is asked for, since the library prints from what it was
    // last given: a default block yields 0 steps.
    library->SetParams(ParamBlock{});
    library->GetParamPrintText(text.data());
    EXPECT_EQ(QString::fromStdU16String(std::u16string(text.data())), QStringLiteral("Came : 0 pas"));
}
