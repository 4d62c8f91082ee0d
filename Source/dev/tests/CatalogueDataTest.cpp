// The reference catalogue of the program folder, loaded with registration on
// against the real block-model library. Each check is a property that
// start-up, compiling, the module choice wizard or the firmware checks rely on.
#include "DevTestSupport.h"

#include "ModLogLibrary.h"
#include "dev/DevBarreFonctions.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevExtension.h"
#include "dev/DevReferences.h"
#include "dev/DevVexa.h"
#include "shell/ProgramFolders.h"

#include <QFileInfo>

#include <map>
#include <set>

namespace {

// Block types for which the block factory has a class.
std::vector<std::uint16_t> CreatableBlockTypes()
{
    std::vector<std::uint16_t> types;
    // The ranges count both ends. The gaps take 40 of the 144 numbers (10 + 1 + 18 + 2 + 1 + 7 +
    // 1), so 104 types are returned, in ascending order. A type that gains or loses a class in the
    // factory must be changed here too, as the execution time and function bar tests both loop
    // over this list.
    for (std::uint16_t type = 1; type <= 144; ++type) {
        const bool noClass = (type >= 11 && type <= 20) || type == 41 || (type >= 62 && type <= 79) || type == 95 ||
                             type == 96 || type == 104 || (type >= 126 && type <= 132) || type == 134;
        if (!noClass)
            types.push_back(type);
    }
    return types;
}

// Loads the whole catalogue afresh for each test and sorts its devices into two lists by class.
// The lists hold plain pointers to elements of k52, so they are good only until TearDown clears
// it.
class CatalogueData : public DevTest {
protected:
    void SetUp() override
    {
        DevTest::SetUp();
        ui.texts[38130] = QStringLiteral("Contrôleur");
        ui.texts[38140] = QStringLiteral("Extension");
        // Without K52_PROGRAM_DIR the program folder is the working directory, so the tests must
        // be started there or with the variable set.
        SetExeDirectoryOverride(qEnvironmentVariable("K52_PROGRAM_DIR", QStringLiteral(".")));
        // A fatal failure here skips the test body, but TearDown still runs, so each of its steps
        // has to cope with a set-up that stopped halfway.
        ASSERT_TRUE(module.Load(ModLogLibrary::ModulePath().toStdString())) << module.error();
        real = std::make_unique<ModLogLibrary>(module);
        ASSERT_TRUE(real->IsBound());
        // The library has to be in place before Load, which registers the descriptions in it.
        SetDevModelLibrary(real.get());
        // The empty path asks for the default catalogue, and true turns registration on. On
        // failure the text of the first message box becomes the test's message, or nothing if no
        // box was shown.
        ASSERT_TRUE(k52.Load(QString(), true)) << (messages.shown().empty() ? std::string()
                                                   : messages.shown().front().text.toStdString());
        // Elements of any other class are passed over. Both lists keep the order of the catalogue.
        for (CBaseObjet* object : k52.Elements()) {
            if (auto* controller = dynamic_cast<CDevVexa*>(object))
                controllers.push_back(controller);
            else if (auto* extension = dynamic_cast<CDevExtension*>(object))
                extensions.push_back(extension);
        }
    }
    void TearDown() override
    {
        // Set-up is undone backwards: the catalogue goes first, then the global pointer to the
        // library is withdrawn before the library is destroyed. The module is unloaded last
        // because the library object was built on it.
        k52.Clear();
        SetDevModelLibrary(nullptr);
        real.reset();
        module.Unload();
        SetExeDirectoryOverride(QString());
        DevTest::TearDown();
    }

