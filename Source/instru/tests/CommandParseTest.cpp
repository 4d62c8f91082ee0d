// The command factory's keys and the Parse rule of the command classes,
// each case a DATA_IN as a scenario holds it.
#include "instru/cmd/CommandFactoryMap.h"
#include "instru/cmd/InstruCmdCompiler.h"
#include "instru/cmd/InstruCmdLoader.h"
#include "instru/cmd/InstruCmdUser.h"
#include "instru/exec/IInstruFrame.h"
#include "PluginTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// One key of the factory and the class it must create.
struct FactoryRow {
    std::uint16_t family;
    std::uint8_t code;
    // The bare class name, compared with the demangled run-time type of the created command.
    const char* className;
};

// The whole key set, each key once, since the test compares the number of rows with the number of
// factory keys: a new command needs a row here. Several keys may share a class, as 42/3 to 42/7
// do, and 46/73 with 46/75. Family 46 has gaps, such as 12 and 17.
const FactoryRow kFactoryRows[] = {
    {31, 0, "CInstruCmdUserLoadFirmware"},
    {31, 1, "CInstruCmdUserOpenProgram"},
    {31, 2, "CInstruCmdUserCloseProgram"},
    {31, 3, "CInstruCmdUserCompileProgram"},
    {31, 4, "CInstruCmdUserSetComParams"},
    {31, 5, "CInstruCmdUserUploadProgram"},
    {31, 6, "CInstruCmdUserDownloadProgram"},
    {31, 7, "CInstruCmdUserSaveProgram"},
    {31, 8, "CInstruCmdUserStartProgram"},
    {31, 9, "CInstruCmdUserStopProgram"},
    {31, 10, "CInstruCmdUserSequenceWait"},
    {31, 11, "CInstruCmdUserModifyParam"},
    {31, 12, "CInstruCmdUserForceData"},
    {31, 13, "CInstruCmdUserStartCapture"},
    {31, 14, "CInstruCmdUserStopCapture"},
    {31, 15, "CInstruCmdUserPauseCapture"},
    {31, 16, "CInstruCmdUserBranchSequence"},
    {31, 17, "CInstruCmdUserSetCaptureParams"},
    {31, 18, "CInstruCmdUserCheckDoConnexion"},
    {31, 19, "CInstruCmdChangeDestinataire"},
    {31, 20, "CInstruCmdUserMarcheCible"},
    {31, 21, "CInstruCmdUserArretCible"},
    {31, 22, "CInstruCmdUserEffacerProg"},
    {31, 23, "CInstruCmdUserCommentaire"},
    {31, 24, "CInstruCmdUserExecute"},
    {31, 25, "CInstruCmdUserRunDiagnostic"},
    {31, 26, "CInstruCmdUserCloseSessionComm"},
    {42, 3, "CInstruCmdCompilation"},
    {42, 4, "CInstruCmdCompilation"},
    {42, 5, "CInstruCmdCompilation"},
    {42, 6, "CInstruCmdCompilation"},
    {42, 7, "CInstruCmdCompilation"},
    {43, 2, "CInstruCmdWriteParam"},
    {43, 3, "CInstruCmdReadParam"},
    {43, 4, "CInstruCmdReadDataParam"},
    {43, 6, "CInstruCmdReadEcran"},
    {45, 2, "CInstruCmdDecompilation"},
    {46, 1, "CInstruCmdEtat"},
    {46, 2, "CInstruCmdCompatibilite"},
    {46, 3, "CInstruCmdExistePasswd"},
    {46, 4, "CInstruCmdVerifPasswd"},
    {46, 5, "CInstruCmdLireEtComparer"},
    {46, 6, "CInstruCmdLireProgramme"},
    {46, 7, "CInstruCmdComparer"},
    {46, 8, "CInstruCmdEffacerProgramme"},
    {46, 9, "CInstruCmdEcrireProgramme"},
    {46, 10, "CInstruCmdListerMetier"},
    {46, 11, "CInstruCmdVersionMetier"},
    {46, 13, "CInstruCmdChargerMetier"},
    {46, 14, "CInstruCmdDebutMonitoring"},
    {46, 15, "CInstruCmdFinMonitoring"},
    {46, 16, "CInstruCmdLireParams"},
    {46, 18, "CInstruCmdDC46RunSimu"},
    {46, 19, "CInstruCmdLireDonnees"},
    {46, 20, "CInstruCmdLireDonneesSansParam"},
    {46, 21, "CInstruCmdForcage"},
    {46, 22, "CInstruCmdForceBouton"},
    {46, 23, "CInstruCmdLireEcran"},
    {46, 24, "CInstruCmdChargerFirmwareBase"},
    {46, 25, "CInstruCmdInitEtMarche"},
    {46, 26, "CInstruCmdInitRetourSectEtMarche"},
    {46, 27, "CInstruCmdIS49Marche"},
    {46, 28, "CInstruCmdIS49Arret"},
    {46, 29, "CInstruCmdLireHeure"},
    {46, 30, "CInstruCmdEcrireHeure"},
    {46, 33, "CInstruCmdLireConfProg"},
    {46, 34, "CInstruCmdEcritSimuTime"},
    {46, 36, "CInstruCmdEcritNbrCycleSimu"},
    {46, 38, "CInstruCmdEffacerMetier"},
    {46, 40, "CInstruCmdEffacerSlot"},
    {46, 41, "CInstruCmdVerifierGammeProduit"},
    {46, 42, "CInstruCmdModifierLangue"},
    {46, 43, "CInstruCmdTesterLangue"},
    {46, 46, "CInstruCmdStatus"},
    {46, 47, "CInstruCmdLireVIRBoot"},
    {46, 48, "CInstruCmdEcrireHeureEte"},
    {46, 49, "CInstruCmdEcrireHeureDerive"},
    {46, 53, "CInstruCmdCalculChecksum"},
    {46, 57, "CInstruCmdDebutConnexion"},
    {46, 58, "CInstruCmdFinConnexion"},
    {46, 59, "CInstruCmdGammeProduitK52"},
    {46, 60, "CInstruCmdChargerBootloaderBase"},
    {46, 61, "CInstruCmdLireVIRBootloader"},
    {46, 62, "CInstruCmdEnregistrerFichier"},
    {46, 63, "CInstruCmdChargerFirmwareFille"},
    {46, 64, "CInstruCmdChargerBootloaderFille"},
    {46, 65, "CInstruCmdChargerFirmwareExt"},
    {46, 66, "CInstruCmdIdentiteBootExtensionW3TN"},
    {46, 67, "CInstruCmdChargerFirmwareExtW3TN"},
    {46, 69, "CInstruCmdLireTabConf"},
    {46, 70, "CInstruCmdEcrireTabConf"},
    {46, 71, "CInstruCmdKeepAlive"},
    {46, 72, "CInstruCmdOrdre72"},
    {46, 73, "CInstruCmdLoaderInputsOnly"},
    {46, 74, "CInstruCmdOrdre74"},
    {46, 75, "CInstruCmdLoaderInputsOnly"},
    {46, 76, "CInstruCmdOrdre76"},
    {46, 77, "CInstruCmdOrdre77"},
    {46, 78, "CInstruCmdOrdre78"},
    {46, 79, "CInstruCmdOrdre79"},
    {46, 83, "CInstruCmdOrdre83"},
    {461, 98, "CInstruCmdDC46Execute"},
};

