// The controller catalogue and its texts catalogue read from scrambled files.
#include "DevTestSupport.h"

#include "dev/DevCatalogueK52.h"
#include "dev/DevEncrypt.h"
#include "dev/DevTempFolder.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace {

// A small catalogue: one category, a group of two equivalent controllers, one
// extension, one performance category of two entries.
const char* const kCatalogue = R"(CATALOGUEK5 DATE 01/12/2026 VERSION 1.2
CATALOGUE_DES_CATEGORIES_DE_CHOIX_K5
CATEGORIE_DE_CHOIX 7
51741103
FIN_CATEGORIE_DE_CHOIX
FIN_CATALOGUE_DES_CATEGORIES_DE_CHOIX_K5
CATALOGUE_DES_CONTROLEURS_K5
DEBUT_EQUIVALENTS
51741103 11
51741203 12
FIN_EQUIVALENTS
DEBUT_CARACTERISTIQUES
5 HARD_CLOCK NO_KEYBOARD_DISPLAY 1.2.3 4.5.6 7.8.9
K7C_GPRS 2.1.0 2.2.0 2.3.0 ES_PHY
DEBUT_CONNEXIONS
ENTREES EN_BARETTE
I1_Entree TOR
I2 TOR S16
I3
FIN_ENTREES
SORTIES SEPAREES
O1 TOR PWM
FIN_SORTIES
EXTENSIONS_COMPATIBLES
NOMBRE_EXTENSIONS_EN_PARALLELE 2
NOMBRE_EXTENSIONS_K5_PARALLELE 1
K52XMB21
FIN_EXTENSIONS
FIN_CONNEXIONS
DEBUT_RESSOURCES
CONTRAINTES_MEMOIRES
PARAMETRES 16384 U16
DONNEES_SORTIES_SUR_BIT 1000 U8
DONNEES_SORTIES_SUR_BYTE 1001 U16
DONNEES_VI_BIT 1002 U32
DONNEES_VI_BYTE 1003 U16
PROGRAMME_BYTE 20479
PROGRAMME_INIT_BYTE 20000
NB_SLOTS_METIER 8
LITTLE_ENDIAN YES
TAILLE_FLASH 256
FIN_CONTRAINTES_MEMOIRES
PERFORMANCES_D_EXECUTION
CYCLE_TOTAL 10
COEF_MAX 90
COEF_MIN 1
COEF_DEFAULT 2
CYCLE_NON_DISPO 500
CATEG_PERF 1
FIN_PERFORMANCES_D_EXECUTION
FIN_RESSOURCES
DEBUT_MODEFONC 2
MODE 1.0 2 STANDARD 1.4.0 K7dc27 2.1.0
DEBUT_ES_REMARQUABLES
I2 ANA
FIN_ES_REMARQUABLES
DEBUT_EXT_REMARQUABLES
K52XMB22 INTERDITE
FIN_EXT_REMARQUABLES
DEBUT_MEMOIRES_REMARQUABLES
NB_SLOTS_METIER 4
FIN_MEMOIRES_REMARQUABLES
DEBUT_PERFORMANCES_REMARQUABLES
CATEG_PERF 1
FIN_PERFORMANCES_REMARQUABLES
DEBUT_BLOCS_REMARQUABLES
12 LIMITE 4 LETTRE:I
13 INTERDITE
14 OBSOLETE 0 EXTENSION:XCS2 NIVEAU:3
FIN_BLOCS_REMARQUABLES
FIN_MODEFONC
DEBUT_COMMUNICATION
DEBUT_MODBUS
DEBUT_VITESSE
9600
19200
FIN_VITESSE
FIN_MODBUS
DEBUT_GPRS
DEBUT_URL
apn.example.net
FIN_URL
FIN_GPRS
FIN_COMMUNICATION
FIN_CARACTERISTIQUES
FIN_CATALOGUE_K5
CATALOGUE_DES_EXTENSIONS
DEBUT_EQUIVALENTS
K52XMB22 22
K52XMB21 21
FIN_EQUIVALENTS
DEBUT_CARACTERISTIQUES
XCS1 2 1.0.0 1.2.0 1.3.0 ES_RESEAU K7dc2a
ENTREES SEPAREES
IN1 RESEAU
FIN_ENTREES
SORTIES SEPAREES
OUT1 RESEAU
FIN_SORTIES
PERFORMANCES_D_EXECUTION
CYCLE_NON_DISPO_LIE_XT 200
FIN_PERFORMANCES_D_EXECUTION
FIN_CARACTERISTIQUES
FIN_CATALOGUE_EXTENSION
CATALOGUE_DES_PERFORMANCES_K5
CATEGORIE_PERFORMANCE 1
2 1.3 AND4 4.5.6 25
23 1.0 NOT 1.0.0 10
FIN_CATALOGUE_PERFORMANCES
)";

