// The standard function bar from its catalogue and the user's stored tabs.
#include "DevTestSupport.h"

#include "base/BaseBuffer.h"
#include "dev/DevBarreFonctions.h"
#include "dev/DevBarrePersonnalisee.h"
#include "dev/DevEncrypt.h"

#include <QFile>

#include <set>

namespace {

// Checks two kinds of function bar: the standard one read from a catalogue text, and the user's
// tabs kept as a byte stream. Catalogue tests start from the text below, change a few words of it,
// write it scrambled to a temporary folder and compare the warnings that loading leaves. Stream
// tests save a bar to bytes, sometimes damage them, and load them into a fresh bar. Models and
// wizards come from two in-memory fakes that the fixture registers globally before each test and
// unregisters afterwards, so a test sets the fakes' lists first and then calls the bar.
const char* const kBar = R"(CATALOGUEK5 DATE 01/12/2026 VERSION 0.1
CATALOGUE_DES_ONGLETS_STANDARDS
ONGLET ID 1 TYPE STD NOM logic BULLE Fonctions_logiques
BOUTON TYPE FCT NUMGEN 2
BOUTON TYPE FCT NUMGEN 23
FIN_ONGLET
ONGLET ID 2 TYPE SPE NOM MODELES BULLE Modeles
BOUTON TYPE FCT_M NUMGEN 300
FIN_ONGLET
ONGLET ID 3 TYPE MAC NOM MACROS BULLE Macros
FIN_ONGLET
FIN_CATALOGUE_DES_ONGLETS_STANDARDS
)";

// Stands in for the model palette with a plain vector that tests fill directly. Indexes go
// straight to the vector without a range check, so callers must stay below GetModelCount().
class FakePalette : public IDevModelPalette {
public:
    struct Model {
        std::uint16_t type;
        QString name;
        // A set, so assigning the same tab twice leaves no trace here; the assignments counter
        // exists to show such repeats.
        std::set<std::int32_t> tabs;
    };
    int GetModelCount() const override { return static_cast<int>(models.size()); }
    std::uint16_t GetModelType(int i) const override { return models[i].type; }
    QString GetModelName(int i) const override { return models[i].name; }
    bool ModelBelongsToTab(int i, std::int32_t tab) const override { return models[i].tabs.count(tab) != 0; }
    void AssignModelToTab(int i, std::int32_t tab) override
    {
        models[i].tabs.insert(tab);
        ++assignments;
    }
    std::vector<Model> models;
    int assignments = 0;
};

// Keeps a wizard's number and its name as separate fields, which lets a test present a library
// where a known name has moved to another number.
class FakeWizards : public IDevWizardCatalogue {
public:
    struct Wizard {
        std::int32_t number;
        QString name;
        std::set<std::int32_t> tabs;
    };
    int GetWizardCount() const override { return static_cast<int>(wizards.size()); }
    std::int32_t GetWizardNumber(int i) const override { return wizards[i].number; }
    QString GetWizardName(int i) const override { return wizards[i].name; }
    bool WizardLiesOnTab(int i, std::int32_t tab) const override { return wizards[i].tabs.count(tab) != 0; }
    void AssignWizardToTab(int i, std::int32_t tab) override { wizards[i].tabs.insert(tab); }
    std::vector<Wizard> wizards;
};

