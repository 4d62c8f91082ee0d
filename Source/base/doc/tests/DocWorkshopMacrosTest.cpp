// The program's macros against the workshop's macro library, with the
// library written by a real export and read back by the wizard catalogue.
#include "FctWizardTestSupport.h"

#include "doc/IhmProjetDoc.h"

#include <gtest/gtest.h>

namespace {

class DocWorkshopMacrosTest : public FctWizardTest {
protected:
    void SetUp() override
    {
        FctWizardTest::SetUp();
        CDevBarreFonctions& bar = GetDevBarreFonctions();
        bar.DeleteAllOnglets();
        auto tab = std::make_unique<CDevBarreFonctionsOnglet>();
        tab->id = 9;
        tab->type = CDevBarreFonctionsOnglet::kMacros;
        bar.AddOnglet(std::move(tab));
        SetDevWizardCatalogue(&CFctGestModele::Instance());
    }
    void TearDown() override
    {
        project.reset();
        GetDevBarreFonctions().DeleteAllOnglets();
        SetDevWizardCatalogue(nullptr);
        FctWizardTest::TearDown();
    }

    // Exports a macro named `name` of the fixture's own program into the library.
    void Export(const QString& identifier, const QString& name)
    {
        CFctMacroDef* definition = MakeDefinition(static_cast<std::uint16_t>(++macros), identifier);
        definition->SetMacroName(name);
        CFctMacro* macro = AddMacro(definition, static_cast<std::uint8_t>(macros));
        definition->BuildPicture();
        GraphicOf(macro);
        QString error;
        ASSERT_TRUE(definition->ExportToWizardFolder(macro, drag, error)) << error.toStdString();
    }

    // A project whose program holds a macro named `name`; `extraPin` makes
    // its content differ from the library's.
    void Project(const QString& name, bool extraPin)
    {
        project = std::make_unique<CIhmProjetDoc>();
        ASSERT_TRUE(project->OnNewDocument());
        auto* program = dynamic_cast<CFctGraphe*>(static_cast<IBaseDocument&>(*project).GetGraphe());
        ASSERT_NE(program, nullptr);
        CFctGraphe* own = std::exchange(graph, program);
        CFctMacroDef* definition = LibraryLikeDefinition(static_cast<std::uint16_t>(++macros));
        definition->SetMacroName(name);
        if (extraPin)
            definition->AddPin(Pin(kPinGroupOutput, 0, 0));
        AddMacro(definition, static_cast<std::uint8_t>(macros));
        graph = own;
        SetActiveProjetDoc(&document);
    }

    // The blocks and pins of MakeDefinition as the library gives them back:
    // a transfer carries no links between the inner blocks.
    CFctMacroDef* LibraryLikeDefinition(std::uint16_t number)
    {
        auto* definition = new CFctMacroDef(number);
        definition->SetDocument(&document);
        definition->SetIdentifier(QStringLiteral("ABC"));
        definition->AddFonction(NewBlock(31, 0));
        definition->AddFonction(NewBlock(31, 1));
        definition->AddFonction(NewBlock(30, 2));
        definition->AddPin(Pin(kPinGroupInput, 0, 0));
        definition->AddPin(Pin(kPinGroupInput, 0, 1));
        definition->AddPin(Pin(kPinGroupInput, 1, 1));
        definition->AddPin(Pin(kPinGroupInput, 2, 0));
        definition->AddPin(Pin(kPinGroupOutput, 1, 0));
        definition->AddPin(Pin(kPinGroupPs, 2, 0));
        return definition;
    }

    std::unique_ptr<CIhmProjetDoc> project;
    int macros = 0;
};

TEST_F(DocWorkshopMacrosTest, ProgramMacrosOfOtherContentDisableTheLibrarys)
{
    Export(QStringLiteral("ABC"), QStringLiteral("Adder"));
    Export(QStringLiteral("DEF"), QStringLiteral("Other"));
    CFctWizardMacro* adder = CFctGestWizard::Instance().FindByName(QStringLiteral("ABC"));
    CFctWizardMacro* other = CFctGestWizard::Instance().FindByName(QStringLiteral("DEF"));
    ASSERT_NE(adder, nullptr);
    ASSERT_NE(other, nullptr);

    struct Case {
        const char* name;
        QString programMacro;
        bool differs;
        QStringList listed;
    };
    const Case cases[] = {
        {"same name, same content", QStringLiteral("Adder"), false, {}},
        {"same name, other content", QStringLiteral("Adder"), true, {QStringLiteral("Adder")}},
        {"no macro of the library's names", QStringLiteral("Mine"), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project(c.programMacro, c.differs);
        QStringList names = {QStringLiteral("stale")};
        EXPECT_EQ(project->CheckWorkshopMacros(names), c.listed.isEmpty());
        EXPECT_EQ(names, c.listed);
        // Only a listed macro made by the workshop is taken out of the palette.
        EXPECT_EQ(adder->IsOffered(), c.listed.isEmpty());
        EXPECT_TRUE(other->IsOffered());
        const CFctMacroDescription* entry =
            CFctMacroList::Instance().FindByKey(CFctMacroList::Instance().FindKeyByName(QStringLiteral("ABC")));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->enabled, c.listed.isEmpty() ? 1 : 0);
    }
}

}  // namespace
