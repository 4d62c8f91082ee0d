/*
 * Replays recorded loader orders. ParseOwn fills the command's buffers, then the shared Execute
 * takes the current loader from the frame, mutes its error display and runs the virtual Call,
 * where each class makes its one loader call with the stored destination and inputs. Answers
 * mostly land in local buffers and are dropped, and Execute answers true once a loader was found.
 * The plugin load and the raw call bring their own Execute, the first to fill in routine handles,
 * the second to send recorded bytes as they stand.
 */
#include "instru/cmd/InstruCmdLoader.h"

#include "LoaderExchangeArea.h"
#include "PluginTable.h"
#include "dev/DevVexa.h"
#include "dll/DllFirmwareOrders.h"
#include "dll/DllGestDll.h"
#include "dll/DllGestMetier.h"
#include "dll/DllMetier.h"
#include "dll/DllK52DC46.h"
#include "dll/DllProgress.h"
#include "dll/LoaderHost.h"
#include "instru/elements/CarteFilleElements.h"
#include "instru/elements/CompilerElements.h"
#include "instru/elements/LoaderDataElements.h"
#include "instru/elements/PluginElements.h"
#include "instru/exec/IInstruFrame.h"
#include "DC46_Msg.pb.h"

#include <algorithm>

#include <cstring>

namespace {
// The loader writes its answers into an exchange area of this size at most.
constexpr std::uint32_t kExchangeAreaBytes = sizeof(LoaderExchangeArea);
}  // namespace

// Keeps the daughter-board data by value. FlatImage points into this object, so the pointer is
// good only as long as the object lives and sees later changes made by SetFromImage.
class CInstruCarteFilleImage final : public ICarteFilleConfig {
public:
    CarteFilleData* FlatImage() override { return &image; }
    void SetFromImage(const CarteFilleData& from) override { image = from; }
    CarteFilleData image{};
};

class CInstruLabelImage final : public ILabelTable {
public:
    CInstruLabelImage() : table(kLabelTableBytes, 0) {}
    std::uint8_t* Image() override { return table.data(); }
    // No length comes with the pointer: the source must hold at least kLabelTableBytes bytes,
    // because that many are copied each time.
    void CopyFrom(const std::uint8_t* from) override { std::memcpy(table.data(), from, table.size()); }
    std::vector<std::uint8_t> table;
};

namespace {

// Null means that no replacement was set, and the routines of the installed plugins are used. The
// pointer is not owned.
IInstruPluginRoutines* g_pluginRoutines = nullptr;

// Asks for the holder at each lookup and stores nothing, so it follows the holder that is current
// at that moment. Without a holder or an installed list the answer is the same as for an unknown
// type.
class CInstalledPluginRoutines final : public IInstruPluginRoutines {
public:
    std::optional<std::uint32_t> FindRoutineIndex(std::uint16_t type) override {
        CDllGestDll* holder = GetGestDll();
        const CDllGestMetier* installed = holder ? holder->GetInstalledMetiers() : nullptr;
        return installed ? installed->FindSimuRoutine(type) : std::nullopt;
    }
};

}  // namespace

// The caller keeps ownership and must leave the object alive while it is set. Passing null goes
// back to the installed routines.
void SetInstruPluginRoutines(IInstruPluginRoutines* routines) { g_pluginRoutines = routines; }
IInstruPluginRoutines* GetInstruPluginRoutines() {
    return g_pluginRoutines ? g_pluginRoutines : GetInstalledPluginRoutines();
}

// The object is made on the first call and shared by later ones. With no holder the answer is null
// although the object exists, and the plugin load then refuses to run.
IInstruPluginRoutines* GetInstalledPluginRoutines() {
    static CInstalledPluginRoutines installed;
    return GetGestDll() ? &installed : nullptr;
}