// The texts that go with kCatalogue, under the same version. An underscore is read as a space, and
// a lone one as an empty text. Some entries are there to be ignored: the word after I2-Entree_2,
// and mode 9, which the catalogue does not have. The third input has no label on purpose.
const char* const kTexts = R"(CATALOGUEK5 DATE 01/12/2026 VERSION 1.2
CATALOGUE_DES_NOMS_DES_CATEGORIES_DE_CHOIX_K5
CATEGORIE_DE_CHOIX 7
BASE.BMP
NONE
Autonomes
FIN_CATEGORIE_DE_CHOIX
FIN_CATALOGUE_DES_NOMS_DES_CATEGORIES_DE_CHOIX_K5
CATALOGUE_DES_NOMS_DES_CONTROLEURS_K5
DEBUT_EQUIVALENTS
51741103 vx_12 Vexa_douze
51741203 VX_12R Vexa_relais
FIN_EQUIVALENTS
DEBUT_CARACTERISTIQUES
24V_DC _ Controleur_autonome
DEBUT_COMMENTAIRE
Premiere ligne.
Seconde ligne.
FIN_COMMENTAIRE
ENTREES
I1-Entree_1
I2-Entree_2 ignored
FIN_ENTREES
SORTIES
O1-Sortie
FIN_SORTIES
DEBUT_MODEFONC
2 Mode_standard
9 Absent
FIN_MODEFONC
FIN_CARACTERISTIQUES
FIN_CATALOGUE_DES_NOMS_DES_CONTROLEURS_K5
CATALOGUE_DES_NOMS_DES_EXTENSIONS
DEBUT_EQUIVALENTS
K52XMB22 XMB_22 Modbus Modbus serie
K52XMB21 XMB_21 Modbus Modbus serie
FIN_EQUIVALENTS
DEBUT_CARACTERISTIQUES
Modbus _ Extension_Modbus
DEBUT_COMMENTAIRE
FIN_COMMENTAIRE
ENTREES
I%d.1-Entree
FIN_ENTREES
SORTIES
O%d.1-Sortie
FIN_SORTIES
FIN_CARACTERISTIQUES
FIN_CATALOGUE_DES_NOMS_DES_EXTENSIONS
)";

