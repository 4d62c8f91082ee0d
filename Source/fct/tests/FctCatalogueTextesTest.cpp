// The block-name catalogue: grammar, errors, the scrambled file and the
// catalogue delivered with the program.
#include "FctTestSupport.h"

#include "K52Entries.h"
#include "dev/DevCatalogueFile.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"
#include "dev/DevEncrypt.h"
#include "dev/DevTempFolder.h"
#include "fct/FctCatalogueTextes.h"
#include "fct/FctModelBlock.h"
#include "platform/Module.h"
#include "platform/ScriptedMessageHost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace fct_catalogue_textes_test {

// A block of any type number that records the texts the catalogue gives it.
class CatalogueBlock : public CFctBase {
public:
    // Copies the record instead of keeping a reference, so a caller may refill one record for the
    // next type, as AddBuiltInTypes does.
    CatalogueBlock(std::uint16_t type, const BlockModelRecord& model)
        : m_type(type), m_model(std::make_unique<BlockModelRecord>(model)) {}
    std::uint16_t GetType() const override { return m_type; }
    k52::platform::PictureHandle GetIconBitmap() override { return {}; }
    k52::platform::PictureHandle GetPicture(int) override { return {}; }
    k52::platform::PictureHandle GetActivePicture(int) override { return {}; }
    bool HasActivePicture(int) override { return false; }
    int GetPictureCount() override { return 0; }
    int GetPictureIndex() override { return 0; }
    QString GetName() override { return {}; }
    QString GetChoiceName(std::uint8_t) override { return {}; }
    void SetFamily(std::uint32_t) override {}
    // Reports success without asking a model source: the record came with the constructor.
    // FreeModel likewise leaves it in place, so a pointer from GetModel stays good as long as the
    // block lives.
    int LoadModel() override { return 1; }
    void FreeModel() override {}
    BlockModelRecord* GetModel() const override { return m_model.get(); }
    // Hands back the label list exactly as the catalogue gave it, pin prefixes included; text2
    // serves the inputs and text3 the outputs.
    void GetInputLabels(QString& text) override { text = text2; }
    void GetOutputLabels(QString& text) override { text = text3; }
    // Replaces the texts of an earlier load instead of adding to them. After two catalogues the
    // block holds the texts of the second and given is 2.
    void SetCatalogueTexts(const QString& a, const QString& b, const QString& c) override
    {
        text1 = a;
        text2 = b;
        text3 = c;
        ++given;
    }

    // text1 is "name;title", followed by one "key;text" line for each choice. text2 and text3 are
    // the input and output labels joined by semicolons, such as "I1L_A;I2L_B_C", still with their
    // underscores.
    QString text1, text2, text3;
    // Counts the deliveries, so a test can tell a type the reader did not reach from one that
    // received empty texts.
    int given = 0;

private:
    std::uint16_t m_type;
    std::unique_ptr<BlockModelRecord> m_model;
};

class FctCatalogueTextesTest : public FctTest {
protected:
    // The three types differ in their pins, which decide the label lines the reader looks for
    // after an entry: 250 has an input and an output, 251 an output alone, 252 two inputs and no
    // output.
    void SetUp() override
    {
        FctTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        // The host is registered by address, so TearDown has to take it out again before the
        // fixture's members are destroyed.
        k52::platform::SetMessageHost(&messages);
        Add(250, TestModel("ONE").Input("I1L").Output("O1R").Record());
        Add(251, TestModel("SOURCE").Output("O1R").Record());
        Add(252, TestModel("SINK").Input("I1L").Input("I2L").Record());
    }
    void TearDown() override
    {
        k52::platform::SetMessageHost(nullptr);
        // A load that succeeds sets a tab table shared by the whole process; without this reset
        // the names would reach the next test.
        ResetFctTabNames();
        FctTest::TearDown();
    }

    // Adding a type that is already there destroys its earlier block, so no pointer to that block
    // may be kept across the call.
    void Add(std::uint16_t type, const BlockModelRecord& model)
    {
        blocks[type] = std::make_unique<CatalogueBlock>(type, model);
    }

    // Every type of the program folder's block-model library, in place of
    // the fixture's own; false when the library cannot be bound.
    bool AddBuiltInTypes();

    // The catalogue reaches the blocks through this lookup, which lends a plain pointer while the
    // map keeps ownership. An absent type gives null, which the reader reports as a bad entry. The
    // lookup captures the fixture, so the catalogue must not outlive it.
    std::unique_ptr<CFctCatalogueTextes> MakeCatalogue()
    {
        auto catalogue = std::make_unique<CFctCatalogueTextes>([this](std::uint16_t type) -> CFctBase* {
            const auto found = blocks.find(type);
            return found == blocks.end() ? nullptr : found->second.get();
        });
        // Matches the VERSION 1.2 line of kHeader. A test that loads a delivered catalogue sets
        // the version again.
        catalogue->SetExpectedVersion(1, 2);
        return catalogue;
    }