class DevBarreTest : public DevTest {
protected:
    void SetUp() override
    {
        DevTest::SetUp();
        // The texts are printf-style templates keyed by message number, and the expected warnings
        // are these templates filled in: 36703 with 10000, 0 and 9999 gives "L'ID 10000 n'est pas
        // valide ; il doit être défini dans la plage [0 - 9999]." A changed word here must be
        // changed in the expectations too.
        const std::pair<std::uint32_t, const char*> french[] = {
            {36603, "TAB %d"},
            {36604, "Onglet personnalisé %d"},
            {36701, "Le fichier catalogue barre d'outils n'est pas bien formé (ligne %d)."},
            {36702, "L'ID %d ne doit identifier qu'un seul onglet."},
            {36703, "L'ID %d n'est pas valide ; il doit être défini dans la plage [%d - %d]."},
            {36704, "Le nom \"%s\" ne doit être attribué qu'à un seul onglet."},
            {36705, "La taille du nom de l'onglet \"%s\" n'est pas valide : elle doit être comprise entre %d et %d "
                    "caractères."},
            {36706, "Le type \"%s\" n'est pas un type d'onglet valide."},
            {36707, "Le type \"%s\" n'est pas un type de fonction valide."},
            {36708, "L'onglet SPE doit être défini."},
            {36709, "L'onglet MAC doit être défini."},
            {36710, "Un seul onglet SPE doit être défini."},
            {36711, "Un seul onglet MAC doit être défini."},
            {36712, "La fonction de numgen %d ne doit être présente que dans un seul onglet."},
            {36714, "L'onglet MAC ne doit pas contenir de fonctions."},
            {36715, "La taille de l'info-bulle de l'onglet \"%s\" n'est pas valide : elle doit être compris entre %d "
                    "et %d caractères."},
            {36716, "Le contexte ostrane des barres personnalisés est invalide: retour aux valeurs par défaut."},
        };
        for (const auto& [number, text] : french)
            ui.texts[number] = QString::fromUtf8(text);
        // The fakes are registered by address, so a test can fill their lists after SetUp and the
        // bar code sees the new contents.
        SetDevModelPalette(&palette);
        SetDevWizardCatalogue(&wizards);
    }
    void TearDown() override
    {
        // The registered pointers refer to fixture members, so they are cleared here, before those
        // members are destroyed and leave the globals dangling.
        SetDevWizardCatalogue(nullptr);
        SetDevModelPalette(nullptr);
        DevTest::TearDown();
    }

    // Loads a bar catalogue text; the warnings it left.
    QStringList LoadBar(CDevBarreFonctions& bar, const QString& text, bool expected)
    {
        // File names are fixed, so several loads within one test overwrite each other's files in
        // the same folder.
        const QString plain = dir.filePath(QStringLiteral("plain.txt"));
        QFile file(plain);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        // Closing flushes the text to disk; ScrambleFile opens the file by its path and would
        // otherwise miss buffered bytes.
        file.close();
        // Load is given the .tk7 name although the scrambled text is written beside it as .ek7 and
        // no .tk7 file is created here. A successful load therefore also shows that the scrambled
        // file is reached from the .tk7 path.
        const QString path = dir.filePath(QStringLiteral("K7dc31_ctlg.tk7"));
        EXPECT_EQ(CDevEncrypt().ScrambleFile(plain, dir.filePath(QStringLiteral("K7dc31_ctlg.ek7"))), 0);
        // The return value is checked here against what the caller expects, which leaves the
        // function's own result free for the warnings.
        EXPECT_EQ(bar.Load(path), expected);
        QStringList warnings;
        bar.GetWarnings(warnings);
        return warnings;
    }

    QByteArray Store(const CDevBarrePersonnalisee& bar)
    {
        // Saving runs twice: a first pass into a counting buffer gives the length, then a second
        // pass writes into an array of exactly that size. Save must produce the same number of
        // bytes both times.
        CBaseBufferTaille counter(kBaseMediumFile);
        bar.Save(counter);
        QByteArray bytes(static_cast<qsizetype>(counter.GetCount()), '\0');
        CBaseBuffer stream(true, kBaseMediumFile);
        // The stream works on the array's own memory, so the array must keep its size and stay
        // alive until the second Save is done.
        stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        bar.Save(stream);
        return bytes;
    }

    // Takes the bytes by value because the stream needs a writable pointer; data() on this copy
    // detaches it, and the caller's array stays as it was.
    bool Restore(CDevBarrePersonnalisee& bar, QByteArray bytes)
    {
        CBaseBuffer stream(false, kBaseMediumFile);
        stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return bar.Load(stream);
    }