// Writes catalogue and texts as scrambled files in a folder of its own and loads them against a
// fake library that records what is registered. Tests alter copies of the two sample texts, so
// each difference from the valid files is visible in the test.
class CatalogueK52Test : public DevTest {
protected:
    void SetUp() override
    {
        DevTest::SetUp();
        // The %s is filled with the file or the references concerned. The tests compare whole
        // messages, so these formats and the expected texts must change together.
        ui.texts[37095] = QStringLiteral("Erreur lors de l'accès au fichier : %s");
        ui.texts[37214] = QStringLiteral(
            "Les textes du contrôleur ou de l'extension de référence %s sont absents ou incomplets.");
        ui.texts[38130] = QStringLiteral("Contrôleur");
        ui.texts[38140] = QStringLiteral("Extension");
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Writes the scrambled form of a plain text.
    void WriteScrambled(const char* plainName, const QString& text)
    {
        // The text goes through a plain file that is removed again, so that only the scrambled
        // form remains. A test that wants a plain file beside it writes one itself.
        const QString plain = dir.filePath(QStringLiteral("plain.txt"));
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        // Closed before scrambling, so that the whole text has reached the disk when the file is
        // read again.
        file.close();
        QString scrambled;
        // The scrambled name is derived from the plain one, with .tk7 becoming .ek7. No file of
        // the plain name has to exist.
        ASSERT_TRUE(CDevEncrypt().MakeScrambledName(Path(plainName), scrambled));
        ASSERT_EQ(CDevEncrypt().ScrambleFile(plain, scrambled), 0);
        QFile::remove(plain);
    }

    bool Load(const QString& catalogueText, const QString& textsText, bool registerFlag = true)
    {
        return LoadInto(k52, catalogueText, textsText, registerFlag);
    }
    bool LoadInto(CDevCatalogueK52& target, const QString& catalogueText, const QString& textsText,
                  bool registerFlag = true)
    {
        // Both files are written before the load, but only the catalogue's path is passed: the
        // loader finds the texts file itself.
        WriteScrambled("K7dc15_ctlg.tk7", catalogueText);
        WriteScrambled("K7Txtctl_0.tk7", textsText);
        return target.Load(Path("K7dc15_ctlg.tk7"), registerFlag);
    }

    // The text of the one box shown.
    QString OnlyBox() const
    {
        // Not fatal, since the function returns a value. With no box it records the failure and
        // returns an empty string.
        EXPECT_EQ(messages.shown().size(), 1u);
        return messages.shown().empty() ? QString() : messages.shown().back().text;
    }

    CDevVexa* Controller(const char* reference)
    {
        // A reference that is not found stays null through the cast, so callers check the pointer
        // before use.
        return dynamic_cast<CDevVexa*>(k52.FindDevice(QString::fromLatin1(reference), kDevKindVexa));
    }

    // No plain copy is left in the private temporary folder.
    static bool NoPlainCopyLeft()
    {
        // Looks for both files under their plain names, which unscrambling would leave in the
        // temporary folder.
        return !QFile::exists(k52::dev::DevPrivateTempFolder() + QStringLiteral("/K7dc15_ctlg.tk7")) &&
               !QFile::exists(k52::dev::DevPrivateTempFolder() + QStringLiteral("/K7Txtctl_0.tk7"));
    }

    // Deleted with its files when the fixture is destroyed.
    QTemporaryDir dir;
    CDevCatalogueK52 k52;
    const QString catalogue = QString::fromUtf8(kCatalogue);
    const QString texts = QString::fromUtf8(kTexts);
};

// Follows nearly every kind of line in the samples to the field it ends up in. The sample values
// mostly differ from one another, so that a value stored in the wrong field shows.
TEST_F(CatalogueK52Test, ReadsControllersExtensionsModesAndTexts)
{
    // The message is built only if the load fails. Otherwise OnlyBox would itself fail, as a good
    // load shows no box.
    ASSERT_TRUE(Load(catalogue, texts)) << OnlyBox().toStdString();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(NoPlainCopyLeft());
    EXPECT_EQ(k52.versionMajor, 1);
    EXPECT_EQ(k52.versionMinor, 2);

    CDevVexa* controller = Controller("51741103");
    ASSERT_NE(controller, nullptr);
    const DES_K7& record = controller->Record();
    // The number that follows the reference in the list of equivalents: "51741103 11" gives 11.
    EXPECT_EQ(record.Compat, 11u);
    EXPECT_EQ(record.HardwareCode, 5);
    EXPECT_EQ(controller->hardClock, 1);
    EXPECT_EQ(controller->keyboardDisplay, 0);
    // The first version, 1.2.3, fills three fields, and the third, 7.8.9, gives the 7.
    EXPECT_EQ(std::vector<int>({record.VersHard, record.IdceHard, record.RelHard, record.VersBootLoad}),
              std::vector<int>({1, 2, 3, 7}));
    // From the last of the three versions on the K7C_GPRS line, 2.3.0; the other two would give 1
    // or 2 as the second number.
    EXPECT_EQ(record.VersBootLoadFille, 2);
    EXPECT_EQ(record.IdceBootLoadFille, 3);
    EXPECT_EQ(controller->GetCommVariant(), kDevCommGprs);
    // ES_PHY gives 1; the extension below has ES_RESEAU and gives 2.
    EXPECT_EQ(controller->GetIoKind(), 1);
    // EN_BARETTE is read as 1 and SEPAREES as 0, separately for inputs and outputs.
    EXPECT_EQ(record.InputConnectionKind, 1u);
    EXPECT_EQ(record.OutputConnectionKind, 0u);
    ASSERT_EQ(record.Nb_e, 3);
    EXPECT_STREQ(record.TabEK7[0].Nom, "I1 Entree");
    // Read from the pristine record, because mode 2 replaces the type words of I2 in the applied
    // one.
    EXPECT_STREQ(controller->PristineRecord().TabEK7[1].NomType[1], "S16");
    EXPECT_EQ(record.TabEK7[2].NbTypes, 1);  // a name alone is also its word
    EXPECT_STREQ(record.TabEK7[2].NomType[0], "I3");
    EXPECT_EQ(record.ParallelExtensions, 2);
    EXPECT_EQ(record.ParallelExtensionsK5, 1);
    EXPECT_EQ(controller->compatibleExtensions, QStringList{QStringLiteral("K52XMB21")});
    EXPECT_EQ(record.Memoire.TailleZoneParam, 16384u);
    EXPECT_EQ(record.Memoire.VolAdrZoneParam, 2u);
    EXPECT_EQ(record.Memoire.TailleZoneVarProgBit, 1000u);
    // The address width is stored in bytes: U8 gives 1, U16 gives 2 and U32 gives 4.
    EXPECT_EQ(record.Memoire.VolAdrZoneVarProgBit, 1u);
    EXPECT_EQ(record.Memoire.VolAdrZoneVarIntBit, 4u);
    EXPECT_EQ(record.Memoire.TailleZoneInit, 20000u);
    EXPECT_EQ(record.Memoire.TaillePageFlash, 256u);
    EXPECT_EQ(record.Memoire.Endian, 1u);
    EXPECT_EQ(record.Temps.RatioDefCycle, 2);
    EXPECT_EQ(record.Temps.TpsNonDispoApp, 500u);
    // Mode 2 is applied: its slots, its type words on I2, its versions and name.
    EXPECT_EQ(record.Memoire.NbSlots, 4);
    // The pristine record keeps the 8 slots of the controller's own description, where the applied
    // one has the 4 of the mode. Both are needed: the mode's values must not overwrite the
    // originals.
    EXPECT_EQ(controller->PristineRecord().Memoire.NbSlots, 8);
    EXPECT_STREQ(record.TabEK7[1].NomType[0], "ANA");
    // The mode's version 1.4.0 gives 1 and 4; the version after K7dc27, 2.1.0, gives the 2 below.
    EXPECT_EQ(record.VersFW, 1);
    EXPECT_EQ(record.IdceFW, 4);
    EXPECT_EQ(record.VersFWFille, 2);
    EXPECT_STREQ(record.ModeName, "STANDARD");
    EXPECT_EQ(controller->GetFirmwareName(), QStringLiteral("K7DC27"));

    const CDevModeFonc* mode = controller->GetOperatingMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->number, 2u);
    EXPECT_EQ(mode->texts.name, QStringLiteral("Mode standard"));
    EXPECT_TRUE(mode->IsExtensionForbidden(QStringLiteral("K52XMB22")));
    // Each row holds type, restriction and limit, then a kind and a value for each condition, so
    // one comparison covers the entries, their conditions and the order of both.
    std::vector<std::vector<int>> blocks;
    qsizetype position = 0;
    // The call moves position on to the next entry and returns null after the last one.
    while (const CDevRemarqBloc* block = mode->GetNextRemarqBloc(position)) {
        std::vector<int> row{block->GetBlockType(), block->GetRestriction(), block->GetLimit()};
        for (const SPropVal& condition : block->Conditions()) {
            row.push_back(condition.kind);
            row.push_back(condition.value);
        }
        blocks.push_back(row);
    }
    // INTERDITE is read as 1, LIMITE as 2 and OBSOLETE as 3. Each entry ends with a condition the
    // file does not write, its place in the list from 1, so "12 LIMITE 4 LETTRE:I" gives two
    // conditions.
    EXPECT_EQ(blocks, (std::vector<std::vector<int>>{
                          {12, 2, 4, kPropLetter, 'I', kPropLineNumber, 1},
                          {13, 1, 13, kPropLineNumber, 2},  // without a limit: the block type
                          {14, 3, 0, kPropExtensionFamily, 2, kPropNumber, 3, kPropLineNumber, 3},
                      }));