    // Writes the scrambled form of the text; returns the plain name to load.
    QString Deliver(const QByteArray& text)
    {
        // The caller loads the .tk7 name although the .ek7 file is the one written: the reader
        // works out the scrambled name itself. Each call overwrites the same file, so a text has
        // to be loaded before the next one is delivered.
        const QString plain = m_folder.filePath(QStringLiteral("K7TxtCls_0.tk7"));
        QByteArray scrambled;
        // EXPECT is used here because the ASSERT macros return without a value and cannot stand in
        // a function that returns one.
        EXPECT_TRUE(CDevEncrypt().Scramble(text, scrambled));
        QFile file(m_folder.filePath(QStringLiteral("K7TxtCls_0.ek7")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(scrambled);
        return plain;
    }

    // Loading unscrambles the file into a readable copy in the private temporary folder. This
    // looks for such a copy by the start of its name, to show that a load has removed its own,
    // also after an error.
    static bool PlainCopyLeft()
    {
        return !QDir(k52::dev::DevPrivateTempFolder()).entryList({QStringLiteral("K7TxtCls*")}, QDir::Files).isEmpty();
    }

    // Guards the empty list, on which back() would be undefined. The failure texts call this even
    // when no message was shown.
    QString LastMessage() const { return messages.shown().empty() ? QString() : messages.shown().back().text; }

    std::map<std::uint16_t, std::unique_ptr<CatalogueBlock>> blocks;
    k52::platform::ScriptedMessageHost messages;

private:
    QTemporaryDir m_folder;
};

// Holds the version line and the line that opens the block-name section, so a test text goes on
// directly with its first entry and has to close the section itself.
const QByteArray kHeader = "$ test $\nCATALOGUEK5 DATE 01/12/2026 VERSION 1.2\nCATALOGUE_DES_NOMS_DE_FONCTIONS_STANDARD\n";

}  // namespace fct_catalogue_textes_test
using namespace fct_catalogue_textes_test;

TEST_F(FctCatalogueTextesTest, EntriesGiveNamesChoicesAndLabelsToTheirTypes)
{
    // Spaces part the tokens and an underscore stands for a space inside one: "250 Un_bloc
    // Bloc_de_test" gives the name "Un bloc" and the title "Bloc de test". Pin labels keep their
    // underscores, as the first one ends the pin's name. The choices, when there are some, come
    // after the label lines.
    const QByteArray text = kHeader +
                            "250 Un_bloc Bloc_de_test\n"
                            "I1L_Entree_de_comptage\n"
                            "O1R_Sortie\n"
                            "CHOIX\n"
                            "A Choix_A\n"
                            "B_2 Choix_B\n"
                            "FIN_CHOIX\n"
                            "251 Source Source_de_valeur\n"
                            "O1R_Valeur O2R_Autre\n"
                            "252 Puits Puits_de_test\n"
                            "I1L_A I2L_B_C\n"
                            "FIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\n";
    auto catalogue = MakeCatalogue();
    EXPECT_EQ(catalogue->Load(Deliver(text)), 1);
    EXPECT_TRUE(messages.shown().empty()) << LastMessage().toStdString();

    EXPECT_EQ(blocks[250]->text1, QStringLiteral("Un bloc;Bloc de test\nA;Choix A\nB 2;Choix B"));
    EXPECT_EQ(blocks[250]->text2, QStringLiteral("I1L_Entree_de_comptage"));
    EXPECT_EQ(blocks[250]->text3, QStringLiteral("O1R_Sortie"));
    EXPECT_EQ(blocks[251]->text1, QStringLiteral("Source;Source de valeur"));
    // Type 251 has no inputs, so its first label line is already that of the outputs.
    EXPECT_TRUE(blocks[251]->text2.isEmpty());
    // The model has a single output, yet both labels are kept: a label line is taken whole, even
    // beyond the pin count.
    EXPECT_EQ(blocks[251]->text3, QStringLiteral("O1R_Valeur;O2R_Autre"));
    EXPECT_EQ(blocks[252]->text2, QStringLiteral("I1L_A;I2L_B_C"));
    // Type 252 has no outputs, so the line after its inputs must be read as the end of the section
    // and not as labels.
    EXPECT_TRUE(blocks[252]->text3.isEmpty());
    EXPECT_FALSE(PlainCopyLeft());
    EXPECT_TRUE(catalogue->TabNames().empty()) << "no tab section";
}

// A type that no block takes the texts of is read by its model's pin
// counts: its label lines are passed over, its texts kept by no one, and the
// entries after it read as they are; a type without either is an error.
TEST_F(FctCatalogueTextesTest, ATypeWithoutABlockIsReadByItsModelsPinCounts)
{
    // Type 300 has two inputs, one output and one further pin, 301 has no pins and 302 a single
    // output. None of them is in the blocks map, so the lookup returns null for each.
    models.Provide(300, TestModel("INNER").Input("I1L").Input("I2L").Output("O1R").Ps("P1R"));
    models.Provide(301, TestModel("SILENT"));
    models.Provide(302, TestModel("DRIVER").Output("O1R"));
    // MakeCatalogue passes the block lookup alone. Here the second function is given as well; the
    // reader turns to it for the pin counts when the lookup finds no block.
    const auto make = [this] {
        auto catalogue = std::make_unique<CFctCatalogueTextes>(
            [this](std::uint16_t type) -> CFctBase* {
                const auto found = blocks.find(type);
                return found == blocks.end() ? nullptr : found->second.get();
            },
            ReadModelPinCounts);
        catalogue->SetExpectedVersion(1, 2);
        return catalogue;
    };
    // The labels of 300 take two lines, the second shared by its output and its further pin. 301
    // is followed at once by a new entry, and 302 has a choice list to pass over. A miscount in
    // one of them would make the reader take a label for an entry or an entry for a label.
    const QByteArray text = kHeader +
                            "300 Interne Bloc_interne\n"
                            "I1L_A I2L_B\n"
                            "O1R_S P1R_P\n"
                            "301 Muet Sans_broches\n"
                            "302 Pilote Une_sortie\n"
                            "O1R_Pilote\n"
                            "CHOIX\n"
                            "A Choix_A\n"
                            "FIN_CHOIX\n"
                            "251 Source Source_de_valeur\n"
                            "O1R_Valeur\n"
                            "FIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\n";
    EXPECT_EQ(make()->Load(Deliver(text)), 1);
    EXPECT_TRUE(messages.shown().empty()) << LastMessage().toStdString();
    // Type 251 comes last, so its correct texts show that the reader kept in step through the
    // three types before it.
    EXPECT_EQ(blocks[251]->text1, QStringLiteral("Source;Source de valeur"));
    EXPECT_EQ(blocks[251]->text3, QStringLiteral("O1R_Valeur"));

    auto unknown = make();
    // Type 303 has neither a block nor a model. Load returns 0 for the failure, while the 0 in
    // lastErrorCode is the error type of a malformed entry and does not mean success.
    EXPECT_EQ(unknown->Load(Deliver(kHeader + "303 Inconnu Sans_modele\nFIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\n")), 0);
    EXPECT_EQ(unknown->lastErrorCode, 0);
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("303 Inconnu Sans_modele"))) << LastMessage().toStdString();
}