// Gives the name of the object's dynamic type, not of the base it is passed as; this works because
// the command classes are polymorphic. An empty string stands for a failed demangling and matches
// no row.
std::string ClassName(const CInstruCmdBase& command) {
    int status = 0;
    // The type name comes mangled, for instance 14CInstruCmdEtat for CInstruCmdEtat. The demangler
    // returns memory from malloc, so the pointer must release it with free, not delete.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(command).name(), nullptr, nullptr, &status),
                                                std::free);
    // On failure the pointer is null, and building a string from it would be undefined, so the
    // status is looked at first.
    return status == 0 ? std::string(name.get()) : std::string();
}

// The equal count and the successful creation of each distinct row together show that the factory
// has these keys and no others. The list at the end then asks for absent keys directly.
TEST(CommandFactory, EveryKeyCreatesItsClassAndNoOtherKeyExists) {
    const CommandFactoryMap factory;
    // A wrong count does not stop the test, so the loop can still name the row that has no class.
    EXPECT_EQ(factory.Keys().size(), std::size(kFactoryRows));
    for (const FactoryRow& row : kFactoryRows) {
        // The code is an 8-bit number; to_string widens it to int, so the trace reads 31/10 and
        // not a control character.
        SCOPED_TRACE(std::to_string(row.family) + "/" + std::to_string(row.code));
        const std::unique_ptr<CInstruCmdBase> command = factory.Create(row.family, row.code, QStringLiteral("n"));
        // Fatal, because the checks below dereference the command.
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(ClassName(*command), row.className);
        EXPECT_EQ(command->GetFamily(), row.family);
        // One class serves five compiler codes, so the command has to remember the code it was
        // created with; a code fixed in the class would fail four of the five rows.
        EXPECT_EQ(command->GetCode(), row.code) << "codes 3 to 7 of the compiler keep their own";
    }
    // Gaps inside a family (46/12, 46/17, 43/5) and keys just outside one (31/27 after 31/26,
    // 461/97 before 461/98). Only the first pair spells out its type; the other braces take theirs
    // from it.
    for (const auto& [family, code] : {std::pair<int, int>{46, 0}, {46, 12}, {46, 17}, {42, 0}, {42, 1}, {42, 2},
                                      {43, 0}, {43, 1}, {43, 5}, {45, 0}, {45, 1}, {31, 27}, {461, 97}, {0, 0}}) {
        EXPECT_EQ(factory.Find(family, code), nullptr) << family << "/" << code;
    }
}