namespace {
// The orders whose blocks the loader tells to the transfer's bar: the
// program's read-and-compare, read and write, the start of monitoring and
// the label zone's read.
bool TellsTransferProgress(std::uint8_t order) {
    // The numbers are codes of family 46 as the factory lists them. Order 8, the erase, is absent,
    // so it runs without touching the bar.
    return order == 5 || order == 6 || order == 9 || order == 14 || order == 78;
}

// Runs `call` on this thread as one loader transfer when `transfer`: it
// starts from nothing and tells its completion, as a worker's does; else
// the bar would stay as the order left it until the next transfer.
template <typename Call>
void RunAsTransfer(bool transfer, Call call) {
    // The scope is opened in both cases, with 0 standing for no transfer. It stays open until the
    // end of the function, so the completion below is still told inside the transfer it belongs
    // to.
    const LoaderTransferScope scope(transfer ? BeginLoaderTransfer() : 0);
    call();
    if (transfer)
        CompleteLoaderTransfer(&LoaderProgressCallback);
}
}  // namespace

// The frame is optional: without one, or without a current loader, nothing is sent and the answer
// is false. The loader's own verdict in the local result is not looked at.
bool CInstruCmdLoaderCall::Execute(IInstruFrame* frame) {
    CDllK52DC46* loader = frame ? frame->GetCurrentDllChargeur() : nullptr;
    if (!loader)
        return false;
    CInstruErrorDisplayOff quiet(*loader);
    std::int32_t result = 0;
    // Call has no frame parameter, so the frame is lent through this member for the length of one
    // call; the program read uses it to store its answer. It is cleared afterwards because the
    // command does not own the frame and must not reach for it later.
    m_replayFrame = frame;
    RunAsTransfer(TellsTransferProgress(GetCode()), [&] { Call(*loader, &result); });
    m_replayFrame = nullptr;
    return true;
}

CInstruCmdLoaderProgram::CInstruCmdLoaderProgram(std::int16_t family, std::uint8_t code, QString name)
    : CInstruCmdLoaderCall(family, code, std::move(name)),
      m_image(std::make_unique<CodeImage>()),
      m_carteFille(std::make_unique<CInstruCarteFilleImage>()),
      m_labels(std::make_unique<CInstruLabelImage>()) {
    // An order that sends the image without having been given an IS42 sends zeros.
    std::memset(m_image.get(), 0, sizeof(CodeImage));
}

CInstruCmdLoaderProgram::~CInstruCmdLoaderProgram() = default;

int CInstruCmdLoaderProgram::ParseOwn(const pugi::xml_node& element, CInstruStorage&) {
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        // The derived class is asked first, which lets the program write take FONC_MET while the
        // rest of the parsing stays common. A child it answers for is not compared with the names
        // below.
        if (auto metier = ParseMetier(child))
            return metier;
        if (IsElementNamed(child, "IS42"))
            return ParseOutcome(ReadIS42Element(child, *m_image));
        // A failed reading only clears the flag: the image is not passed.
        if (IsElementNamed(child, "PROG_CARTE_FILLE")) {
            m_hasCarteFille = ReadProgCarteFilleElement(child, m_carteFille->image);
            return kParseRead;
        }
        if (IsElementNamed(child, "ZONE_LABEL")) {
            // As with the daughter board, the outcome goes into the flag and the child counts as
            // read. The flag decides later whether an order that looks at it passes the table or
            // null.
            m_hasLabels = ReadZoneLabelElement(child, m_labels->table.data());
            return kParseRead;
        }
        return std::nullopt;
    });
}

namespace {
// The loader takes a program as a flat run of bytes. This is a view and not a copy, so an order
// that reads a program fills the CodeImage directly.
std::uint8_t* Bytes(CodeImage& image) { return reinterpret_cast<std::uint8_t*>(&image); }
}  // namespace

std::optional<int> CInstruCmdEcrireProgramme::ParseMetier(const pugi::xml_node& child) {
    if (!IsElementNamed(child, "FONC_MET"))
        return std::nullopt;
    // Passed as far as it was read.
    m_metier.assign(kPluginTableBytes, 0);
    ReadFoncMetElement(child, m_metier.data());
    return kParseRead;
}