// The counts read without a block are those a block holding the type's
// record reports: what the source leaves unwritten reads zero, as in a fresh
// record, even right after a type that wrote it; a record whose counts no
// block can hold gives none, as no such block can be made.
TEST_F(FctCatalogueTextesTest, PinCountsWithoutABlockAreThoseOfAFreshRecord)
{
    // Four answers in one source: type 1 writes its counts, type 2 is found but writes nothing,
    // type 3 gives 200 for psCount, which is more than a block takes, and type 4 is not found.
    struct PartialSource : IFctModelSource {
        int GetModele(std::uint16_t type, BlockModelRecord* record) override
        {
            if (type == 1 || type == 3) {
                record->inputCount = 3;
                record->outputCount = 2;
                record->psCount = type == 3 ? 200 : 1;
            }
            return type <= 3 ? 1 : 0;  // type 2: found, nothing written
        }
    } source;
    // The source is a local object registered by address. The fixture's models are put back at the
    // end of the test, before it goes out of scope.
    SetFctModelSource(&source);
    // The order matters: type 2 directly follows type 1, so counts of 3, 2 and 1 left over in a
    // reused record would show up instead of zeros.
    const struct Case {
        std::uint16_t type;
        std::optional<FctPinCounts> counts;
    } cases[] = {{1, FctPinCounts{3, 2, 1}}, {2, FctPinCounts{}}, {3, std::nullopt}, {4, std::nullopt}};
    for (const Case& c : cases) {
        // The same type is read both ways, through a block and without one, and the two must agree
        // on whether there are counts as well as on their values.
        CFctModelBlock block(c.type);
        const bool made = block.LoadModel() == 1;
        EXPECT_EQ(made, c.counts.has_value()) << c.type;
        const std::optional<FctPinCounts> counts = ReadModelPinCounts(c.type);
        EXPECT_EQ(counts, c.counts) << c.type;
        if (made && counts) {
            EXPECT_EQ(*counts, (FctPinCounts{block.GetInputCount(), block.GetOutputCount(), block.GetPsCount()})) << c.type;
        }
    }
    SetFctModelSource(&models);
}