    k52::platform::Module module;
    std::unique_ptr<ModLogLibrary> real;
    CDevCatalogueK52 k52;
    std::vector<CDevVexa*> controllers;
    std::vector<CDevExtension*> extensions;
};

// Looks up each loaded device in the real library by the key it was registered under and compares
// the names, which shows that registration reached the library and did not merely report success.
TEST_F(CatalogueData, VersionsAndRegistration)
{
    EXPECT_EQ(k52.versionMajor, 1);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(QFileInfo::exists(GetCatalogueFolder() + QStringLiteral("K7dc31_ctlg.ek7")));
    // Three is the least that can cover the three communication variants required by the next
    // test.
    ASSERT_GE(controllers.size(), 3u);
    ASSERT_FALSE(extensions.empty());
    for (CDevVexa* controller : controllers) {
        SCOPED_TRACE(controller->GetReference().toStdString());
        DES_K7 registered;
        ASSERT_TRUE(real->Get(controller->GetCatalogueNumber(), registered));
        // Checked apart from the comparison below, which two empty names would also pass.
        EXPECT_STRNE(registered.NomK7, "");
        EXPECT_EQ(QString::fromLatin1(registered.NomK7), controller->GetName());
    }
    for (CDevExtension* extension : extensions) {
        SCOPED_TRACE(extension->GetReference().toStdString());
        DES_X_K5 registered;
        // Extensions are found by family and reference together, unlike controllers, which have a
        // catalogue number of their own as key.
        ASSERT_TRUE(real->GetX(static_cast<std::uint8_t>(extension->GetFamily()), extension->Record().Reference,
                               registered));
        EXPECT_EQ(QString::fromLatin1(registered.NomX), extension->GetName());
    }
}

// Checks the references and numbers as keys, then what the wizard needs to offer each controller:
// a reference it can decode and a category that lists it.
TEST_F(CatalogueData, ControllersAreUniqueCategorisedAndFilterable)
{
    std::set<QString> references;
    std::set<std::uint32_t> numbers;
    std::set<std::int32_t> variants;
    for (CDevVexa* controller : controllers) {
        const QString reference = controller->GetReference();
        SCOPED_TRACE(reference.toStdString());
        EXPECT_EQ(reference.size(), 8);
        EXPECT_TRUE(reference.startsWith(QStringLiteral("5174")));
        // insert reports false for a value already in the set, so a duplicate fails at its second
        // appearance, with its reference in the trace.
        EXPECT_TRUE(references.insert(reference).second);
        EXPECT_NE(controller->GetCatalogueNumber(), 0u);
        EXPECT_TRUE(numbers.insert(controller->GetCatalogueNumber()).second);
        variants.insert(controller->GetCommVariant());
        // The wizard's first two type boxes: 7th '0', '3' or '2' with 8th '3'.
        EXPECT_TRUE(QStringLiteral("032").contains(reference[6]));
        // With 51741103 the character at index 6 is '0' and the one at index 7 is '3', so both
        // checks pass.
        EXPECT_EQ(reference[7], u'3');
        DevReferenceFilters filters;
        controller->DecodeReferenceFilters(filters);
        EXPECT_NE(filters.supply, 0);
        EXPECT_NE(filters.size, 0);
        EXPECT_NE(filters.communication, 0);
        // The result is gathered over all categories: one that lists the reference is enough, and
        // several may.
        bool categorised = false;
        for (CBaseObjet* object : k52.Categories().Elements())
            categorised |= static_cast<CDevGroupe*>(object)->members.contains(reference);
        EXPECT_TRUE(categorised);
    }
    // Checked after the loop, since no single controller has to cover more than one variant.
    EXPECT_TRUE(variants.count(kDevCommPlain) && variants.count(kDevCommEthernet) && variants.count(kDevCommGprs));
}

// Compares each controller's memory sizes and times with fixed values and ranges. A catalogue edit
// that leaves them fails here.
TEST_F(CatalogueData, CapacitiesFitTheSimulatedController)
{
    for (CDevVexa* controller : controllers) {
        SCOPED_TRACE(controller->GetReference().toStdString());
        const DES_MEM_K7& memory = controller->Record().Memoire;
        EXPECT_EQ(memory.TailleZoneParam, 16384u);
        EXPECT_EQ(memory.VolAdrZoneParam, 2u);
        // Each pair holds the size of a variable zone and the width of its addresses, so the same
        // two checks run on all four zones.
        for (const auto& [count, width] : {std::pair{memory.TailleZoneVarProgBit, memory.VolAdrZoneVarProgBit},
                                           std::pair{memory.TailleZoneVarIntBit, memory.VolAdrZoneVarIntBit},
                                           std::pair{memory.TailleZoneVarProgMot, memory.VolAdrZoneVarProgMot},
                                           std::pair{memory.TailleZoneVarIntMot, memory.VolAdrZoneVarIntMot}}) {
            EXPECT_EQ(count, 1024u);
            // A width of 2 is what the catalogue word U16 is read as.
            EXPECT_EQ(width, 2u);
        }
        EXPECT_GT(memory.TailleZoneProg, 0u);
        EXPECT_LE(memory.TailleZoneProg, 20479u);
        EXPECT_GT(memory.TailleZoneInit, 0u);
        EXPECT_LE(memory.TailleZoneInit, 20479u);
        EXPECT_EQ(memory.Endian, 1u);
        // The slots of the three plug-in libraries together (14 + 15 + 3),
        // within the 272 of the controller's plug-in directory.
        EXPECT_GE(memory.NbSlots, 32);
        EXPECT_LE(memory.NbSlots, 272);
        // Tests the low 16 bits alone: 65536 is not zero as a whole, but would fail here.
        EXPECT_NE(memory.TaillePageFlash & 0xFFFF, 0u);
        EXPECT_LE(memory.TaillePageFlash, 4096u);

        const DES_TEMPS_K7& times = controller->Record().Temps;
        EXPECT_NE(times.IncrementCycleBaseK7, 0u);
        // Together the three checks keep 1 <= minimum <= default <= maximum, as with 1, 2 and 90.
        EXPECT_GE(times.RatioMinCycle, 1);
        EXPECT_LE(times.RatioMinCycle, times.RatioDefCycle);
        EXPECT_LE(times.RatioDefCycle, times.RatioMaxCycle);
        EXPECT_NE(times.TpsNonDispoApp, 0u);
        EXPECT_LE(times.TpsNonDispoApp, 1000u);
        EXPECT_NE(times.CategPerfK7, 0);
        // Every creatable block type has a time in the controller's category.
        for (std::uint16_t type : CreatableBlockTypes()) {
            // Starts at zero, so a lookup that reports success without filling the entry is caught
            // by the check on the time.
            ExecutionTimeEntry entry{};
            // The first missing type ends the whole test, so later types and controllers are not
            // reported until it is added.
            ASSERT_TRUE(real->GetPerfEntry(times.CategPerfK7, type, entry)) << "type " << type;
            EXPECT_NE(entry.executionTime, 0u) << "type " << type;
        }
    }
}

TEST_F(CatalogueData, OneModeTwoWithItsFirmware)
{
    for (CDevVexa* controller : controllers) {
        SCOPED_TRACE(controller->GetReference().toStdString());
        // Has to be fatal, because front() on an empty list is undefined.
        ASSERT_EQ(controller->OperatingModes().size(), 1u);
        const CDevModeFonc& mode = *controller->OperatingModes().front();
        EXPECT_EQ(mode.number, 2u);
        // Case is ignored because firmware names written in mixed case can be read in capitals,
        // K7dc27 as K7DC27.
        EXPECT_EQ(mode.firmwareName.compare(QStringLiteral("K7dc27"), Qt::CaseInsensitive), 0);
        EXPECT_FALSE(mode.texts.name.isEmpty());
        const DES_K7& record = controller->Record();
        EXPECT_EQ(record.VersFW, 1);
        EXPECT_LE(record.IdceFW, 4);
        // Only a communicating controller has to give the second pair of versions; for the others
        // the fields are not checked.
        if (controller->IsCommunicating()) {
            EXPECT_NE(record.VersBootLoadFille, 0);
            EXPECT_NE(record.VersFWFille, 0);
        }
    }
}

TEST_F(CatalogueData, ExtensionsFitTheirPlacesAndControllers)
{
    // The key is family and reference, as in the library's lookup: the same reference may stand
    // once in each family, but not twice in one.
    std::set<std::pair<std::uint32_t, QString>> keys;
    for (CDevExtension* extension : extensions) {
        const QString reference = extension->GetReference();
        SCOPED_TRACE(reference.toStdString());
        EXPECT_TRUE(extension->GetFamily() == kDevFamilyXcs1 || extension->GetFamily() == kDevFamilyXcs2);
        EXPECT_NE(extension->GetCatalogueNumber(), 0u);
        EXPECT_NE(extension->GetCatalogueNumber(), 3u);
        EXPECT_LE(extension->Record().TpsNonDispoApp, 1000u);
        EXPECT_TRUE(keys.insert({extension->GetFamily(), reference}).second);
        // One controller that accepts the extension is enough. With none, the catalogue would
        // describe an extension that fits no controller in it.
        EXPECT_TRUE(std::any_of(controllers.begin(), controllers.end(),
                                [&](CDevVexa* controller) { return controller->HasCompatibleReference(reference); }));
        // Labels are formats of the extension's number.
        EXPECT_TRUE(extension->GetIoLabel(0, true).contains(QStringLiteral("%d")));
    }
    for (const auto reference : DevReferences::kModbusAt2)
        EXPECT_NE(k52.FindDevice(QString::fromLatin1(reference), kDevKindExtension), nullptr);
}

TEST_F(CatalogueData, TextsAndCategories)
{
    for (CDevVexa* controller : controllers) {
        SCOPED_TRACE(controller->GetReference().toStdString());
        for (int i = 0; i < controller->Record().Nb_e; ++i) {
            // A missing label comes back as an empty string, which fails the check on its first
            // letter. A good one looks like "I1-Entrée 1".
            const QString label = controller->GetIoLabel(i, true);
            EXPECT_TRUE(label.startsWith(u'I') && label.contains(u'-')) << label.toStdString();
        }
        for (int i = 0; i < controller->Record().Nb_s; ++i)
            EXPECT_TRUE(controller->GetIoLabel(i, false).contains(u'-'));
    }
    // Without this an empty list of categories would pass, as the loop below would check nothing.
    ASSERT_GT(k52.Categories().GetCount(), 0);
    for (CBaseObjet* object : k52.Categories().Elements()) {
        const auto* group = static_cast<CDevGroupe*>(object);
        EXPECT_FALSE(group->title.isEmpty());
        EXPECT_TRUE(group->firstPicture.endsWith(QStringLiteral(".BMP")));
        EXPECT_FALSE(group->members.isEmpty());
    }
}

TEST_F(CatalogueData, StandardFunctionBar)
{
    // The bar is loaded from its default file, apart from the catalogue of the fixture.
    CDevBarreFonctions bar;
    ASSERT_TRUE(bar.Load(QString()));
    QStringList warnings;
    bar.GetWarnings(warnings);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    EXPECT_EQ(bar.versionMajor, 0);
    // Every block type the factory creates is on exactly one tab, but for the
    // former numbers made as another type (34 as 33, 36 as 35): a button of
    // theirs would offer that type a second time.
    const std::set<std::uint16_t> formerNumbers = {34, 36};
    for (std::uint16_t type : CreatableBlockTypes()) {
        // Counts tabs and not buttons: a type with two buttons on one tab still counts as one.
        const auto tabs = std::count_if(bar.Onglets().begin(), bar.Onglets().end(), [type](const auto& tab) {
            return tab->HasBouton(type, CDevBarreFonctionsOngletBouton::kFunction);
        });
        EXPECT_EQ(tabs, formerNumbers.contains(type) ? 0 : 1) << "type " << type;
    }
}


// The French device texts are Windows-1252 text: the wizard and the
// diagnostic show their accented letters as written.
TEST_F(CatalogueData, TheFrenchDeviceTextsGiveTheirAccentedLetters)
{
    // One controller and one extension stand for the rest. Read in another encoding, the single
    // bytes of ô, é and É would give other characters and the comparisons would fail.
    const CDevBase* controller = k52.FindDevice(QStringLiteral("51741103"), kDevKindVexa);
    ASSERT_NE(controller, nullptr);
    // The description is read upper-cased: its accents stay, on capitals.
    EXPECT_EQ(controller->GetDescription(false), QStringLiteral("CONTRÔLEUR 12 E/S"));
    // The line feed belongs to the comment: the reader ends each comment line with one.
    EXPECT_EQ(controller->GetComment(), QStringLiteral("Contrôleur autonome de 8 entrées et 4 sorties.\n"));
    EXPECT_EQ(controller->GetIoLabel(0, true), QStringLiteral("I1-Entrée 1"));
    const CDevBase* extension = k52.FindDevice(QStringLiteral("K52XMB21"), kDevKindExtension);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->GetDescription(false), QStringLiteral("EXTENSION MODBUS SÉRIE"));
    // The %d is still unfilled here; for extension number 2 the label would become "O2.1-Sortie
    // réseau".
    EXPECT_EQ(extension->GetIoLabel(0, false), QStringLiteral("O%d.1-Sortie réseau"));
}