    QTemporaryDir dir;
    FakePalette palette;
    FakeWizards wizards;
    const QString catalogue = QString::fromUtf8(kBar);
};

TEST_F(DevBarreTest, AValidBarLoadsWithoutWarnings)
{
    CDevBarreFonctions bar;
    EXPECT_TRUE(LoadBar(bar, catalogue, true).isEmpty());
    EXPECT_EQ(bar.versionMinor, 1);
    ASSERT_EQ(bar.Onglets().size(), 3u);
    const CDevBarreFonctionsOnglet& logic = *bar.Onglets()[0];
    // The catalogue says "logic" and "Fonctions_logiques": loading puts the name in capitals and
    // turns the tooltip's underscores into spaces.
    EXPECT_EQ(logic.name, QStringLiteral("LOGIC"));
    EXPECT_EQ(logic.tooltip, QStringLiteral("Fonctions logiques"));
    EXPECT_EQ(logic.Boutons().size(), 2u);
    // The result is the tab's ID, not its index: function 23 stands in the tab with ID 1, which is
    // at index 0.
    EXPECT_EQ(bar.FindOngletOfFunction(CDevBarreFonctionsOngletBouton::kFunction, 23), 1);
    EXPECT_EQ(bar.FindOngletOfFunction(CDevBarreFonctionsOngletBouton::kFunction, 99), 2);  // the SPE tab
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DevBarreTest, BrokenRulesBecomeWarnings)
{
    // Builds a variant of the valid catalogue by applying the replacements in order to a copy. The
    // check that each pattern is present stops a misspelt one from silently testing the unchanged
    // text. A replacement affects every occurrence, hence patterns such as "ID 1 " that carry
    // enough context to hit one place.
    const auto with = [&](std::initializer_list<std::pair<const char*, const char*>> changes) {
        QString text = catalogue;
        for (const auto& [from, to] : changes) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(from)));
            text.replace(QString::fromUtf8(from), QString::fromUtf8(to));
        }
        return text;
    };
    struct Case {
        const char* what;
        QString text;
        QStringList warnings;
    };
    const std::vector<Case> cases = {
        {"unknown tab type", with({{"TYPE STD", "TYPE XYZ"}}),
         {QStringLiteral("Le type \"XYZ\" n'est pas un type d'onglet valide.")}},
        {"unknown button kind", with({{"TYPE FCT NUMGEN 23", "TYPE ABC NUMGEN 23"}}),
         {QStringLiteral("Le type \"ABC\" n'est pas un type de fonction valide.")}},
        {"empty bar",
         QStringLiteral("CATALOGUEK5 DATE 01/12/2026 VERSION 0.1\nCATALOGUE_DES_ONGLETS_STANDARDS\n"
                        "FIN_CATALOGUE_DES_ONGLETS_STANDARDS\n"),
         {QStringLiteral("L'onglet SPE doit être défini."), QStringLiteral("L'onglet MAC doit être défini.")}},
        {"two tabs named LOGIC", with({{"NOM MODELES", "NOM LOGIC"}, {"NOM logic", "NOM LOGIC"}}),
         {QStringLiteral("Le nom \"LOGIC\" ne doit être attribué qu'à un seul onglet.")}},
        {"id 10000", with({{"ID 1 ", "ID 10000 "}}),
         {QStringLiteral("L'ID 10000 n'est pas valide ; il doit être défini dans la plage [0 - 9999].")}},
        {"id twice", with({{"ID 2 ", "ID 1 "}}), {QStringLiteral("L'ID 1 ne doit identifier qu'un seul onglet.")}},
        {"button in two tabs", with({{"BOUTON TYPE FCT_M NUMGEN 300", "BOUTON TYPE FCT NUMGEN 2\nBOUTON TYPE FCT NUMGEN 2"}}),
         {QStringLiteral("La fonction de numgen 2 ne doit être présente que dans un seul onglet.")}},
        {"button on the macro tab", with({{"NOM MACROS BULLE Macros\n", "NOM MACROS BULLE Macros\nBOUTON TYPE WZD NUMGEN 4\n"}}),
         {QStringLiteral("L'onglet MAC ne doit pas contenir de fonctions.")}},
        {"nine-character name", with({{"NOM MACROS", "NOM MACROS123"}}),
         {QStringLiteral("La taille du nom de l'onglet \"MACROS123\" n'est pas valide : elle doit être comprise "
                         "entre 1 et 8 caractères.")}},
        {"two SPE tabs", with({{"TYPE STD", "TYPE SPE"}}), {QStringLiteral("Un seul onglet SPE doit être défini.")}},
        {"syntax error inside a tab", with({{"BOUTON TYPE FCT NUMGEN 23", "BOUTON TYPE FCT NUMERO 23"}}),
         {QStringLiteral("Le fichier catalogue barre d'outils n'est pas bien formé (ligne 5).")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bar for each row, so tabs and warnings from the previous row cannot leak into this
        // one.
        CDevBarreFonctions bar;
        // The whole list is compared, so an extra warning or a different order fails as well as a
        // missing one.
        EXPECT_EQ(LoadBar(bar, c.text, false), c.warnings);
    }
    // The tabs read before a syntax error stay in the bar.
    CDevBarreFonctions bar;
    // The error lies in the second tab. The first is already complete and stays, while the tab
    // being read is dropped, which leaves one.
    LoadBar(bar, with({{"BOUTON TYPE FCT_M NUMGEN 300", "BOUTON"}}), false);
    EXPECT_EQ(bar.Onglets().size(), 1u);

    // A bar catalogue of another major version is a catalogue error.
    CDevBarreFonctions other;
    EXPECT_TRUE(LoadBar(other, with({{"VERSION 0.1", "VERSION 1.0"}}), false).isEmpty());
    // A version mismatch is reported through the error code and a message box, not through the
    // warning list, which is empty here.
    EXPECT_EQ(other.lastErrorCode, 4);
    // The messages were not reset during this test, so a count of one also proves that the rule
    // violations above showed no message box.
    EXPECT_EQ(messages.shown().size(), 1u);
}

TEST_F(DevBarreTest, MacroAndModelTabs)
{
    CDevBarreFonctions bar;
    LoadBar(bar, catalogue, true);
    // Wizards 1 and 4 both start without a tab and wizard 5 already lies on tab 3, the macro tab.
    // Two buttons are expected, the first for number 4: wizard 1 is left out and its tab set stays
    // empty.
    wizards.wizards = {{1, QStringLiteral("Minuterie"), {}}, {4, QStringLiteral("Pompe"), {}},
                       {5, QStringLiteral("Eclairage"), {3}}};
    bar.FillMacroTab();
    const CDevBarreFonctionsOnglet* macros = bar.FindOngletByType(CDevBarreFonctionsOnglet::kMacros);
    ASSERT_EQ(macros->Boutons().size(), 2u);
    EXPECT_EQ(macros->Boutons()[0]->number, 4);
    EXPECT_EQ(macros->Boutons()[0]->kind, CDevBarreFonctionsOngletBouton::kWizard);
    EXPECT_TRUE(wizards.wizards[1].tabs.count(3));
    EXPECT_TRUE(wizards.wizards[0].tabs.empty());

    // Three situations for the model tab, whose ID is 2: 300 already has a button from the
    // catalogue, 301 belongs to the tab but has none, and 302 belongs to tab 1. Just 301 is added
    // and reported, as its name followed by its number.
    palette.models = {{300, QStringLiteral("DEJA"), {2}}, {301, QStringLiteral("NOUVEAU"), {2}},
                      {302, QStringLiteral("AILLEURS"), {1}}};
    QStringList added;
    bar.FillModelTab(added);
    EXPECT_EQ(added, QStringList{QStringLiteral("NOUVEAU (301)")});
    EXPECT_TRUE(bar.FindOnglet(2)->HasBouton(301, CDevBarreFonctionsOngletBouton::kFunctionModel));

    CDevBarreFonctions empty;
    // Without an SPE tab there is nothing to fall back on, and 0 stands for "no tab". In the full
    // catalogue an unknown function gave 2 instead.
    EXPECT_EQ(empty.FindOngletOfFunction(0, 2), 0);
    empty.FillMacroTab();  // no macro tab: nothing happens
}

TEST_F(DevBarreTest, InsertingButtons)
{
    CDevBarreFonctionsOnglet tab;
    for (int i = 0; i < 3; ++i)
        tab.AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(i, 0));
    // Valid positions run from 0 to the current count, and -1 also appends. With three buttons,
    // position 5 is refused and position 3 puts 11 at the end.
    EXPECT_FALSE(tab.InsertBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(10, 0), 5));
    EXPECT_TRUE(tab.InsertBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(11, 0), 3));
    EXPECT_TRUE(tab.InsertBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(12, 0), -1));
    EXPECT_TRUE(tab.InsertBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(13, 0), 0));
    std::vector<int> numbers;
    // The walk takes no position argument, so the tab itself remembers where it is; a second walk
    // on the same tab inside this loop would disturb it.
    for (auto* button = tab.GetFirstBouton(); button; button = tab.GetNextBouton())
        numbers.push_back(button->number);
    // Starting from 0, 1, 2, button 11 goes to position 3, button 12 goes last, and 13 goes in
    // front of them. The refused 10 must not appear.
    EXPECT_EQ(numbers, (std::vector<int>{13, 0, 1, 2, 11, 12}));
    tab.RemoveBouton(1, 0);
    // FindBouton returns a position: button 2 stood at position 3, and removing a button ahead of
    // it moves it to 2.
    EXPECT_EQ(tab.FindBouton(2, 0), 2);
}