// The names of the function bar's standard tabs follow the block names; the
// last read sets the process's table, which the bar shows.
TEST_F(FctCatalogueTextesTest, TabSectionNamesTheStandardTabsInTheLanguage)
{
    // The tab section has its own opening and closing lines and comes after the block names. A
    // line holds the tab's number, its name and its tooltip.
    const QByteArray text = kHeader +
                            "251 Source Source_de_valeur\n"
                            "O1R_Valeur\n"
                            "FIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\n"
                            "CATALOGUE_DES_NOMS_D_ONGLETS\n"
                            "1 logic Logic_functions\n"
                            "7 NET_IO Network_and_Modbus\n"
                            "FIN_CATALOGUE_DES_NOMS_D_ONGLETS\n";
    // Starts from an empty table, so the names found below can only come from this load.
    ResetFctTabNames();
    auto catalogue = MakeCatalogue();
    ASSERT_EQ(catalogue->Load(Deliver(text)), 1) << LastMessage().toStdString();
    EXPECT_EQ(blocks[251]->given, 1);
    ASSERT_EQ(catalogue->TabNames().size(), 2u);
    const FctTabName* logic = FindFctTabName(1);
    ASSERT_NE(logic, nullptr);
    // Tab names are put in capitals, "logic" giving "LOGIC", while the tooltip keeps its case.
    // Underscores become spaces in both.
    EXPECT_EQ(logic->name, QStringLiteral("LOGIC"));
    EXPECT_EQ(logic->tooltip, QStringLiteral("Logic functions"));
    ASSERT_NE(FindFctTabName(7), nullptr);
    EXPECT_EQ(FindFctTabName(7)->name, QStringLiteral("NET IO"));
    EXPECT_EQ(FindFctTabName(2), nullptr);

    // A catalogue without the section leaves the bar its own names.
    auto plain = MakeCatalogue();
    // The first load left a name for tab 1. This one succeeds without a tab section and must clear
    // it, so a switch of catalogue leaves no names of the earlier one behind.
    ASSERT_EQ(plain->Load(Deliver(kHeader + "FIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\n")), 1);
    EXPECT_EQ(FindFctTabName(1), nullptr);
    ResetFctTabNames();
}

TEST_F(FctCatalogueTextesTest, BadEntriesStopReadingWithTheirErrorType)
{
    // In these cases type 0 goes with a malformed entry, 1 with a file that ends inside a section,
    // 6 with a text that is too long and 7 with another version. The number 65786 is 65536 + 250:
    // cut to 16 bits it would become 250, a type the fixture has, so the range has to be checked
    // before the number is narrowed. "NINELETTR" has nine letters, one more than a tab name may
    // have.
    struct Case {
        const char* name;
        QByteArray text;
        int type;
        // A part of the message to be shown. It is searched for in the last message, so the words
        // around it are free to change.
        const char* shown;
    } cases[] = {
        {"unknown type", kHeader + "999 Inconnu Type_inconnu\nFIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\n", 0,
         "999 Inconnu Type_inconnu"},
        {"type zero", kHeader + "0 Zero Type_zero\nFIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\n", 0, "0 Zero Type_zero"},
        {"type beyond 16 bits", kHeader + "65786 Grand Type\nFIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\n", 0, "65786"},
        {"type alone", kHeader + "251\nFIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\n", 0, "251"},
        {"third token on a choice", kHeader + "251 S T\nO1R_V\nCHOIX\nA Texte Trop\nFIN_CHOIX\n"
                                               "FIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\n", 0, "ligne 6"},
        {"other version", "CATALOGUEK5 DATE 01/12/2026 VERSION 1.3\nCATALOGUE_DES_NOMS_DE_FONCTIONS_STANDARD\n"
                          "FIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\n", 7, "La version"},
        {"file ends inside the list", kHeader + "251 S T\nO1R_V\n", 1, ""},
        {"endless label line", kHeader + "251 S T\n" + QByteArray(100000, 'O') + "\n", 6, ""},
        {"tab without tooltip", kHeader + "FIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\nCATALOGUE_DES_NOMS_D_ONGLETS\n"
                                          "1 LOGIC\nFIN_CATALOGUE_DES_NOMS_D_ONGLETS\n", 0, ""},
        {"tab id not a number", kHeader + "FIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\nCATALOGUE_DES_NOMS_D_ONGLETS\n"
                                          "X LOGIC Tip\nFIN_CATALOGUE_DES_NOMS_D_ONGLETS\n", 0, "X LOGIC Tip"},
        {"tab named twice", kHeader + "FIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\nCATALOGUE_DES_NOMS_D_ONGLETS\n"
                                      "1 A Tip\n1 B Tip\nFIN_CATALOGUE_DES_NOMS_D_ONGLETS\n", 0, "1 B Tip"},
        {"tab name over 8 characters", kHeader + "FIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\nCATALOGUE_DES_NOMS_D_ONGLETS\n"
                                                 "1 NINELETTR Tip\nFIN_CATALOGUE_DES_NOMS_D_ONGLETS\n", 6, ""},
        {"tab section not ended", kHeader + "FIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\nCATALOGUE_DES_NOMS_D_ONGLETS\n"
                                            "1 A Tip\n", 1, ""},
    };
    // Each case gets a new catalogue, so the error type of one cannot pass for that of the next.
    // The message host is shared, and for that reason the last message is the one compared.
    for (const Case& c : cases) {
        auto catalogue = MakeCatalogue();
        EXPECT_EQ(catalogue->Load(Deliver(c.text)), 0) << c.name;
        EXPECT_EQ(catalogue->lastErrorCode, c.type) << c.name;
        EXPECT_TRUE(LastMessage().contains(QString::fromUtf8(c.shown))) << c.name << ": " << LastMessage().toStdString();
        // The readable copy has to go on the error paths too, where reading stops in the middle of
        // the file.
        EXPECT_FALSE(PlainCopyLeft()) << c.name;
    }
    // Types read before the error keep their texts.
    blocks[251]->given = 0;
    auto catalogue = MakeCatalogue();
    // The result is not looked at: the load fails at type 999. What counts is that 251 was handed
    // its texts as soon as its entry was complete, so a failed load can leave the blocks partly
    // renamed.
    catalogue->Load(Deliver(kHeader + "251 Source Titre\nO1R_V\n999 X Y\n"));
    EXPECT_EQ(blocks[251]->given, 1);
}