// One input for a command's Parse and the number it should return.
struct ParseCase {
    const char* what;
    int family;
    int code;
    // Holds only what goes inside DATA_IN; ParseOnce adds the element around it. The pointer is
    // not owned, so its text must outlive the case.
    const char* dataIn;  // null: Parse without element
    // As the cases below show, 0 is a description that was read, 1 a missing DATA_IN where one is
    // needed, 2 input for a command that takes none, 4 no child that settles the command, and 5 a
    // refused value.
    int expected;
};

// Factory, command and document are new at each call, so the store is the one thing that can carry
// something from one parse to the next.
int ParseOnce(const ParseCase& c, CInstruStorage& store) {
    const CommandFactoryMap factory;
    std::unique_ptr<CInstruCmdBase> command = factory.Create(c.family, c.code, QString());
    // No case expects -1, so a key without a class shows up as a failure of its own and not as a
    // parse result.
    if (!command)
        return -1;
    pugi::xml_document document;
    if (!c.dataIn)
        return command->Parse(pugi::xml_node(), store);
    // The wrapper gives a case with several children a single root. Character references are
    // resolved here: &#9; reaches the command as a real tab.
    document.load_string((std::string("<DATA_IN>") + c.dataIn + "</DATA_IN>").c_str());
    return command->Parse(document.first_child(), store);
}

// Many cases come in pairs that differ in one point, so that a failure shows which rule moved:
// 832552 is accepted and 832553 refused, which makes the limit inclusive, and the same mask is
// read by 46/4 but refused by 46/21.
TEST(CommandParse, ResultsFollowTheLastKnownChild) {
    // The last case relies on no permission callback being set, which is why the shell command
    // test clears its own before it ends.
    const ParseCase cases[] = {
        {"no-input command given input", 31, 2, "<X/>", 2},
        {"no-input command without input", 31, 2, nullptr, 0},
        {"START_PROG without DEST_CHARGEUR", 31, 8, "<Other>1</Other>", 4},
        {"START_PROG with a destination", 31, 8, "<DEST_CHARGEUR>3</DEST_CHARGEUR>", 0},
        {"SET_COM readable port, unreadable address", 31, 4, "<PortComm>ttyS0</PortComm><CommEthIP><a/></CommEthIP>", 0},
        {"SET_COM with nothing it knows", 31, 4, "<Other/>", 4},
        {"MARCHE_CIBLE without RAZ", 31, 20, "<Other>1</Other>", 4},
        {"CHARGER_FWR without DATA_IN", 31, 0, nullptr, 0},
        {"OPEN_PK5 path with a control character", 31, 1, "<PK5_FILE>a&#9;b.pk5</PK5_FILE>", 5},
        {"WAIT without DATA_IN", 31, 10, nullptr, 1},
        {"loader command without DATA_IN", 46, 1, nullptr, 1},
        {"DEST_CHARGEUR 300", 46, 1, "<DEST_CHARGEUR>300</DEST_CHARGEUR>", 5},
        {"DEST_CHARGEUR and IS42: only the destination", 46, 9, "<DEST_CHARGEUR>4</DEST_CHARGEUR><IS42>bad</IS42>", 0},
        {"loader command with an unknown child", 46, 1, "<Other/>", 4},
        {"VERIF_PASSWD with 4 bytes", 46, 4, "<Data>01 02 03 04</Data>", 0},
        {"VERIF_PASSWD masked, as recorded", 46, 4, "<Data>********</Data>", 0},
        {"a mask in place of other bytes", 46, 21, "<Data>********</Data>", 5},
        {"PROG_CARTE_FILLE unreadable only clears its flag", 46, 9, "<PROG_CARTE_FILLE>x</PROG_CARTE_FILLE>", 0},
        {"DC46Execute without its children", 461, 98, "<Other/>", 0},
        {"DC46Execute without DATA_IN", 461, 98, nullptr, 1},
        {"DC46Execute response above the exchange area", 461, 98, "<TailleOut>832553</TailleOut>", 5},
        {"DC46Execute response at the exchange area", 461, 98, "<TailleOut>832552</TailleOut>", 0},
        {"compiler without DATA_IN", 42, 3, nullptr, 1},
        {"compiler with DEST_CHARGEUR only", 42, 3, "<DEST_CHARGEUR>5</DEST_CHARGEUR>", 4},
        {"compiler NB_BOUCLE_COMP twice", 42, 7, "<NB_BOUCLE_COMP>1</NB_BOUCLE_COMP><NB_BOUCLE_COMP>2</NB_BOUCLE_COMP>", 5},
        {"monitoring G_APPLI beside another child", 43, 2, "<G_APPLI/><DATA_CIBLE/>", 5},
        {"decompiler without a known child", 45, 2, "<Other/>", 4},
        {"code 24 while not allowed", 31, 24, "<Execute>true</Execute>", 5},
    };
    // A new store for each case keeps the result independent of the order of the rows.
    for (const ParseCase& c : cases) {
        CInstruStorage store;
        EXPECT_EQ(ParseOnce(c, store), c.expected) << c.what;
    }
}