TEST_F(DevBarreTest, UserTabsRoundTrip)
{
    CDevBarrePersonnalisee bar;
    bar.CreateDefaultOnglets();
    ASSERT_EQ(bar.Onglets().size(), 6u);
    // Names and tooltips count from 1 but IDs from 10000, so the tab at index 2 has ID 10002. That
    // keeps user tabs above the 0 to 9999 range allowed for catalogue tabs.
    EXPECT_EQ(bar.Onglets()[5]->name, QStringLiteral("TAB 6"));
    EXPECT_EQ(bar.Onglets()[0]->tooltip, QStringLiteral("Onglet personnalisé 1"));
    EXPECT_EQ(bar.Onglets()[2]->id, 10002);
    bar.Onglets()[1]->SetNom(QStringLiteral("POMPES"));
    bar.Onglets()[1]->firstFlag = 0;
    bar.Onglets()[1]->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(23, 0));
    // Kind 2 is a wizard button and carries the wizard's name along with its number; the name has
    // to survive storing as well.
    bar.Onglets()[1]->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(4, 2, QStringLiteral("Pompe")));

    CDevBarrePersonnalisee loaded;
    ASSERT_TRUE(Restore(loaded, Store(bar)));
    ASSERT_EQ(loaded.Onglets().size(), 6u);
    const CDevBarreFonctionsOnglet& tab = *loaded.Onglets()[1];
    EXPECT_EQ(tab.name, QStringLiteral("POMPES"));
    EXPECT_EQ(tab.firstFlag, 0);
    EXPECT_EQ(tab.renamable, 1);
    EXPECT_EQ(tab.type, CDevBarreFonctionsOnglet::kUser);
    EXPECT_EQ(tab.id, 10001);
    ASSERT_EQ(tab.Boutons().size(), 2u);
    EXPECT_EQ(tab.Boutons()[1]->wizardName, QStringLiteral("Pompe"));
    // Storing the loaded bar again must give identical bytes, which covers every stored field,
    // including those not compared one by one above.
    EXPECT_EQ(Store(loaded), Store(bar));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(DevBarreTest, BrokenUserTabsGiveTheDefaults)
{
    CDevBarrePersonnalisee bar;
    bar.CreateDefaultOnglets();
    // This button has two uses: it must be gone after a failed load, and its number marks where
    // the first tab's button count lies in the stream.
    bar.Onglets()[0]->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(23, 0));
    const QByteArray good = Store(bar);
    // Returns a copy with four bytes replaced, lowest byte first, so the valid stream can be
    // reused. The value 0x40000000 is written as 00 00 00 40.
    const auto setDword = [](QByteArray bytes, qsizetype at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    CDevBarrePersonnalisee named;
    named.CreateDefaultOnglets();
    // Setting and storing accept a nine-letter name; the limit is enforced on loading, which is
    // why such streams can be produced simply by saving a bar.
    named.Onglets()[0]->SetNom(QStringLiteral("NEUFCHARS"));
    CDevBarrePersonnalisee unnamed;
    unnamed.CreateDefaultOnglets();
    unnamed.Onglets()[0]->SetNom(QString());
    CDevBarrePersonnalisee tooltip;
    tooltip.CreateDefaultOnglets();
    tooltip.Onglets()[3]->SetBulle(QString(65, u'x'));
    CDevBarrePersonnalisee kind;
    kind.CreateDefaultOnglets();
    kind.Onglets()[0]->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(23, 3));

    // The first four rows overwrite 32-bit words at offsets 0, 4, 8 and 12: the tab count, which
    // must be 6, and then three flags for which 2 is not accepted. The other rows are streams of
    // bars holding an invalid value.
    const std::vector<std::pair<const char*, QByteArray>> broken = {
        {"five tabs", setDword(good, 0, 5)},      {"third flag 2", setDword(good, 4, 2)},
        {"first flag 2", setDword(good, 8, 2)},   {"renamable flag 2", setDword(good, 12, 2)},
        {"nine-character name", Store(named)},    {"empty name", Store(unnamed)},
        {"65-character tooltip", Store(tooltip)}, {"button kind 3", Store(kind)},
    };
    for (const auto& [what, bytes] : broken) {
        SCOPED_TRACE(what);
        // Resetting the host for each row makes the count of one message below apply to that row
        // alone.
        messages = k52::platform::ScriptedMessageHost();
        CDevBarrePersonnalisee loaded;
        EXPECT_FALSE(Restore(loaded, bytes));
        // A failed load still leaves a usable bar. It holds the six defaults and nothing of what
        // was read before the error, so button 23 is missing from the first tab.
        ASSERT_EQ(loaded.Onglets().size(), 6u);
        EXPECT_EQ(loaded.Onglets()[0]->name, QStringLiteral("TAB 1"));
        EXPECT_TRUE(loaded.Onglets()[0]->Boutons().empty());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Le contexte ostrane des barres personnalisés est invalide: "
                                                           "retour aux valeurs par défaut."));
    }

    // A short stream, or a button count it cannot hold: the defaults, silently.
    const qsizetype firstCount = good.indexOf(QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00\x17\x00\x00\x00", 12));
    // indexOf gives -1 when the pattern is missing; stopping here keeps setDword from writing at
    // that position.
    ASSERT_GT(firstCount, 0);
    for (const QByteArray& bytes : {good.left(good.size() - 5), setDword(good, firstCount, 0x40000000)}) {
        messages = k52::platform::ScriptedMessageHost();
        CDevBarrePersonnalisee loaded;
        EXPECT_FALSE(Restore(loaded, bytes));
        EXPECT_EQ(loaded.Onglets().size(), 6u);
        // Running out of data restores the defaults without a message, whereas a value that breaks
        // a rule shows one.
        EXPECT_TRUE(messages.shown().empty());
    }
}