// Without a version given, the names expect the version of the controller
// catalogue the process has read; before one is there, none matches, and the
// read makes no controller catalogue of its own.
TEST_F(FctCatalogueTextesTest, TheExpectedVersionIsThatOfTheProcessControllerCatalogue)
{
    const QByteArray text = kHeader + "251 Source Source_de_valeur\nO1R_Valeur\nFIN_CATALOGUE_DES_NOMS_DE_FONCTIONS\n";
    // Each call makes a new catalogue and sets no version on it, so the expected version has to
    // come from the process's controller catalogue at the time of the call.
    const auto read = [&] {
        CFctCatalogueTextes catalogue([this](std::uint16_t type) -> CFctBase* {
            const auto found = blocks.find(type);
            return found == blocks.end() ? nullptr : found->second.get();
        });
        const int result = catalogue.Load(Deliver(text));
        return std::pair{result, catalogue.lastErrorCode};
    };
    // Takes the controller catalogue out of the process again when the test ends, also when it
    // leaves early.
    struct Installed {
        explicit Installed(CDevCatalogue* catalogue) { SetDevCatalogue(catalogue); }
        ~Installed() { SetDevCatalogue(nullptr); }
    };

    SetDevCatalogue(nullptr);
    EXPECT_EQ(read(), (std::pair{0, 7})) << "no controller catalogue read yet";
    EXPECT_EQ(GetDevCatalogue(), nullptr);

    CDevCatalogueK52 controllers;
    // Declared after controllers and so destroyed before it: the process's pointer is cleared
    // while the object it points to still exists.
    const Installed installed(&controllers);
    // The text says 1.2, so a controller catalogue of 1.2 lets it load and one of 1.3 refuses it
    // for the minor number alone.
    for (const auto& [major, minor, result] : {std::tuple{1, 2, 1}, std::tuple{1, 3, 0}}) {
        controllers.versionMajor = std::uint16_t(major);
        controllers.versionMinor = std::uint16_t(minor);
        EXPECT_EQ(read().first, result) << major << "." << minor;
    }
}