// The text "..." stands for the bytes of an earlier forcing. Since ParseOnce discards its command,
// the copy can only come from the store: the repeat gives 0 with the store that saw the eight
// bytes, and 5 with a new one. The executor likewise makes one store per run.
TEST(CommandParse, ForcingRepeatTakesTheCopyOfTheSameRunOnly) {
    const ParseCase first{"first", 31, 12, "<Forcage>01 02 03 04 05 06 07 08</Forcage>", 0};
    const ParseCase repeat{"repeat", 31, 12, "<Forcage>...</Forcage>", 0};
    CInstruStorage run;
    EXPECT_EQ(ParseOnce(first, run), 0);
    EXPECT_EQ(ParseOnce(repeat, run), 0);
    // Has seen no forcing, as at the start of a run.
    CInstruStorage newRun;
    EXPECT_EQ(ParseOnce(repeat, newRun), 5) << "a new run has no copy";
}

// The classes are built directly, not through the factory, because Data() is not reached through
// the base class here. The bytes are written as hexadecimal pairs and land in the order of the
// text.
TEST(CommandParse, LoaderDataAndSlotWords) {
    CInstruCmdEffacerSlot slot(46, 40, QString());
    CInstruStorage store;
    pugi::xml_document document;
    document.load_string("<DATA_IN><Data>01 02 03 04 00 00 00 00 00 00</Data></DATA_IN>");
    ASSERT_EQ(slot.Parse(document.first_child(), store), 0);
    EXPECT_EQ(slot.Data()[0], 1);
    EXPECT_EQ(slot.Data()[3], 4);

    CInstruCmdVerifPasswd password(46, 4, QString());
    pugi::xml_document shortList;
    // Four bytes for a longer field: 0D arrives at index 3, and indexes 4 to 31 must read as zero.
    shortList.load_string("<DATA_IN><Data>0A 0B 0C 0D</Data></DATA_IN>");
    ASSERT_EQ(password.Parse(shortList.first_child(), store), 0);
    EXPECT_EQ(password.Data()[3], 0x0D);
    for (std::size_t i = 4; i < 32; ++i)
        EXPECT_EQ(password.Data()[i], 0) << i;
}

// Parses two descriptions into the same command, as ReadLog does for a Log with two DATA_IN. The
// destination goes from 3 to 4, so a later value replaces the earlier one.
TEST(CommandParse, TwoDescriptionsTheSecondWins) {
    CInstruCmdEtat command(46, 1, QString());
    CInstruStorage store;
    pugi::xml_document first;
    first.load_string("<DATA_IN><DEST_CHARGEUR>3</DEST_CHARGEUR></DATA_IN>");
    pugi::xml_document second;
    second.load_string("<DATA_IN><DEST_CHARGEUR>4</DEST_CHARGEUR></DATA_IN>");
    ASSERT_EQ(command.Parse(first.first_child(), store), 0);
    ASSERT_EQ(command.Parse(second.first_child(), store), 0);
    EXPECT_EQ(command.GetDestination(), 4u);
}