    std::map<std::int32_t, QString> speeds, urls;
    controller->GetModbusSpeeds(speeds);
    controller->GetGprsUrls(urls);
    // The keys are positions in the list, counted from 0, and not the speeds themselves.
    EXPECT_EQ(speeds, (std::map<std::int32_t, QString>{{0, QStringLiteral("9600")}, {1, QStringLiteral("19200")}}));
    // The address is read in capitals, although the file has it in small letters.
    EXPECT_EQ(urls, (std::map<std::int32_t, QString>{{0, QStringLiteral("APN.EXAMPLE.NET")}}));

    // Texts.
    EXPECT_EQ(controller->GetName(), QStringLiteral("VX 12"));
    EXPECT_EQ(controller->GetLongName(), QStringLiteral("Vexa relais"));  // the group's last texts
    EXPECT_EQ(controller->secondCharacteristic, QString());
    EXPECT_EQ(controller->GetDescription(true), QStringLiteral("24V DC"));
    EXPECT_EQ(controller->GetComment(), QStringLiteral("Premiere ligne.\nSeconde ligne.\n"));
    // Reading stops at the first blank, so the word "ignored" is dropped.
    EXPECT_EQ(controller->GetIoLabel(1, true), QStringLiteral("I2-Entree 2"));
    // An input without a line in the texts gives an empty label and no error.
    EXPECT_EQ(controller->GetIoLabel(2, true), QString());
    const CDevGroupe* group = k52.FindGroupe(7);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->members, QStringList{QStringLiteral("51741103")});
    EXPECT_EQ(group->firstPicture, QStringLiteral("BASE.BMP"));
    // The word NONE stands for no picture.
    EXPECT_EQ(group->secondPicture, QString());
    EXPECT_EQ(group->title, QStringLiteral("Autonomes"));

    auto* extension = dynamic_cast<CDevExtension*>(k52.FindDevice(QStringLiteral("K52XMB21"), kDevKindExtension));
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->GetFamily(), kDevFamilyXcs1);
    EXPECT_EQ(extension->GetCatalogueNumber(), 21u);
    EXPECT_EQ(extension->Record().NumGene, 2);
    // The second number of the third version, 1.3.0.
    EXPECT_EQ(extension->Record().ThirdVersion[1], 3);
    EXPECT_EQ(extension->Record().TpsNonDispoApp, 200u);
    EXPECT_EQ(extension->GetIoKind(), 2);
    EXPECT_EQ(extension->GetFirmwareName(), QStringLiteral("K7DC2A"));
    EXPECT_EQ(extension->GetName(), QStringLiteral("XMB 21"));
    // From the line "XMB_21 Modbus Modbus serie": the second word becomes the long name, in
    // capitals, and the rest of the line the designation, as written.
    EXPECT_EQ(extension->GetLongName(), QStringLiteral("MODBUS"));
    EXPECT_EQ(extension->GetDesignation(), QStringLiteral("Modbus serie"));
}