void CInstruCmdEcrireProgramme::Call(CDllK52DC46& loader, std::int32_t* result) {
    ICarteFilleConfig* carteFille = m_hasCarteFille ? m_carteFille.get() : nullptr;
    ILabelTable* labels = m_hasCarteFille ? m_labels.get() : nullptr;
    loader.WriteProgramme(m_destination, Bytes(*m_image), carteFille, labels, result, &m_description->Record(),
                          m_metier.empty() ? nullptr : m_metier.data());
    // The table serves one write. When the same command runs again without a new parse, the vector
    // is empty and null is passed in its place.
    m_metier.clear();
    m_metier.shrink_to_fit();
}

void CInstruCmdLireEtComparer::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.ReadAndCompare(m_destination, Bytes(*m_image), m_hasCarteFille ? m_carteFille.get() : nullptr,
                          m_hasCarteFille ? m_labels.get() : nullptr, result, &m_description->Record());
}

void CInstruCmdComparer::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.CompareProgramme(m_destination, Bytes(*m_image), m_hasCarteFille ? m_carteFille.get() : nullptr,
                            m_hasLabels ? m_labels.get() : nullptr, result);
}

// Only the two flags matter here. The recorded contents stay unused, since an erase needs to know
// what to clear and not what it held.
void CInstruCmdEffacerProgramme::Call(CDllK52DC46& loader, std::int32_t* result) {
    // For a set flag the bridge adds an empty table or image to the order.
    CInstruCarteFilleImage emptyCarteFille;
    CInstruLabelImage emptyLabels;
    loader.EraseProgramme(m_destination, result, m_hasCarteFille ? &emptyCarteFille : nullptr,
                          m_hasLabels ? &emptyLabels : nullptr);
}

void CInstruCmdCalculChecksum::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.CalculChecksum(m_destination, Bytes(*m_image), result, &m_description->Record());
}

void CInstruCmdEtat::Call(CDllK52DC46& loader, std::int32_t* result) {
    // The buffer's size goes with the call as the limit. Where a call below takes no size, the
    // buffer is instead made as large as the answer can be.
    std::array<std::uint8_t, 256> scratch{};
    loader.ReadEtat(m_destination, scratch.data(), scratch.size(), result);
}

void CInstruCmdCompatibilite::Call(CDllK52DC46& loader, std::int32_t* result) {
    // No length is passed, so the buffer has the size of the whole exchange area, the upper limit
    // for an answer.
    std::vector<std::uint8_t> identity(kExchangeAreaBytes, 0);
    loader.ReadIdentiteCible(m_destination, identity.data(), result);
}

void CInstruCmdExistePasswd::Call(CDllK52DC46& loader, std::int32_t* result) {
    std::array<std::uint8_t, 256> answer{};
    std::array<std::uint8_t, 256> info{};
    loader.ExistePasswd(m_destination, answer.data(), result, info.data());
}

// Nothing is stored when the read fails or when Call runs outside Execute, where no frame is lent.
// A second run of the same command starts from whatever the first left in these buffers.
void CInstruCmdLireProgramme::Call(CDllK52DC46& loader, std::int32_t* result) {
    // Read into the command's own buffers, the daughter-board image and the
    // labels starting as they were recorded, then copied into the active
    // document on the UI thread: the document belongs to that thread.
    if (loader.ReadProgramme(m_destination, Bytes(*m_image), m_carteFille.get(), m_labels.get(), result,
                             &m_description->Record()) &&
        m_replayFrame)
        m_replayFrame->StoreReadProgram(m_carteFille->image, m_labels->table.data());
}

void CInstruCmdListerMetier::Call(CDllK52DC46& loader, std::int32_t* result) {
    std::vector<std::uint8_t> list(kExchangeAreaBytes, 0);
    loader.ListMetier(m_destination, list.data(), result, &m_description->Record());
}

void CInstruCmdDebutMonitoring::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.StartMonitoring(m_destination, result, &m_description->Record());
}

void CInstruCmdFinMonitoring::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.StopMonitoring(m_destination, result, &m_description->Record());
}