// The English device texts name every reference the French ones name, with
// texts of their own: the English workshop's controller wizard reads English.
TEST_F(CatalogueData, TheEnglishDeviceTextsNameEveryReferenceInEnglish)
{
    // Holds copies of the texts, so that they outlive the catalogue they were read from.
    struct Texts {
        QString name, longName, description, inputs;
    };
    // Loads a second catalogue in the given language and returns its texts by reference.
    // Registration is off, as only the texts are wanted. The load check is not fatal because a
    // fatal one cannot be used in a function that returns a value.
    const auto read = [](unsigned language) {
        SetDevLanguageIndex(language);
        std::map<QString, Texts> texts;
        CDevCatalogueK52 catalogue;
        EXPECT_TRUE(catalogue.Load(QString(), false)) << "language " << language;
        // The language is a global setting, so it goes back to 0 straight after the load, before
        // anything else can depend on it.
        SetDevLanguageIndex(0);
        for (CBaseObjet* object : catalogue.Elements())
            if (auto* device = dynamic_cast<CDevBase*>(object))
                texts[device->GetReference()] = {device->GetName(), device->GetLongName(), device->GetDescription(false),
                                                 device->GetIoLabel(0, true)};
        catalogue.Clear();
        return texts;
    };
    const std::map<QString, Texts> french = read(0);
    const std::map<QString, Texts> english = read(1);
    ASSERT_FALSE(french.empty());
    // Equal sizes, together with each French reference being found in the English map, prove that
    // both hold the same references.
    ASSERT_EQ(english.size(), french.size());
    for (const auto& [reference, frenchTexts] : french) {
        SCOPED_TRACE(reference.toStdString());
        ASSERT_TRUE(english.contains(reference));
        const Texts& englishTexts = english.at(reference);
        EXPECT_EQ(englishTexts.name, frenchTexts.name) << "a reference's short name is the same in every language";
        EXPECT_FALSE(englishTexts.description.trimmed().isEmpty());
        // A device without a label for its first input must lack it in both languages.
        EXPECT_EQ(englishTexts.inputs.isEmpty(), frenchTexts.inputs.isEmpty());
        // Both spellings are needed because ignoring case does not make ô equal to O.
        for (const QString& french : {QStringLiteral("CONTROLEUR"), QStringLiteral("CONTRÔLEUR")})
            EXPECT_FALSE(englishTexts.description.contains(french, Qt::CaseInsensitive))
                << englishTexts.description.toStdString();
        for (const QString& french : {QStringLiteral("Entree"), QStringLiteral("Entrée")})
            EXPECT_FALSE(englishTexts.inputs.contains(french)) << englishTexts.inputs.toStdString();
    }
}

}  // namespace