// Compares whole records byte by byte after blanking the fields that may differ, so that any field
// not carried over to the other members of the group is found without naming it.
TEST_F(CatalogueK52Test, EquivalentReferencesDifferOnlyInReferenceNumberAndName)
{
    ASSERT_TRUE(Load(catalogue, texts));
    CDevVexa* first = Controller("51741103");
    CDevVexa* second = Controller("51741203");
    ASSERT_TRUE(first && second);
    DES_K7 a = first->Record();
    DES_K7 b = second->Record();
    EXPECT_EQ(b.Compat, 12u);
    // The whole array is cleared and not just its first character, since the bytes behind the
    // terminator are compared too.
    std::memset(a.RefCtlg, 0, sizeof a.RefCtlg);
    std::memset(b.RefCtlg, 0, sizeof b.RefCtlg);
    a.Compat = b.Compat = 0;
    // NomK7 is not blanked, so the two records must agree on it as well; the differing names are
    // read through GetName.
    EXPECT_EQ(RecordBytes(a), RecordBytes(b));
    EXPECT_EQ(second->GetName(), QStringLiteral("VX 12R"));
    EXPECT_EQ(second->GetComment(), first->GetComment());
    EXPECT_EQ(second->inputsText, first->inputsText);
    // The mode's texts are given once for the group and must reach the modes of each of its
    // controllers.
    EXPECT_EQ(second->GetOperatingMode()->texts.name, QStringLiteral("Mode standard"));

    // Equivalent extensions share the whole description but their own settings.
    auto* twin = dynamic_cast<CDevExtension*>(k52.FindDevice(QStringLiteral("K52XMB22"), kDevKindExtension));
    auto* last = dynamic_cast<CDevExtension*>(k52.FindDevice(QStringLiteral("K52XMB21"), kDevKindExtension));
    ASSERT_TRUE(twin && last);
    EXPECT_EQ(twin->GetCatalogueNumber(), 22u);
    EXPECT_EQ(twin->Record().TpsNonDispoApp, 200u);
    EXPECT_EQ(twin->GetFirmwareName(), last->GetFirmwareName());
    EXPECT_EQ(twin->GetComment(), last->GetComment());
    EXPECT_EQ(twin->GetName(), QStringLiteral("XMB 22"));
    DES_X_K5 x = twin->Record();
    DES_X_K5 y = last->Record();
    // The extension records carry their number, reference and name themselves, so all three are
    // blanked in both copies.
    x.NumX = y.NumX = 0;
    std::memset(x.Reference, 0, sizeof x.Reference);
    std::memset(y.Reference, 0, sizeof y.Reference);
    std::memset(x.NomX, 0, sizeof x.NomX);
    std::memset(y.NomX, 0, sizeof y.NomX);
    EXPECT_EQ(RecordBytes(x), RecordBytes(y));
}

// Checks what the loader hands to the library: the controllers by number, the extensions by family
// and reference, and the execution times by category.
TEST_F(CatalogueK52Test, RegistersEveryDescriptionAndTable)
{
    ASSERT_TRUE(Load(catalogue, texts));
    ASSERT_EQ(library.controllers.size(), 2u);
    EXPECT_STREQ(library.controllers.at(11)->NomK7, "VX 12");
    // The 4 comes from mode 2, so the description is registered with its mode applied.
    EXPECT_EQ(library.controllers.at(12)->Memoire.NbSlots, 4);
    // The loader turns the library's error display off while it asks for descriptions, since one
    // that is not yet there is normal. The check below makes sure that it is turned on again.
    EXPECT_TRUE(std::all_of(library.displayDuringQuery.begin(), library.displayDuringQuery.end(),
                            [](bool on) { return !on; }));
    EXPECT_TRUE(library.errorDisplay);
    ASSERT_EQ(library.extensions.size(), 2u);
    EXPECT_STREQ(library.extensions.at({1, "K52XMB21"})->NomX, "XMB 21");

    ASSERT_EQ(library.tables.count(1), 1u);
    const ExecutionTimeTable& table = *library.tables.at(1);
    EXPECT_EQ(table.category, 1);
    ASSERT_EQ(table.entryCount, 2u);
    // Read as raw bytes to fix the layout of an entry: type at 0, version at 2 and 3, name in the
    // 32 bytes from 4 to 35. The last version, 4.5.6, is stored as 4, 6, 5, with its middle number
    // at the end.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&table.entries[0]);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[2], 1);   // major
    EXPECT_EQ(bytes[3], 3);   // minor
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 4), "AND4");
    EXPECT_EQ(bytes[36], 4);  // a
    EXPECT_EQ(bytes[37], 6);  // c
    EXPECT_EQ(bytes[38], 5);  // b
    EXPECT_EQ(bytes[39], 0);
    EXPECT_EQ(table.entries[0].executionTime, 25u);
    // Two entries were read, so index 2 is the first unused one and must be blank.
    EXPECT_EQ(table.entries[2].blockType, 0);

    // A second load finds every description registered: the library refuses
    // no duplicate.
    CDevCatalogueK52 again;
    // Only the tables are cleared. The controllers and extensions stay, so the second load meets
    // each of them already registered.
    library.tables.clear();
    EXPECT_TRUE(again.Load(Path("K7dc15_ctlg.tk7"), true));
    EXPECT_EQ(library.controllers.size(), 2u);
    EXPECT_EQ(library.extensions.size(), 2u);
}