void CInstruCmdLireParams::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.ReadParams(m_destination, result, &m_description->Record());
}

// The loader gets null when no data was read for the step, and not a pointer to unread bytes.
void CInstruCmdDC46RunSimu::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.RunSimu(m_destination, m_dataRead ? m_data.data() : nullptr, result);
}

void CInstruCmdLireDonnees::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.ReadDonnees(m_destination, result, &m_description->Record());
}

void CInstruCmdLireDonneesSansParam::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.ReadDonneesMonitoring(m_destination, result, &m_description->Record());
}

// The screen read, so that a replay leaves the trace of the recorded order.
void CInstruCmdLireEcran::Call(CDllK52DC46& loader, std::int32_t* result) {
    std::array<std::uint8_t, 256> screen{};
    loader.ReadEcran(m_destination, screen.data(), result);
}

void CInstruCmdInitEtMarche::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.InitEtMarche(m_destination, result);
}

void CInstruCmdInitRetourSectEtMarche::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.InitRetourSectEtMarche(m_destination, result);
}

void CInstruCmdIS49Marche::Call(CDllK52DC46& loader, std::int32_t* result) { loader.Marche(m_destination, result); }

void CInstruCmdIS49Arret::Call(CDllK52DC46& loader, std::int32_t* result) { loader.Arret(m_destination, result); }

void CInstruCmdLireHeure::Call(CDllK52DC46& loader, std::int32_t* result) {
    std::array<std::uint8_t, 64> clock{};
    loader.ReadHeure(m_destination, clock.data(), result);
}

void CInstruCmdLireConfProg::Call(CDllK52DC46& loader, std::int32_t* result) {
    // The call takes no length, so the buffer is a full CodeImage, zeroed first so that a partial
    // answer leaves no undefined bytes behind it.
    auto image = std::make_unique<CodeImage>();
    std::memset(image.get(), 0, sizeof(CodeImage));
    loader.ReadConfProg(m_destination, Bytes(*image), result);
}

void CInstruCmdEffacerMetier::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.EraseMetier(m_destination, result);
}

// Makes the same loader call as the K52 variant below; the null says that no product reference is
// wanted, while the other passes a string for it.
void CInstruCmdVerifierGammeProduit::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.ReadGammeProduit(m_destination, result, nullptr);
}

void CInstruCmdGammeProduitK52::Call(CDllK52DC46& loader, std::int32_t* result) {
    QString reference;
    // The string only gives the loader a place to write and is dropped afterwards.
    loader.ReadGammeProduit(m_destination, result, &reference);
}

void CInstruCmdStatus::Call(CDllK52DC46& loader, std::int32_t* result) {
    std::uint32_t status = 0;
    loader.ReadStatus(m_destination, &status, result);
}

void CInstruCmdLireVIRBoot::Call(CDllK52DC46& loader, std::int32_t* result) {
    std::array<std::uint8_t, 256> version{};
    loader.ReadVirBoot(m_destination, version.data(), version.size(), result);
}

void CInstruCmdLireVIRBootloader::Call(CDllK52DC46& loader, std::int32_t* result) {
    std::array<std::uint8_t, 256> version{};
    loader.ReadVirBootloader(m_destination, version.data(), version.size(), result);
}

void CInstruCmdLireTabConf::Call(CDllK52DC46& loader, std::int32_t* result) {
    auto image = std::make_unique<CodeImage>();
    std::memset(image.get(), 0, sizeof(CodeImage));
    loader.ReadTabConf(m_destination, Bytes(*image), result);
}

void CInstruCmdKeepAlive::Call(CDllK52DC46& loader, std::int32_t* result) { loader.KeepAlive(m_destination, result); }

void CInstruCmdOrdre72::Call(CDllK52DC46& loader, std::int32_t* result) { loader.Ordre72(m_destination, result); }

void CInstruCmdOrdre74::Call(CDllK52DC46& loader, std::int32_t* result) { loader.Ordre74(m_destination, result); }