// The permission is asked for twice, at Parse and again at Execute. The test goes through refused
// at Parse, allowed for both, then withdrawn between the two.
TEST(CommandSafety, ShellCommandRunsOnlyWhenAllowedAndIsWaitedFor) {
    QTemporaryDir dir;
    // The file does not exist yet in the new folder, so its presence later proves that the command
    // ran.
    const QString marker = dir.filePath(QStringLiteral("ran"));
    // Kept in a named string because the case below stores only a pointer to its characters. The
    // quotes let the folder's path contain spaces.
    const std::string dataIn = "<Execute>touch '" + marker.toStdString() + "'</Execute>";
    const ParseCase c{"execute", 31, 24, dataIn.c_str(), 0};
    CInstruStorage store;

    SetInstruExecuteAllowed(nullptr);
    // Already refused while parsing, so a scenario step with this command fails without reaching
    // Execute.
    EXPECT_EQ(ParseOnce(c, store), 5);

    SetInstruExecuteAllowed([] { return true; });
    CInstruCmdUserExecute command(31, 24, QString());
    pugi::xml_document document;
    document.load_string(("<DATA_IN>" + dataIn + "</DATA_IN>").c_str());
    ASSERT_EQ(command.Parse(document.first_child(), store), 0);
    EXPECT_TRUE(command.Execute(nullptr));
    EXPECT_TRUE(QFile::exists(marker)) << "waited for: the file is there when Execute returns";
    SetInstruExecuteAllowed(nullptr);
    // The command was parsed while allowed, so this false comes from the check in Execute itself.
    // Clearing the callback also leaves the global setting as the other tests expect it.
    EXPECT_FALSE(command.Execute(nullptr)) << "switched off again: nothing runs";
}

// With nothing behind them, commands must return false instead of using a null service or frame.
// The executor does not read this return value; its result tells only of steps that gave no
// command.
TEST(CommandServices, AbsentServicesFailTheStep) {
    SetInstruConnexionServices(nullptr);
    CInstruCmdUserRunDiagnostic diagnostic(31, 25, QString());
    EXPECT_FALSE(diagnostic.Execute(nullptr));
    CInstruCmdEtat loader(46, 1, QString());
    EXPECT_FALSE(loader.Execute(nullptr)) << "no frame, no loader bridge";
}

}  // namespace

namespace {

// Stands in for the plugin libraries: type 50001 is served by routine 7, and other types have
// none.
class FakeParseRoutines : public IInstruPluginRoutines {
public:
    std::optional<std::uint32_t> FindRoutineIndex(std::uint16_t type) override {
        if (type == 50001)
            return 7;
        return std::nullopt;
    }
};

// Reads an entry's four-byte handle, lowest byte first, so 07 00 00 00 gives 7. The top byte is
// widened to unsigned before its shift, as a value of 128 or more would not fit a signed int.
std::uint32_t HandleOf(const std::uint8_t* table, std::uint32_t entry) {
    const std::uint8_t* at = table + kPluginTableHeader + entry * kPluginEntryBytes + kPluginEntryHandle;
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// Covers the three things that can happen to an entry: a served type has its handle replaced, an
// unserved type keeps the one it had, and an entry past the count is not looked at.
TEST(LoaderMetier, EntriesTakeTheRoutineOfTheLibraryThatServesTheirType) {
    CInstruCmdChargerMetier command(46, 13, QString());
    std::uint8_t* table = command.MetierTable();
    table[0] = 2;  // two entries used
    // Writes the type lowest byte first, 50001 (0xC351) as 51 C3, and only the low byte of the
    // handle; the checks below count on the other three being zero.
    auto setType = [&](std::uint32_t entry, std::uint16_t type, std::uint8_t handle) {
        std::uint8_t* at = table + kPluginTableHeader + entry * kPluginEntryBytes;
        at[kPluginEntryType] = static_cast<std::uint8_t>(type);
        at[kPluginEntryType + 1] = static_cast<std::uint8_t>(type >> 8);
        at[kPluginEntryHandle] = handle;
    };
    setType(0, 50001, 0);
    setType(1, 50009, 3);
    // Has the served type on purpose: were the count ignored, its handle would become 7 and not
    // stay 0.
    setType(2, 50001, 0);  // beyond the count: untouched

    FakeParseRoutines routines;
    // Registers a pointer to a local object, so it has to be taken back before the test returns.
    SetInstruPluginRoutines(&routines);
    command.Execute(nullptr);  // no loader bridge here: the table is filled all the same
    EXPECT_EQ(HandleOf(table, 0), 7u);
    EXPECT_EQ(HandleOf(table, 1), 3u) << "a type no library serves keeps what was read";
    EXPECT_EQ(HandleOf(table, 2), 0u);
    SetInstruPluginRoutines(nullptr);
}

}  // namespace
