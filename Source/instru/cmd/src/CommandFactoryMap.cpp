/*
 * Turns a family and code pair into a newly made command object. A constant table pairs each known
 * key with a function pointer, and the constructor copies that table into the map which later
 * calls search. Create goes through Find and then calls the pointer it got, while Keys lists what
 * the map holds. The lookups are const, so a key that is not in the table is answered with null
 * and is not added.
 */
#include "instru/cmd/CommandFactoryMap.h"

#include "instru/cmd/InstruCmdCompiler.h"
#include "instru/cmd/InstruCmdLoader.h"
#include "instru/cmd/InstruCmdUser.h"

namespace {

// Gives the command classes one common function signature, so that a plain pointer to each
// instantiation fits in the table. A class listed there must therefore derive from CInstruCmdBase
// and be constructible from family, code and name. The code is passed on because one class can
// serve several keys: {42, 3} to {42, 7} all make a CInstruCmdCompilation, which tells them apart
// by its stored code.
template <class Command>
std::unique_ptr<CInstruCmdBase> Create(std::int16_t family, std::uint8_t code, const QString& name) {
    return std::make_unique<Command>(family, code, name);
}

struct FactoryKey {
    std::uint16_t family;
    std::uint8_t code;
    CommandFactoryMap::CreateFunction create;
};

// Every command a scenario can replay; any other key gives no command.
const FactoryKey kKeys[] = {
    {31, 0, &Create<CInstruCmdUserLoadFirmware>},
    {31, 1, &Create<CInstruCmdUserOpenProgram>},
    {31, 2, &Create<CInstruCmdUserCloseProgram>},
    {31, 3, &Create<CInstruCmdUserCompileProgram>},
    {31, 4, &Create<CInstruCmdUserSetComParams>},
    {31, 5, &Create<CInstruCmdUserUploadProgram>},
    {31, 6, &Create<CInstruCmdUserDownloadProgram>},
    {31, 7, &Create<CInstruCmdUserSaveProgram>},
    {31, 8, &Create<CInstruCmdUserStartProgram>},
    {31, 9, &Create<CInstruCmdUserStopProgram>},
    {31, 10, &Create<CInstruCmdUserSequenceWait>},
    {31, 11, &Create<CInstruCmdUserModifyParam>},
    {31, 12, &Create<CInstruCmdUserForceData>},
    {31, 13, &Create<CInstruCmdUserStartCapture>},
    {31, 14, &Create<CInstruCmdUserStopCapture>},
    {31, 15, &Create<CInstruCmdUserPauseCapture>},
    {31, 16, &Create<CInstruCmdUserBranchSequence>},
    {31, 17, &Create<CInstruCmdUserSetCaptureParams>},
    {31, 18, &Create<CInstruCmdUserCheckDoConnexion>},
    {31, 19, &Create<CInstruCmdChangeDestinataire>},
    {31, 20, &Create<CInstruCmdUserMarcheCible>},
    {31, 21, &Create<CInstruCmdUserArretCible>},
    {31, 22, &Create<CInstruCmdUserEffacerProg>},
    {31, 23, &Create<CInstruCmdUserCommentaire>},
    {31, 24, &Create<CInstruCmdUserExecute>},
    {31, 25, &Create<CInstruCmdUserRunDiagnostic>},
    {31, 26, &Create<CInstruCmdUserCloseSessionComm>},
    {42, 3, &Create<CInstruCmdCompilation>},
    {42, 4, &Create<CInstruCmdCompilation>},
    {42, 5, &Create<CInstruCmdCompilation>},
    {42, 6, &Create<CInstruCmdCompilation>},
    {42, 7, &Create<CInstruCmdCompilation>},
    {43, 2, &Create<CInstruCmdWriteParam>},
    {43, 3, &Create<CInstruCmdReadParam>},
    {43, 4, &Create<CInstruCmdReadDataParam>},
    {43, 6, &Create<CInstruCmdReadEcran>},
    {45, 2, &Create<CInstruCmdDecompilation>},
    {46, 1, &Create<CInstruCmdEtat>},
    {46, 2, &Create<CInstruCmdCompatibilite>},
    {46, 3, &Create<CInstruCmdExistePasswd>},
    {46, 4, &Create<CInstruCmdVerifPasswd>},
    {46, 5, &Create<CInstruCmdLireEtComparer>},
    {46, 6, &Create<CInstruCmdLireProgramme>},
    {46, 7, &Create<CInstruCmdComparer>},
    {46, 8, &Create<CInstruCmdEffacerProgramme>},
    {46, 9, &Create<CInstruCmdEcrireProgramme>},
    {46, 10, &Create<CInstruCmdListerMetier>},
    {46, 11, &Create<CInstruCmdVersionMetier>},
    {46, 13, &Create<CInstruCmdChargerMetier>},
    {46, 14, &Create<CInstruCmdDebutMonitoring>},
    {46, 15, &Create<CInstruCmdFinMonitoring>},
    {46, 16, &Create<CInstruCmdLireParams>},
    {46, 18, &Create<CInstruCmdDC46RunSimu>},
    {46, 19, &Create<CInstruCmdLireDonnees>},
    {46, 20, &Create<CInstruCmdLireDonneesSansParam>},
    {46, 21, &Create<CInstruCmdForcage>},
    {46, 22, &Create<CInstruCmdForceBouton>},
    {46, 23, &Create<CInstruCmdLireEcran>},
    {46, 24, &Create<CInstruCmdChargerFirmwareBase>},
    {46, 25, &Create<CInstruCmdInitEtMarche>},
    {46, 26, &Create<CInstruCmdInitRetourSectEtMarche>},
    {46, 27, &Create<CInstruCmdIS49Marche>},
    {46, 28, &Create<CInstruCmdIS49Arret>},
    {46, 29, &Create<CInstruCmdLireHeure>},
    {46, 30, &Create<CInstruCmdEcrireHeure>},
    {46, 33, &Create<CInstruCmdLireConfProg>},
    {46, 34, &Create<CInstruCmdEcritSimuTime>},
    {46, 36, &Create<CInstruCmdEcritNbrCycleSimu>},
    {46, 38, &Create<CInstruCmdEffacerMetier>},
    {46, 40, &Create<CInstruCmdEffacerSlot>},
    {46, 41, &Create<CInstruCmdVerifierGammeProduit>},
    {46, 42, &Create<CInstruCmdModifierLangue>},
    {46, 43, &Create<CInstruCmdTesterLangue>},
    {46, 46, &Create<CInstruCmdStatus>},
    {46, 47, &Create<CInstruCmdLireVIRBoot>},
    {46, 48, &Create<CInstruCmdEcrireHeureEte>},
    {46, 49, &Create<CInstruCmdEcrireHeureDerive>},
    {46, 53, &Create<CInstruCmdCalculChecksum>},
    {46, 57, &Create<CInstruCmdDebutConnexion>},
    {46, 58, &Create<CInstruCmdFinConnexion>},
    {46, 59, &Create<CInstruCmdGammeProduitK52>},
    {46, 60, &Create<CInstruCmdChargerBootloaderBase>},
    {46, 61, &Create<CInstruCmdLireVIRBootloader>},
    {46, 62, &Create<CInstruCmdEnregistrerFichier>},
    {46, 63, &Create<CInstruCmdChargerFirmwareFille>},
    {46, 64, &Create<CInstruCmdChargerBootloaderFille>},
    {46, 65, &Create<CInstruCmdChargerFirmwareExt>},
    {46, 66, &Create<CInstruCmdIdentiteBootExtensionW3TN>},
    {46, 67, &Create<CInstruCmdChargerFirmwareExtW3TN>},
    {46, 69, &Create<CInstruCmdLireTabConf>},
    {46, 70, &Create<CInstruCmdEcrireTabConf>},
    {46, 71, &Create<CInstruCmdKeepAlive>},
    {46, 72, &Create<CInstruCmdOrdre72>},
    // A page of the monitoring's paged read: the read asks for its pages
    // itself once order 72 answered that there are some, and the page it
    // reads is the exchange area's, so a page alone has none to read.
    {46, 73, &Create<CInstruCmdLoaderInputsOnly>},
    {46, 74, &Create<CInstruCmdOrdre74>},
    // The data-log area's read: the size it reads is a value of the exchange
    // area, which the recording does not hold.
    {46, 75, &Create<CInstruCmdLoaderInputsOnly>},
    {46, 76, &Create<CInstruCmdOrdre76>},
    {46, 77, &Create<CInstruCmdOrdre77>},
    {46, 78, &Create<CInstruCmdOrdre78>},
    {46, 79, &Create<CInstruCmdOrdre79>},
    {46, 83, &Create<CInstruCmdOrdre83>},
    {461, 98, &Create<CInstruCmdDC46Execute>},
};

}  // namespace