void CInstruCmdOrdre76::Call(CDllK52DC46& loader, std::int32_t* result) {
    // A scratch image takes the answer, and null stands for the labels. Unlike the program read,
    // this order hands nothing to the frame, so the active document stays as it is.
    auto scratch = std::make_unique<CInstruCarteFilleImage>();
    loader.ReadCarteFille(m_destination, scratch.get(), nullptr, result);
}

void CInstruCmdOrdre77::Call(CDllK52DC46& loader, std::int32_t* result) {
    std::uint32_t size = 0;
    // One array serves as three separate outputs, each passed by its own address. The size and the
    // offsets are dropped after the call.
    std::array<std::uint32_t, 3> offsets{};
    loader.Ordre77(m_destination, &size, &offsets[0], &offsets[1], &offsets[2], result);
}

void CInstruCmdOrdre78::Call(CDllK52DC46& loader, std::int32_t* result) {
    // The label table is local for the same reason: the read is repeated, but its answer must not
    // replace the document's labels.
    CInstruLabelImage scratch;
    loader.Ordre78(m_destination, &scratch, result);
}

void CInstruCmdOrdre79::Call(CDllK52DC46& loader, std::int32_t* result) {
    auto scratch = std::make_unique<CInstruCarteFilleImage>();
    loader.Ordre79(m_destination, scratch.get(), result);
}

void CInstruCmdOrdre83::Call(CDllK52DC46& loader, std::int32_t* result) { loader.Ordre83(m_destination, result); }

// The skipped order still counts as executed: the result keeps the 0 that Execute gave it, and
// Execute answers true.
void CInstruCmdVerifPasswd::Call(CDllK52DC46& loader, std::int32_t* result) {
    // A masked answer is not sent: the controller would count it as a wrong
    // password, and enough replays would lock it.
    if (Masked())
        return;
    loader.VerifPasswd(m_destination, m_data.data(), result);
}

void CInstruCmdForcage::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.Forcage(m_destination, m_data.data(), result, &m_description->Record());
}

void CInstruCmdForceBouton::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.ForceBouton(m_destination, m_data.data(), result);
}

void CInstruCmdEcritSimuTime::Call(CDllK52DC46& loader, std::int32_t* result) {
    // The loader takes this value as a single number, so the first byte is passed and not the
    // address of the data. The language and connection orders below do the same.
    loader.WriteSimuTime(m_destination, m_data[0], result);
}

void CInstruCmdEcritNbrCycleSimu::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.WriteNbrCycleSimu(m_destination, m_data.data(), result);
}

void CInstruCmdEffacerSlot::Call(CDllK52DC46& loader, std::int32_t* result) {
    // The two arguments are words that stand side by side in the data, at byte offsets 0 and 2, so
    // four bytes are needed.
    loader.EraseSlot(m_destination, BigEndianWord(0), BigEndianWord(2), result);
}

void CInstruCmdModifierLangue::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.ModifierLangue(m_destination, m_data[0], result);
}

void CInstruCmdTesterLangue::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.TesterLangue(m_destination, m_data[0], result);
}

// Opening and closing a connection take no m_destination. The first data byte is the only argument
// besides the result.
void CInstruCmdDebutConnexion::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.BeginConnection(m_data[0], result);
}

void CInstruCmdFinConnexion::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.EndConnection(m_data[0], result);
}

