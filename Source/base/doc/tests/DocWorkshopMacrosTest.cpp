// The program's macros against the workshop's macro library, with the
// library written by a real export and read back by the wizard catalogue.
#include "FctWizardTestSupport.h"

#include "dev/DevBarrePersonnalisee.h"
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
        GetDevBarrePersonnalisee().DeleteAllOnglets();
        GetDevBarrePersonnalisee().modelsAssigned = 0;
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

    // A project whose program holds a macro of that identifier and title;
    // `extraPin` makes its content differ from the library's.
    void Project(const QString& identifier, const QString& name, bool extraPin)
    {
        project = std::make_unique<CIhmProjetDoc>();
        ASSERT_TRUE(project->OnNewDocument());
        auto* program = dynamic_cast<CFctGraphe*>(static_cast<IBaseDocument&>(*project).GetGraphe());
        ASSERT_NE(program, nullptr);
        CFctGraphe* own = std::exchange(graph, program);
        CFctMacroDef* definition = MakeDefinition(static_cast<std::uint16_t>(++macros), identifier);
        definition->SetMacroName(name);
        if (extraPin)
            definition->AddPin(Pin(kPinGroupOutput, 0, 0));
        AddMacro(definition, static_cast<std::uint8_t>(macros));
        graph = own;
        SetActiveProjetDoc(&document);
    }

    std::unique_ptr<CIhmProjetDoc> project;
    int macros = 0;
};

// A library macro and a program macro pair by identifier, as the library
// knows its macros: a title may be empty, and two macros of empty titles
// are never compared. A listed macro is named by its title, else by its
// identifier.
TEST_F(DocWorkshopMacrosTest, ProgramMacrosOfOtherContentDisableTheLibrarys)
{
    Export(QStringLiteral("ABC"), QStringLiteral("Adder"));
    Export(QStringLiteral("DEF"), QString());
    Export(QStringLiteral("GHI"), QString());
    const QStringList identifiers = {QStringLiteral("ABC"), QStringLiteral("DEF"), QStringLiteral("GHI")};
    for (const QString& identifier : identifiers)
        ASSERT_NE(CFctGestWizard::Instance().FindByName(identifier), nullptr) << identifier.toStdString();

    struct Case {
        const char* name;
        QString identifier;
        QString title;
        bool differs;
        QStringList listed;
        QStringList disabled;
    };
    const Case cases[] = {
        {"same identifier, same content", QStringLiteral("ABC"), QStringLiteral("Adder"), false, {}, {}},
        {"same identifier, other content", QStringLiteral("ABC"), QStringLiteral("Adder"), true,
         {QStringLiteral("Adder")}, {QStringLiteral("ABC")}},
        {"same identifier, other content, no title", QStringLiteral("DEF"), QString(), true,
         {QStringLiteral("DEF")}, {QStringLiteral("DEF")}},
        {"same title, other identifier", QStringLiteral("XYZ"), QStringLiteral("Adder"), true, {}, {}},
        {"other identifiers, all titles empty", QStringLiteral("DEF"), QString(), false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project(c.identifier, c.title, c.differs);
        QStringList names = {QStringLiteral("stale")};
        EXPECT_EQ(project->CheckWorkshopMacros(names), c.listed.isEmpty());
        EXPECT_EQ(names, c.listed);
        // Only a listed macro made by the workshop is taken out of the palette.
        for (const QString& identifier : identifiers) {
            const bool disabled = c.disabled.contains(identifier);
            EXPECT_EQ(CFctGestWizard::Instance().FindByName(identifier)->IsOffered(), !disabled)
                << identifier.toStdString();
            const CFctMacroDescription* entry =
                CFctMacroList::Instance().FindByKey(CFctMacroList::Instance().FindKeyByName(identifier));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->enabled, disabled ? 0 : 1) << identifier.toStdString();
        }
    }
}

// The first program of a run gives the user tabs read from the last run's
// settings their macros back, and drops the buttons of macros gone since.
TEST_F(DocWorkshopMacrosTest, TheUserTabsOfTheLastRunShowTheirMacrosAgain)
{
    Export(QStringLiteral("PUMP"), QStringLiteral("Pump"));
    CFctWizardMacro* pump = CFctGestWizard::Instance().FindByName(QStringLiteral("PUMP"));
    ASSERT_NE(pump, nullptr);
    CDevBarrePersonnalisee& user = GetDevBarrePersonnalisee();
    user.CreateDefaultOnglets();
    CDevBarreFonctionsOnglet* third = user.Onglets()[2].get();
    CDevBarreFonctionsOnglet* fifth = user.Onglets()[4].get();
    third->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(pump->GetWizardId(), 2, QStringLiteral("PUMP")));
    fifth->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(1999, 2, QStringLiteral("GONE")));

    Project(QStringLiteral("MINE"), QStringLiteral("Mine"), false);
    QStringList names;
    EXPECT_TRUE(project->CheckWorkshopMacros(names));
    EXPECT_TRUE(pump->HasOwner(third));
    EXPECT_FALSE(pump->HasOwner(fifth));
    EXPECT_EQ(third->Boutons().size(), 1u);
    EXPECT_TRUE(fifth->Boutons().empty()) << "the macro that is gone";
}

}  // namespace