// A second row with the same key would be dropped without notice, since emplace keeps the entry
// that is already there. Each pair must therefore stand only once in the table.
CommandFactoryMap::CommandFactoryMap() {
    for (const FactoryKey& key : kKeys)
        m_map.emplace(std::pair{key.family, key.code}, key.create);
}

CommandFactoryMap::~CommandFactoryMap() = default;

// Answers null for a key outside the table, such as {46, 12}, which falls between the listed codes
// 11 and 13. The search uses find because indexing would insert the missing key, and Keys would
// then list a command that nobody can create.
CommandFactoryMap::CreateFunction CommandFactoryMap::Find(std::uint16_t family, std::uint8_t code) const {
    const auto found = m_map.find({family, code});
    return found == m_map.end() ? nullptr : found->second;
}

// Makes a new object at each call and hands its ownership to the caller. Two calls with the same
// key give two separate commands, so the inputs parsed into one stay out of the other. An unknown
// key gives an empty pointer, which the caller must test before use.
std::unique_ptr<CInstruCmdBase> CommandFactoryMap::Create(std::uint16_t family, std::uint8_t code,
                                                          const QString& name) const {
    const CreateFunction create = Find(family, code);
    // Commands hold their family as a signed 16-bit number. The largest family in the table is
    // 461, far below 32767, so the cast keeps each known value; a larger unknown family does not
    // get here with a function to call.
    return create ? create(static_cast<std::int16_t>(family), code, name) : nullptr;
}

// The keys come out in the map's own iteration order, which need not be the order of the table.
// The caller gets a copy and can sort or change it freely.
std::vector<std::pair<std::uint16_t, std::uint8_t>> CommandFactoryMap::Keys() const {
    std::vector<std::pair<std::uint16_t, std::uint8_t>> keys;
    for (const auto& [key, create] : m_map)
        keys.push_back(key);
    return keys;
}