// Has its own Execute because the table needs work before it is sent. The entries are changed in
// m_metier itself, so a second run starts from the handles of the first and looks them up again.
bool CInstruCmdChargerMetier::Execute(IInstruFrame* frame) {
    // The library routines are the workshop's own, never a recorded value.
    IInstruPluginRoutines* plugins = GetInstruPluginRoutines();
    if (!plugins)
        return false;
    {
        // The count is the first byte of the recorded table and could be as high as 255. Limiting
        // it to kPluginTableEntries keeps the loop inside the buffer, and a count of 0 skips the
        // loop.
        const std::uint32_t count = std::min<std::uint32_t>(m_metier[0], kPluginTableEntries);
        for (std::uint32_t i = 0; i < count; ++i) {
            // Entries follow the header at a fixed stride, so entry 2 starts at the header size
            // plus two entry sizes.
            std::uint8_t* entry = m_metier.data() + kPluginTableHeader + i * kPluginEntryBytes;
            // The type is stored low byte first: the bytes 0x34 0x12 give 0x1234. Putting it
            // together byte by byte works on any machine and at any alignment.
            const auto type =
                static_cast<std::uint16_t>(entry[kPluginEntryType] | (entry[kPluginEntryType + 1] << 8));
            if (const std::optional<std::uint32_t> routine = plugins->FindRoutineIndex(type)) {
                // The handle is written low byte first as well: 0x01020304 is stored as 04 03 02
                // 01.
                for (int b = 0; b < 4; ++b)
                    entry[kPluginEntryHandle + b] = static_cast<std::uint8_t>(*routine >> (8 * b));
            }
        }
    }
    CDllK52DC46* loader = frame ? frame->GetCurrentDllChargeur() : nullptr;
    if (!loader)
        return false;
    CInstruErrorDisplayOff quiet(*loader);
    std::int32_t result = 0;
    // Called directly and not through RunAsTransfer, which fits the list of orders that use the
    // bar: code 13 is not in it.
    loader->LoadMetier(m_destination, m_metier.data(), &result, &m_description->Record());
    return true;
}

// Shared by the clock writes below, which pass the same m_clock and differ only in the loader
// method they call.
int CInstruCmdLoaderClock::ParseOwn(const pugi::xml_node& element, CInstruStorage& store) {
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        if (!IsElementNamed(child, "HEURE_DATE"))
            return std::nullopt;
        const InstruReadContext context = ReadingContext();
        return ParseOutcome(ReadHeureDateElement(child, m_clock.data(), &context, &store));
    });
}

void CInstruCmdEcrireHeure::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.WriteHeure(m_destination, m_clock.data(), result);
}

void CInstruCmdEcrireHeureEte::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.WriteHeureEte(m_destination, m_clock.data(), result);
}

void CInstruCmdEcrireHeureDerive::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.WriteHeureDerive(m_destination, m_clock.data(), result);
}

int CInstruCmdLoaderBinary::ParseOwn(const pugi::xml_node& element, CInstruStorage&) {
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        if (IsElementNamed(child, "BIN_K7"))
            return ParseOutcome(ReadBinK7Element(child, m_binary));
        // Both names fill the one m_option, because an order has a use for only one of them; if
        // both came, the later one would stay. Its meaning depends on the order that passes it on.
        if (IsElementNamed(child, "FollowBtld") || IsElementNamed(child, "TypeDevice"))
            return ParseOutcome(ReadUInt8(child, m_option));
        return std::nullopt;
    });
}

// The binary goes to the firmware orders without its length, so the size must be found from the
// data itself. The same holds for the loads below.
void CInstruCmdChargerFirmwareBase::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.FirmwareOrders().LoadFirmwareBase(m_destination, m_binary.data(), m_option, result);
}

void CInstruCmdChargerFirmwareFille::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.FirmwareOrders().LoadFirmwareFille(m_destination, m_binary.data(), m_option, result);
}

// The bootloader loads take no option, so a value parsed into m_option has no effect on them.
void CInstruCmdChargerBootloaderBase::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.FirmwareOrders().LoadBootloaderBase(m_destination, m_binary.data(), result);
}

void CInstruCmdChargerBootloaderFille::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.FirmwareOrders().LoadBootloaderFille(m_destination, m_binary.data(), result);
}

void CInstruCmdChargerFirmwareExt::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.FirmwareOrders().LoadFirmwareExtension(m_destination, m_binary.data(), m_option, result);
}

void CInstruCmdChargerFirmwareExtW3TN::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.FirmwareOrders().LoadFirmwareExtensionW3TNOld(m_destination, m_binary.data(), m_option, result);
}