TEST_F(DevBarreTest, UserTabsFollowModelsAndWizards)
{
    CDevBarrePersonnalisee bar;
    bar.CreateDefaultOnglets();
    // The stored buttons decide the assignment: the tab at index 2 has ID 10002, so model 301 goes
    // there, and wizard 5 goes to 10004. Model 302 has no button and stays without a tab.
    bar.Onglets()[2]->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(301, 1));
    bar.Onglets()[4]->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(5, 2, QStringLiteral("Eclairage")));
    // This wizard is absent from the catalogue below, so its button must disappear when missing
    // wizards are removed.
    bar.Onglets()[4]->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(6, 2, QStringLiteral("Disparu")));
    palette.models = {{301, QStringLiteral("MODELE"), {}}, {302, QStringLiteral("SEUL"), {}}};
    wizards.wizards = {{5, QStringLiteral("Eclairage"), {}}};

    bar.AssignOngletsToModels();
    EXPECT_EQ(palette.models[0].tabs, std::set<std::int32_t>{10002});
    EXPECT_TRUE(palette.models[1].tabs.empty());
    EXPECT_EQ(wizards.wizards[0].tabs, std::set<std::int32_t>{10004});
    bar.AssignOngletsToModels();  // once per run
    // The counter is what reveals a repeated assignment; the tab set would look the same after a
    // second one.
    EXPECT_EQ(palette.assignments, 1);

    bar.RemoveMissingWizards();
    ASSERT_EQ(bar.Onglets()[4]->Boutons().size(), 1u);
    EXPECT_EQ(bar.Onglets()[4]->Boutons()[0]->wizardName, QStringLiteral("Eclairage"));

    // Without the wizard catalogue no wizard is known to be gone.
    SetDevWizardCatalogue(nullptr);
    bar.RemoveMissingWizards();
    // An unregistered catalogue differs from an empty one: the button stays, because its wizard
    // cannot be looked up.
    EXPECT_EQ(bar.Onglets()[4]->Boutons().size(), 1u);
}