// Takes the tables through four loads: categories without entries, registration off, too many
// entries, and a table the library refuses.
TEST_F(CatalogueK52Test, PerformanceTables)
{
    QString empty = catalogue;
    // Category 1 loses both its entries and category 3 is added with none. Both must still be
    // registered, with a count of 0.
    empty.replace(QStringLiteral("2 1.3 AND4 4.5.6 25\n23 1.0 NOT 1.0.0 10\n"), QString());
    empty.replace(QStringLiteral("FIN_CATALOGUE_PERFORMANCES"), QStringLiteral("CATEGORIE_PERFORMANCE 3\nFIN_CATALOGUE_PERFORMANCES"));
    ASSERT_TRUE(Load(empty, texts));
    ASSERT_EQ(library.tables.size(), 2u);
    EXPECT_EQ(library.tables.at(3)->entryCount, 0u);

    // A fresh library shows only what the next load registers, here nothing.
    library = FakeModelLibrary();
    CDevCatalogueK52 unregistered;
    ASSERT_TRUE(unregistered.Load(Path("K7dc15_ctlg.tk7"), false));
    EXPECT_TRUE(library.tables.empty());
    EXPECT_TRUE(library.controllers.empty());

    QString full = catalogue;
    QString entries;
    // Makes one entry more than the 256 a category may hold. The number serves as type and in the
    // name, so entry 257 can be recognised in the message.
    for (int i = 0; i < 257; ++i)
        entries += QStringLiteral("%1 1.0 B%1 1.0.0 5\n").arg(i + 1);
    full.replace(QStringLiteral("2 1.3 AND4 4.5.6 25\n"), entries);
    CDevCatalogueK52 tooMany;
    // Emptied because OnlyBox counts every box since the last reset.
    messages = k52::platform::ScriptedMessageHost();
    // The texts file from the first load is still in the folder and is used again.
    WriteScrambled("K7dc15_ctlg.tk7", full);
    EXPECT_FALSE(tooMany.Load(Path("K7dc15_ctlg.tk7"), false));
    EXPECT_TRUE(OnlyBox().endsWith(QStringLiteral("chaîne incorrecte : 257")));
    // Code 0 goes with a word that cannot be accepted, which ends the message.
    EXPECT_EQ(tooMany.lastErrorCode, 0);

    library = FakeModelLibrary();
    library.refuseTables.insert(1);
    CDevCatalogueK52 refused;
    messages = k52::platform::ScriptedMessageHost();
    // Registration is on by default here. It has to be, as the refusal comes from the library.
    EXPECT_FALSE(LoadInto(refused, catalogue, texts));
    EXPECT_EQ(OnlyBox(), QStringLiteral("K7dc15_ctlg.tk7 : Erreur lors de la lecture du modèle de performances N°1"));
    EXPECT_EQ(refused.lastErrorCode, 3);
}