// Of the parsed inputs only the option is used; the binary is not sent, since this order reads an
// identity and loads nothing.
void CInstruCmdIdentiteBootExtensionW3TN::Call(CDllK52DC46& loader, std::int32_t* result) {
    std::vector<std::uint8_t> identity(kExchangeAreaBytes, 0);
    loader.ReadIdentiteBootExtensionW3TN(m_destination, identity.data(), m_option, result);
}

int CInstruCmdEnregistrerFichier::ParseOwn(const pugi::xml_node& element, CInstruStorage&) {
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        if (!IsElementNamed(child, "FIC_BINAIRE"))
            return std::nullopt;
        // A name with a control character is refused, and m_path then keeps what it held before.
        return ParseOutcome(ReadScenarioPath(child, m_path));
    });
}

// The path is resolved at each run and not while parsing, so a folder made in between is found.
// NewScenarioPath is used because the file may not exist yet, and then only its folder can be
// located.
void CInstruCmdEnregistrerFichier::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.SaveToFile(m_destination, NewScenarioPath(m_path), result, &m_description->Record(), 0);
}

void CInstruCmdEcrireTabConf::Call(CDllK52DC46& loader, std::int32_t* result) {
    loader.WriteTabConf(m_destination, Bytes(*m_image), result);
}

// --- The raw loader call -------------------------------------------------------------

int CInstruCmdDC46Execute::Parse(const pugi::xml_node& element, CInstruStorage&) {
    if (!element)
        return kParseNoElement;
    const int result = ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        if (IsElementNamed(child, "Data")) {
            // Read into a local buffer of the largest allowed size first, so a bad hex text leaves
            // an earlier request untouched.
            std::vector<std::uint8_t> request(kRequestMax, 0);
            std::size_t stored = 0;
            if (!ReadHexBytesCompactCounted(child, request.data(), request.size(), stored))
                return kParseUnreadable;
            // Cuts the buffer to what was really read: 12 bytes of hex text give a request of 12
            // bytes, without the zeros behind them, and that size is later sent as the length.
            request.resize(stored);
            m_request = std::move(request);
            return kParseRead;
        }
        if (IsElementNamed(child, "TailleOut")) {
            // The loader writes into the exchange area at most.
            if (!ReadUInt32(child, m_responseSize) || m_responseSize > kExchangeAreaBytes)
                return kParseUnreadable;
            return kParseRead;
        }
        if (IsElementNamed(child, "ProgBar"))
            return ParseOutcome(ReadUInt8(child, m_progress));
        return std::nullopt;
    });
    // An element with no known child counts as read here, unlike in the other commands, because
    // each of the three inputs may be left out.
    return result == kParseNoKnownChild ? kParseRead : result;
}

bool CInstruCmdDC46Execute::Execute(IInstruFrame* frame) {
    CDllK52DC46* loader = frame ? frame->GetCurrentDllChargeur() : nullptr;
    if (!loader)
        return false;
    RequestChargeur request;
    // Decoded only to learn the order number for the call below. What is sent is m_request itself,
    // so the loader gets the recorded bytes and not a new encoding of them.
    if (!request.ParseFromArray(m_request.data(), static_cast<int>(m_request.size())))
        return true;  // nothing to repeat; like any replayed command, not reported
    // A size of 0 means that none was given and takes the default; a recorded 300 gives a buffer
    // of 300 bytes.
    std::vector<std::uint8_t> response(m_responseSize != 0 ? m_responseSize : kDefaultResponse, 0);
    // Passed by address, so it must start as the real size of the buffer: it tells the loader how
    // much room there is.
    std::uint32_t responseLength = static_cast<std::uint32_t>(response.size());
    CInstruErrorDisplayOff quiet(*loader);
    // The recorded progress value decides whether the bar is driven, not the order number as in
    // the shared Execute, because a raw request can carry any order.
    RunAsTransfer(m_progress == kLoaderProgress, [&] {
        loader->CallChargeur(request.ordre(), 5, m_request.data(), static_cast<std::uint32_t>(m_request.size()),
                             response.data(), &responseLength, m_progress);
    });
    return true;
}