TEST_F(FctCatalogueTextesTest, MissingScrambledFileIsReportedByItsName)
{
    auto catalogue = MakeCatalogue();
    // The folder does not exist. The load is asked for the .tk7 name, but the message must name
    // the .ek7 file, the one that is really missing.
    const QString plain = QDir::temp().filePath(QStringLiteral("k52-absent/K7TxtCls_3.tk7"));
    EXPECT_EQ(catalogue->Load(plain), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(LastMessage(), QStringLiteral("Erreur lors de l'accès au fichier : %1")
                                 .arg(QDir::temp().filePath(QStringLiteral("k52-absent/K7TxtCls_3.ek7"))));
    // A path with neither extension fails without a message.
    EXPECT_EQ(catalogue->Load(QStringLiteral("/nowhere/K7TxtCls_0.txt")), 0);
    // Still the one message of the load before: a path from which no scrambled name can be made
    // adds none.
    EXPECT_EQ(messages.shown().size(), 1u);
}

// --- The delivered catalogue -----------------------------------------------------

namespace {

// The models of the block-model library of the program folder.
class ModLogModels {
public:
    // The library is looked for in the folder named by K52_PROGRAM_DIR, or in the current one when
    // that is not set. If the library or its entry point cannot be had, m_entry stays null and
    // IsBound tells so.
    ModLogModels()
    {
        const QString folder = qEnvironmentVariable("K52_PROGRAM_DIR", QStringLiteral("."));
        if (m_module.Load((folder + u'/' + QLatin1StringView(kDc41ModuleFile)).toStdString()))
            m_entry = m_module.EntryAs<std::remove_pointer_t<K5DC41_MODELE_LOGIQUE_FN>>("K5DC41_MODELE_LOGIQUE");
    }
    bool IsBound() const { return m_entry != nullptr; }
    // Calls through m_entry without a check, so IsBound must have returned true first. The type
    // goes in by address and the record is filled in place; false means that the library gave no
    // model for that number.
    bool Get(std::uint16_t type, BlockModelRecord& record) const
    {
        return m_entry(kDc41GetModel, nullptr, &type, &record) == kDc41Ok;
    }

private:
    // Has to live as long as m_entry is used, since the entry point lies inside the loaded
    // library.
    k52::platform::Module m_module;
    K5DC41_MODELE_LOGIQUE_FN m_entry = nullptr;
};

}  // namespace

bool FctCatalogueTextesTest::AddBuiltInTypes()
{
    // The library is needed during this call alone: Add copies each record into its block.
    const ModLogModels models;
    if (!models.IsBound())
        return false;
    // Drops types 250 to 252 of the fixture, so that a count of the blocks is a count of the
    // library's types. A library that cannot be bound returns earlier and leaves the fixture's
    // blocks as they were.
    blocks.clear();
    auto record = std::make_unique<BlockModelRecord>();
    // Type numbers have gaps, so each one in the range is asked for and those without a model are
    // passed over. The record is cleared before each request, or a field left unwritten would keep
    // the value of the type before.
    for (unsigned type = 1; type <= 190; ++type) {
        *record = {};
        if (models.Get(static_cast<std::uint16_t>(type), *record))
            Add(static_cast<std::uint16_t>(type), *record);
    }
    return true;
}

namespace {

// The header version of a delivered catalogue.
std::pair<std::uint16_t, std::uint16_t> DeliveredVersion(const QString& plainPath)
{
    // Reads no further than the header. When the copy cannot be opened both numbers stay
    // kUnknownVersion, which callers check before they rely on the result.
    CBaseCatalogue reader;
    k52::dev::DevFileRemover copy;
    std::uint16_t major = CBaseCatalogue::kUnknownVersion;
    std::uint16_t minor = CBaseCatalogue::kUnknownVersion;
    if (k52::dev::OpenCatalogueCopy(reader, plainPath, copy))
        reader.ReadHeader(&major, &minor);
    // Closed by hand because copy is declared after reader and is destroyed first: the file must
    // no longer be open when its remover runs.
    reader.CloseFile();
    return {major, minor};
}

}  // namespace

TEST_F(FctCatalogueTextesTest, DeliveredCatalogueNamesEveryBuiltInType)
{
    ASSERT_TRUE(AddBuiltInTypes());
    ASSERT_EQ(blocks.size(), 138u);

    const QString folder = qEnvironmentVariable("K52_PROGRAM_DIR", QStringLiteral(".")) + QStringLiteral("/K7Ctlg/");
    // The block names must carry the version of the controller catalogue delivered beside them, so
    // it is read from that file and no number has to be kept up to date here.
    const auto [major, minor] = DeliveredVersion(folder + QStringLiteral("K7dc15_ctlg.tk7"));
    ASSERT_NE(major, CBaseCatalogue::kUnknownVersion);
    // Both languages go into the same blocks. The second replaces the texts of the first, so the
    // checks after the loop see those of K7TxtCls_1 while given has reached 2.
    for (const char* language : {"K7TxtCls_0.tk7", "K7TxtCls_1.tk7"}) {
        const std::unique_ptr<CFctCatalogueTextes> catalogue = MakeCatalogue();
        catalogue->SetExpectedVersion(major, minor);
        EXPECT_EQ(catalogue->Load(folder + QLatin1StringView(language)), 1) << language << LastMessage().toStdString();
    }
    // The palette tells types apart by name: no two share one.
    std::map<QString, std::uint16_t> named;
    for (const auto& [type, block] : blocks) {
        EXPECT_EQ(block->given, 2) << type;
        const QString name = block->text1.section(u';', 0, 0);
        EXPECT_FALSE(name.isEmpty()) << type;
        // emplace leaves an existing entry alone and returns it, so the failure text can name the
        // type that had the name first.
        const auto [first, added] = named.emplace(name, type);
        EXPECT_TRUE(added) << type << " has the name of " << first->second << ": " << name.toStdString();
        // Two semicolons part three labels, hence the + 1. A type without inputs is left out, as
        // its empty list would count as one label.
        if (block->GetInputCount() > 0) {
            EXPECT_EQ(block->text2.count(u';') + 1, block->GetInputCount()) << type;
        }
    }
    // Sections count from 0, so section 2 is the third input; the pin's name and its underscore
    // are stripped before the comparison.
    EXPECT_EQ(CFctBase::StripUpToUnderscore(blocks[5]->text2.section(u';', 2, 2)), QStringLiteral("R"));
    // A comparison's page and its row in the parameter view name the two
    // values it compares (inputs 2 and 3), as its automatic comment does.
    for (const std::uint16_t compare : {std::uint16_t{4}, std::uint16_t{124}}) {
        const QString& labels = blocks[compare]->text2;
        EXPECT_EQ(CFctBase::StripUpToUnderscore(labels.section(u';', 1, 1)), QStringLiteral("V1")) << compare;
        EXPECT_EQ(CFctBase::StripUpToUnderscore(labels.section(u';', 2, 2)), QStringLiteral("V2")) << compare;
    }
}

// The French catalogue is Windows-1252 text: its accented letters reach the
// titles, names and pin labels as the same letters, not as two of UTF-8 or
// as the plain letters of an ASCII copy.
TEST_F(FctCatalogueTextesTest, TheFrenchCatalogueGivesItsAccentedLetters)
{
    ASSERT_TRUE(AddBuiltInTypes());
    const QString folder = qEnvironmentVariable("K52_PROGRAM_DIR", QStringLiteral(".")) + QStringLiteral("/K7Ctlg/");
    const auto [major, minor] = DeliveredVersion(folder + QStringLiteral("K7dc15_ctlg.tk7"));
    const std::unique_ptr<CFctCatalogueTextes> catalogue = MakeCatalogue();
    catalogue->SetExpectedVersion(major, minor);
    ASSERT_EQ(catalogue->Load(folder + QStringLiteral("K7TxtCls_0.tk7")), 1) << LastMessage().toStdString();

    struct Named {
        std::uint16_t type;
        const char16_t* name;
        const char16_t* title;
    };
    for (const Named& row : {Named{1, u"Alternat", u"Télérupteur à deux entrées"},
                             Named{2, u"Et", u"Fonction ET à 4 entrées"},
                             Named{30, u"Compteur/décompteur", u"Compteur et décompteur"},
                             Named{59, u"Été/hiver", u"Indicateur d'heure d'été"},
                             Named{143, u"État module", u"État d'un module d'extension"}}) {
        SCOPED_TRACE(row.type);
        // at() throws for a type the library lacks, where the [] operator would add an empty
        // pointer and the test would crash on it.
        const QString& text1 = blocks.at(row.type)->text1;
        EXPECT_EQ(text1.section(u';', 0, 0), QString::fromUtf16(row.name));
        EXPECT_EQ(text1.section(u';', 1, 1), QString::fromUtf16(row.title));
    }

    struct Labelled {
        std::uint16_t type;
        const char* pin;
        const char16_t* label;
    };
    for (const Labelled& row : {Labelled{42, "I1U", u"ENTRÉE 1 D'ÉTAPE"},
                                Labelled{44, "INV", u"Réinitialisation de la chaîne"}}) {
        SCOPED_TRACE(row.pin);
        CatalogueBlock& block = *blocks.at(row.type);
        QString label;
        for (int i = 0; i < block.GetInputCount(); ++i) {
            // The pin is found by the part of its model name before the underscore, not by a fixed
            // position. If no pin matches, label stays empty and the comparison below fails.
            if (QString::fromLatin1(block.GetInputModelName(i)).section(u'_', 0, 0) == QLatin1StringView(row.pin))
                block.GetInputLabel(i, label);
        }
        EXPECT_EQ(label, QString::fromUtf16(row.label)) << "type " << row.type;
    }
}

// The summary table and the pins name each value a block puts out: every
// output that is not a bit, of every block type a person places (the INIT_
// types are instructions of the generated code), is labelled in each
// language, so that no value reads " = 0" with nothing before it. The
// integer input is the one left out: its symbol fills its block, and a label
// over it would push the symbol aside at the smaller zooms.
TEST_F(FctCatalogueTextesTest, EveryValueOutputIsLabelledInEachLanguage)
{
    constexpr std::uint16_t kIntegerInput = 60;
    const QString folder = qEnvironmentVariable("K52_PROGRAM_DIR", QStringLiteral(".")) + QStringLiteral("/K7Ctlg/");
    const auto [major, minor] = DeliveredVersion(folder + QStringLiteral("K7dc15_ctlg.tk7"));
    ASSERT_NE(major, CBaseCatalogue::kUnknownVersion);
    for (const char* language : {"K7TxtCls_0.tk7", "K7TxtCls_1.tk7"}) {
        SCOPED_TRACE(language);
        // The blocks are made anew for each language, so a label left from the first cannot hide
        // one that the second lacks.
        ASSERT_TRUE(AddBuiltInTypes());
        const std::unique_ptr<CFctCatalogueTextes> catalogue = MakeCatalogue();
        catalogue->SetExpectedVersion(major, minor);
        ASSERT_EQ(catalogue->Load(folder + QLatin1StringView(language)), 1) << LastMessage().toStdString();
        for (const auto& [type, block] : blocks) {
            if (std::string_view(block->GetModel()->name).starts_with("INIT_") || type == kIntegerInput)
                continue;
            for (int i = 0; i < block->GetOutputCount(); ++i) {
                const std::int32_t kind = block->GetOutputKind(i);
                // Both kinds of bit are passed over, as the rule concerns outputs that carry a
                // value.
                if (kind == kKindFlagBit || kind == kKindBit)
                    continue;
                QString label;
                block->GetOutputLabel(i, label);
                // A label made of spaces alone counts as missing, since it would look the same on
                // the screen.
                EXPECT_FALSE(label.trimmed().isEmpty())
                    << "type " << type << ", output " << block->GetOutputModelName(i) << " of kind " << kind;
            }
        }
    }
}

namespace {

// The pin model names of a label list ("I1L_Count;I2L_" gives "I1L;I2L").
QStringList PinKeys(const QString& labels)
{
    QStringList keys;
    // Empty parts give no key, so a list without labels yields an empty list. A pin without a
    // text, as "I2L_", still gives its key, which is why missing texts are compared apart from the
    // keys.
    for (const QString& token : labels.split(u';', Qt::SkipEmptyParts))
        keys << token.section(u'_', 0, 0);
    return keys;
}

}  // namespace

// Each language's catalogue, read on its own, names the same types with the
// same pins and the same standard tabs: nothing falls back to French in the
// English workshop, and every line is in the reader's grammar (it loads).
TEST_F(FctCatalogueTextesTest, TheFrenchAndEnglishCataloguesHaveTheSameKeys)
{
    const ModLogModels models;
    ASSERT_TRUE(models.IsBound());
    const QString folder = qEnvironmentVariable("K52_PROGRAM_DIR", QStringLiteral(".")) + QStringLiteral("/K7Ctlg/");
    const auto [major, minor] = DeliveredVersion(folder + QStringLiteral("K7dc15_ctlg.tk7"));
    ASSERT_NE(major, CBaseCatalogue::kUnknownVersion);

    // Two complete sets of blocks have to exist side by side for the comparison, so this test
    // fills its own instead of the fixture's map.
    struct Read {
        std::map<std::uint16_t, std::unique_ptr<CatalogueBlock>> blocks;
        FctTabNames tabs;
    };
    const auto readLanguage = [&](const char* file) {
        Read read;
        auto record = std::make_unique<BlockModelRecord>();
        for (unsigned type = 1; type <= 190; ++type) {
            *record = {};
            if (models.Get(static_cast<std::uint16_t>(type), *record))
                read.blocks[static_cast<std::uint16_t>(type)] = std::make_unique<CatalogueBlock>(type, *record);
        }
        CFctCatalogueTextes catalogue([&read](std::uint16_t type) -> CFctBase* {
            const auto found = read.blocks.find(type);
            return found == read.blocks.end() ? nullptr : found->second.get();
        });
        catalogue.SetExpectedVersion(major, minor);
        EXPECT_EQ(catalogue.Load(folder + QLatin1StringView(file)), 1) << file << ": " << LastMessage().toStdString();
        // Copied out here because the catalogue ends with this call, and the process's own table
        // holds just the names of the last load.
        read.tabs = catalogue.TabNames();
        return read;
    };
    const Read french = readLanguage("K7TxtCls_0.tk7");
    const Read english = readLanguage("K7TxtCls_1.tk7");
    ResetFctTabNames();

    for (const auto& [type, frenchBlock] : french.blocks) {
        // Both sets are made from the same library models, so a type found in one is in the other.
        const CatalogueBlock& englishBlock = *english.blocks.at(type);
        SCOPED_TRACE(type);
        EXPECT_EQ(englishBlock.given, frenchBlock->given);
        // A type that neither language names has no texts to compare; the line above has already
        // required that the two agree on this.
        if (frenchBlock->given == 0)
            continue;
        const QString name = englishBlock.text1.section(u';', 0, 0);
        // When there are choices, the part between the first two semicolons runs on into the first
        // choice's key: "Un bloc;Bloc de test\nA;Choix A" gives "Bloc de test\nA". Cutting at the
        // line break leaves the title.
        const QString title = englishBlock.text1.section(u';', 1, 1).section(u'\n', 0, 0);
        EXPECT_FALSE(name.trimmed().isEmpty());
        EXPECT_FALSE(title.trimmed().isEmpty());
        // Each choice adds one line to text1, so equal numbers of line breaks mean equal numbers
        // of choices.
        EXPECT_EQ(englishBlock.text1.count(u'\n'), frenchBlock->text1.count(u'\n')) << "the same choices";
        EXPECT_EQ(PinKeys(englishBlock.text2), PinKeys(frenchBlock->text2));
        EXPECT_EQ(PinKeys(englishBlock.text3), PinKeys(frenchBlock->text3));
        // A pin the French catalogue labels is labelled in English too.
        const QStringList frenchLabels = (frenchBlock->text2 + u';' + frenchBlock->text3).split(u';');
        const QStringList englishLabels = (englishBlock.text2 + u';' + englishBlock.text3).split(u';');
        for (qsizetype i = 0; i < frenchLabels.size(); ++i) {
            // The words differ between the languages, so the comparison is whether a text is there
            // at all once the pin's name is stripped.
            EXPECT_EQ(CFctBase::StripUpToUnderscore(englishLabels[i]).isEmpty(),
                      CFctBase::StripUpToUnderscore(frenchLabels[i]).isEmpty())
                << frenchLabels[i].toStdString() << " / " << englishLabels[i].toStdString();
        }
    }
    // The AND block, the commonest in a tooltip, is named in English.
    EXPECT_EQ(english.blocks.at(2)->text1.section(u';', 0, 0), QStringLiteral("And"));

    ASSERT_FALSE(french.tabs.empty());
    // With equal sizes, finding each French number among the English tabs below is enough to show
    // that the two sets are the same.
    ASSERT_EQ(english.tabs.size(), french.tabs.size());
    for (const auto& [id, frenchTab] : french.tabs) {
        ASSERT_TRUE(english.tabs.contains(id)) << id;
        EXPECT_FALSE(english.tabs.at(id).name.trimmed().isEmpty()) << id;
        EXPECT_FALSE(english.tabs.at(id).tooltip.trimmed().isEmpty()) << id;
    }
    EXPECT_EQ(english.tabs.at(1).name, QStringLiteral("LOGIC"));
}