// Stored tabs as the next run reads them: every tab holding a block or a
// wizard shows it again, and a wizard that the library now numbers
// otherwise keeps its buttons under its new number.
TEST_F(DevBarreTest, EveryStoredUserTabGetsItsBlocksAndWizardsBack)
{
    CDevBarrePersonnalisee stored;
    stored.CreateDefaultOnglets();
    stored.Onglets()[0]->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(301, 0));
    // Stored as number 1004 with the name PUMP, while the library below gives PUMP number 1003 and
    // uses 1004 for VALVE. The name must win over the number.
    stored.Onglets()[2]->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(1004, 2, QStringLiteral("PUMP")));
    stored.Onglets()[3]->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(301, 0));
    stored.Onglets()[3]->AddBouton(std::make_unique<CDevBarreFonctionsOngletBouton>(1004, 2, QStringLiteral("PUMP")));
    CDevBarrePersonnalisee bar;
    ASSERT_TRUE(Restore(bar, Store(stored)));
    palette.models = {{301, QStringLiteral("LVL"), {}}};
    wizards.wizards = {{1003, QStringLiteral("PUMP"), {}}, {1004, QStringLiteral("VALVE"), {}}};

    bar.AssignOngletsToModels();
    EXPECT_EQ(palette.models[0].tabs, (std::set<std::int32_t>{10000, 10003}));
    // PUMP's new entry gets both tabs that held its buttons. VALVE gets none, although it now has
    // the number stored in them.
    EXPECT_EQ(wizards.wizards[0].tabs, (std::set<std::int32_t>{10002, 10003}));
    EXPECT_TRUE(wizards.wizards[1].tabs.empty());
    // Both tabs are checked because renumbering must reach each button of the wizard, not just the
    // first one found.
    for (int tab : {2, 3}) {
        EXPECT_TRUE(bar.Onglets()[tab]->HasBouton(1003, 2)) << tab;
        EXPECT_FALSE(bar.Onglets()[tab]->HasBouton(1004, 2)) << "not VALVE's button: " << tab;
    }
}

}  // namespace