// A catalogue or texts error: the exact text shown, the type kept, nothing
// registered after it, and no plain copy left.
TEST_F(CatalogueK52Test, FaultyFilesShowTheirErrorAndFail)
{
    // Compared in full below: unlike the other errors, this message does not name the file.
    const QString version2 = QStringLiteral("La version actuelle est incompatible avec le nouveau catalogue. Veuillez "
                                            "contacter le service commercial Halvorn pour obtenir une nouvelle "
                                            "version de vexa soft");
    // One fault: what is replaced in which of the two files, and the error code and end of message
    // expected. A case without an end of message cuts the file off at that place.
    struct Case {
        const char* what;
        bool inTexts;
        QString from;
        QString to;
        // The code kept in lastErrorCode: 0 for an unacceptable word, 1 for a keyword missing or
        // out of place, 4 for the catalogue's major version, 5 for an unknown reference, 6 for a
        // name that is too long, 7 for texts of another version.
        int type;
        QString shownEnd;  // the end of the text shown
    };
    const auto s = [](const char* text) { return QString::fromUtf8(text); };
    // Limits are tested with one item too many. The sample has 3 inputs, so 18 more make 21 where
    // 20 are allowed; the ninth type word exceeds 8, and 32 characters exceed 31. The cases that
    // cut the file off each end it inside a different list, as every list needs its own check for
    // the end of the file.
    const std::vector<Case> cases = {
        {"major version 2", false, s("VERSION 1.2"), s("VERSION 2.0"), 4, version2},
        {"9-character reference", false, s("51741203 12"), s("517412031 12"), 0, s("chaîne incorrecte : 517412031")},
        {"9-character extension reference", false, s("K52XMB21 21"), s("K52XMB211 21"), 0,
         s("chaîne incorrecte : K52XMB211")},
        {"21st input", false, s("I3\n"), s("I3\n") + QStringLiteral("IX TOR\n").repeated(18), 0,
         s("chaîne incorrecte : IX")},
        {"no TAILLE_FLASH", false, s("TAILLE_FLASH 256\n"), s(""), 1,
         s("chaîne lue : TAILLE_FLASH, chaîne attendue : FIN_CONTRAINTES_MEMOIRES")},
        {"no CATEG_PERF", false, s("CATEG_PERF 1\nFIN_PERFORMANCES_D_EXECUTION"), s("FIN_PERFORMANCES_D_EXECUTION"), 1,
         s("chaîne lue : CATEG_PERF, chaîne attendue : FIN_PERFORMANCES_D_EXECUTION")},
        {"second mode block", false, s("FIN_MODEFONC\n"), s("FIN_MODEFONC\nDEBUT_MODEFONC 3\n"), 1,
         s("chaîne lue : DEBUT_MODEFONC, chaîne attendue : DEBUT_COMMUNICATION")},
        {"ninth type word", false, s("O1 TOR PWM"), s("O1 A B C D E F G H I"), 0, s("chaîne incorrecte : I")},
        {"32-character word", false, s("O1 TOR PWM"), s("O1 ") + QString(32, u'W'), 0,
         s("chaîne incorrecte : ") + QString(32, u'W')},
        {"number without digits", false, s("51741203 12"), s("51741203 X12"), 0, s("chaîne incorrecte : X12")},
        {"32-character block name", false, s("AND4"), QString(32, u'N'), 6,
         s("La chaîne '") + QString(32, u'N') + s("' est trop longue (taille maximum : 31).")},
        {"restriction word", false, s("13 INTERDITE"), s("13 PARFOIS"), 0, s("chaîne incorrecte : PARFOIS")},
        {"unknown remarkable I/O", false, s("I2 ANA"), s("I9 ANA"), 0, s("chaîne incorrecte : I9")},
        {"file ending in a speed list", false, s("19200\nFIN_VITESSE"), s("19200"), 1, QString()},
        {"file ending in members", false, s("51741103\nFIN_CATEGORIE_DE_CHOIX"), s("51741103"), 1, QString()},
        {"file ending in equivalents", false, s("51741203 12\nFIN_EQUIVALENTS"), s("51741203 12"), 1, QString()},
        {"file ending in inputs", false, s("I3\nFIN_ENTREES"), s("I3"), 1, QString()},
        {"file ending in compatible extensions", false, s("K52XMB21\nFIN_EXTENSIONS"), s("K52XMB21"), 1, QString()},
        {"file ending in remarkable inputs", false, s("I2 ANA\nFIN_ES_REMARQUABLES"), s("I2 ANA"), 1, QString()},
        {"file ending in remarkable blocks", false, s("NIVEAU:3\nFIN_BLOCS_REMARQUABLES"), s("NIVEAU:3"), 1, QString()},
        {"file ending in addresses", false, s("apn.example.net\nFIN_URL"), s("apn.example.net"), 1, QString()},
        {"file ending in execution times", false, s("23 1.0 NOT 1.0.0 10\nFIN_CATALOGUE_PERFORMANCES"), s("23 1.0 NOT 1.0.0 10"), 1, QString()},
        {"file ending in output labels", true, s("O1-Sortie\nFIN_SORTIES"), s("O1-Sortie"), 1, QString()},
        {"file ending in mode names", true, s("9 Absent\nFIN_MODEFONC"), s("9 Absent"), 1, QString()},
        {"file ending in extension names", true, s("Modbus serie\nFIN_EQUIVALENTS"), s("Modbus serie"), 1, QString()},
        {"texts version 1.3", true, s("VERSION 1.2"), s("VERSION 1.3"), 7,
         s("K7Txtctl_0.tk7 : La version de ce fichier ne correspond pas à la version du catalogue.")},
        {"unknown names reference", true, s("51741203 VX_12R"), s("51749999 VX_12R"), 5,
         s("L'élément de référence catalogue Contrôleur 51749999 n'existe pas dans le fichier catalogue.")},
        {"names group without reference", true, s("51741103 vx_12 Vexa_douze\n51741203 VX_12R Vexa_relais\n"), s(""),
         0, s("chaîne incorrecte : FIN_EQUIVALENTS")},
        {"file ending in a comment", true, s("Seconde ligne.\nFIN_COMMENTAIRE"), s("Seconde ligne."), 1, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes and registrations are reset for each case, or those of the case before would be
        // counted again.
        messages = k52::platform::ScriptedMessageHost();
        library = FakeModelLibrary();
        QString catalogueText = catalogue;
        QString textsText = texts;
        QString& changed = c.inTexts ? textsText : catalogueText;
        // If the sample changes and the text is no longer in it, the replacement would do nothing
        // and the case would test a valid file. This stops it with the case's name.
        ASSERT_TRUE(changed.contains(c.from));
        if (c.shownEnd.isEmpty())  // the file ends there
            changed.truncate(changed.indexOf(c.from));
        // After a cut the old text is gone and this changes nothing; the shortened text is then
        // appended. For the speed list the file ends right after "19200", without a line feed.
        changed.replace(c.from, c.to);
        if (c.shownEnd.isEmpty())
            changed.append(c.to);
        CDevCatalogueK52 faulty;
        EXPECT_FALSE(LoadInto(faulty, catalogueText, textsText));
        EXPECT_EQ(faulty.lastErrorCode, c.type);
        const QString shown = OnlyBox();
        EXPECT_TRUE(shown.endsWith(c.shownEnd)) << shown.toStdString();
        if (c.type == 4) {
            EXPECT_EQ(shown, version2);
        }
        // The plain copies must go on the failing paths too, wherever the reading stopped.
        EXPECT_TRUE(NoPlainCopyLeft());
        // A fault in the catalogue must leave no table registered. Faults in the texts are exempt
        // from this check.
        EXPECT_TRUE(library.tables.empty() || c.inTexts);
    }
}

// The reader accepts another minor version as long as catalogue and texts agree on it; a catalogue
// of major version 2 is refused.
TEST_F(CatalogueK52Test, AcceptsAnotherMinorVersionAndFailsWithoutItsFiles)
{
    QString minor = catalogue;
    minor.replace(QStringLiteral("VERSION 1.2"), QStringLiteral("VERSION 1.7"));
    QString minorTexts = texts;
    // Changed along with the catalogue, since texts of a different version are an error.
    minorTexts.replace(QStringLiteral("VERSION 1.2"), QStringLiteral("VERSION 1.7"));
    EXPECT_TRUE(Load(minor, minorTexts));

    CDevCatalogueK52 missing;
    EXPECT_FALSE(missing.Load(Path("Absent.tk7"), true));
    // The box names the scrambled file, which is the one looked for, and not the plain name passed
    // in.
    EXPECT_EQ(OnlyBox(), QStringLiteral("Erreur lors de l'accès au fichier : ") + Path("Absent.ek7"));

    // Cleared first, so that the check below shows that Absent.txt fails without a box.
    messages = k52::platform::ScriptedMessageHost();
    EXPECT_FALSE(missing.Load(Path("Absent.txt"), true));
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(CatalogueK52Test, TheAuthoringSwitchScramblesThePlainFilesFirst)
{
    // Leaves valid scrambled files with the old name in the folder. The later load must replace
    // them and not read them.
    ASSERT_TRUE(Load(catalogue, texts));
    // Plain files next to the scrambled ones replace them when authoring.
    QString renamed = texts;
    // The changed name tells the two sources apart: VX 12 comes from the old scrambled file, VX 13
    // from the plain one.
    renamed.replace(QStringLiteral("vx_12"), QStringLiteral("vx_13"));
    for (const auto& [name, text] : {std::pair{"K7dc15_ctlg.tk7", catalogue}, std::pair{"K7Txtctl_0.tk7", renamed}}) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // The switch is global. It is turned off right after the load and before the result is
    // checked, so that a failing check cannot leave it on for later tests.
    SetDevCatalogueAuthoring(true);
    CDevCatalogueK52 authored;
    library = FakeModelLibrary();
    const bool loaded = authored.Load(Path("K7dc15_ctlg.tk7"), true);
    SetDevCatalogueAuthoring(false);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(authored.FindDevice(QStringLiteral("51741103"), kDevKindVexa)->GetName(), QStringLiteral("VX 13"));
    EXPECT_TRUE(QFile::exists(Path("K7dc15_ctlg.tk7")));  // the plain file stays
}

// Incomplete texts make the load report failure, but do not stop the registration. Compare a
// refused description, which does.
TEST_F(CatalogueK52Test, MissingTextsAreListedOnceButEverythingIsRegistered)
{
    QString partial = texts;
    // A lone underscore is an empty text, so the first characteristic is missing here, and for the
    // controllers below.
    partial.replace(QStringLiteral("Modbus _ Extension_Modbus"), QStringLiteral("_ _ Extension_Modbus"));
    partial.replace(QStringLiteral("24V_DC _ Controleur_autonome"), QStringLiteral("_ _ Controleur_autonome"));
    EXPECT_FALSE(Load(catalogue, partial));
    // One box lists all four references in the order of the catalogue, controllers first. Each is
    // followed by a blank, which makes two before "sont".
    EXPECT_EQ(OnlyBox(), QStringLiteral("Les textes du contrôleur ou de l'extension de référence 51741103 51741203 "
                                        "K52XMB22 K52XMB21  sont absents ou incomplets."));
    EXPECT_EQ(library.controllers.size(), 2u);
    EXPECT_EQ(library.extensions.size(), 2u);
}

TEST_F(CatalogueK52Test, ARefusedDescriptionStopsTheRegistration)
{
    // Number 11 belongs to the first controller, so the very first registration of a controller is
    // refused.
    library.refuseControllers.insert(11);
    EXPECT_FALSE(Load(catalogue, texts));
    EXPECT_EQ(OnlyBox(), QStringLiteral("K7dc15_ctlg.tk7 : Erreur lors de la lecture du contrôleur 51741103."));
    EXPECT_EQ(k52.lastErrorCode, 2);
    // Extensions are registered after the controllers, so none may have got through.
    EXPECT_TRUE(library.extensions.empty());
}

TEST_F(CatalogueK52Test, TheProcessCatalogueIsCreatedOnceAndForgottenWhenDeleted)
{
    // Starts without a process catalogue, so that the next call has to create one.
    SetDevCatalogue(nullptr);
    CDevCatalogueK52* first = CDevCatalogueK52::GetDevCatalogue();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CDevCatalogueK52::GetDevCatalogue(), first);
    EXPECT_EQ(GetDevCatalogue(), first);
    // The caller may delete the object, and its destruction also clears the global pointer.
    // Otherwise the next call would hand out a deleted catalogue.
    delete first;
    EXPECT_EQ(GetDevCatalogue(), nullptr);
    CDevCatalogueK52* second = CDevCatalogueK52::GetDevCatalogue();
    // A new process catalogue holds nothing until it is loaded.
    EXPECT_EQ(second->GetCount(), 0);
    // Deleted so that later tests find no process catalogue left over.
    delete second;
}

}  // namespace
