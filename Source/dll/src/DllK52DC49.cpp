/*
 * Loads a converter library and passes loader orders through its two entry points, one that builds
 * requests and one that reads responses. Loading must succeed before the other calls do useful
 * work; without a converter they return failure values. Encoding checks the entry, then a one-time
 * permission in the exchange area, traces the inputs and calls the converter. Decoding calls the
 * converter first, copies program data back from the area for some orders, then traces what the
 * caller receives. Both borrow a trace unit or open one for the duration of the call.
 */
#include "dll/DllK52DC49.h"

#include <cstring>

#include "instru/InstruAcqUnit.h"
#include "instru/InstruKeywords.h"
#include "instru/InstruSession.h"

namespace {

constexpr std::uint32_t kTextConverterEntry = 37081; // "Erreur fonction de traitement des données inconnue"
constexpr std::uint32_t kTextLoadError = 37054;      // "Erreur lors du chargement d'une DLL"
// Returned in place of a converter code when the entry point is absent, so callers read it from
// the same return value.
constexpr std::int32_t kNoConverter = 16;
constexpr std::int32_t kForbidden = 12;
constexpr std::uint32_t kKeepAliveOrder = 71;
constexpr std::uint32_t kPasswordCheckOrder = 4;
constexpr std::uint32_t kFileOrder = 62;
constexpr std::uint32_t kConfigurationWriteOrder = 70;
// This length and those below are fixed trace lengths. The trace reads that many bytes from a
// non-null pointer without asking its real size, so a caller's buffer must be at least as long.
constexpr std::uint32_t kScreenBytes = 153;
constexpr std::uint32_t kClockBytes = 14;
// Comes to 2044 bytes, traced from the list pointer for orders other than 10.
constexpr std::uint32_t kMetierListBytes = 4 + 255 * 8;
constexpr std::uint32_t kHeureBytes = 6;
constexpr std::uint32_t kParameterBytes = 16384;

// Both conditions must hold: order 6 to destination 1 needs the permission, while order 6 to
// destination 2 or order 4 to destination 1 does not.
bool NeedsPermission(std::uint32_t order, std::uint32_t destination)
{
    return (destination == 1 || destination == 5) && (order == 5 || order == 6 || order == 9);
}

// The unit the caller gave, or one opened here (and closed by the holder).
class TraceScope {
public:
    // A given unit wins over opening one, whatever wanted says. The scope can end up empty, with
    // no session or a failed opening, so users test it before writing.
    TraceScope(CInstruAcqUnit* given, bool wanted)
    {
        m_unit = given;
        CInstruSession* session = CInstruSession::Get();
        if (!m_unit && wanted && session) {
            m_unit = session->OpenUnit(kTraceLoaderOrder);
            // Ownership follows a successful opening here; a unit received from the caller stays
            // open when the scope ends.
            m_owned = m_unit != nullptr;
        }
        if (m_unit)
            m_compare = m_unit->SetCompareMode(0);
    }
    ~TraceScope()
    {
        if (!m_unit)
            return;
        // The mode saved at construction goes back before the unit may be closed, so a borrowed
        // unit returns to its owner with its mode restored.
        m_unit->SetCompareMode(m_compare);
        if (m_owned)
            CInstruSession::Get()->CloseUnit(m_unit);
    }
    CInstruAcqUnit* operator->() const { return m_unit; }
    explicit operator bool() const { return m_unit != nullptr; }

private:
    CInstruAcqUnit* m_unit = nullptr;
    bool m_owned = false;
    int m_compare = 0;
};

// Device-type byte of orders 65 to 67 as the trace shows it.
std::uint8_t TracedDeviceType(std::uint8_t data)
{
    // 1 becomes 2, 2 becomes 3, and other values become 0. The converter itself still receives the
    // untouched byte.
    return data == 1 ? 2 : data == 2 ? 3 : 0;
}

} // namespace

CDllK52DC49::~CDllK52DC49()
{
    // In a destructor this resolves to this class's own Unload, so the entry pointers are cleared
    // as well.
    Unload();
}

// Returns 1 when the library and both entries are there. CheckEntry receives the text number that
// goes with a missing entry.
int CDllK52DC49::Load(const QString& path)
{
    if (!LoadDll(path))
        return 0;
    m_decode = reinterpret_cast<TraiteBinaireFromDc46Entry>(ResolveEntry("TRAITE_BINAIRE_FROM_DC46"));
    if (!CheckEntry(reinterpret_cast<const void*>(m_decode), kTextConverterEntry)) {
        m_decode = nullptr;
        return 0;
    }
    m_encode = reinterpret_cast<TraiteBinaireToDc46Entry>(ResolveEntry("TRAITE_BINAIRE_TO_DC46"));
    if (!CheckEntry(reinterpret_cast<const void*>(m_encode), kTextConverterEntry)) {
        m_encode = nullptr;
        // The decoder was already found, but half a pair is useless: both pointers are dropped
        // together.
        m_decode = nullptr;
        return 0;
    }
    return 1;
}

void CDllK52DC49::Unload()
{
    CDllBase::Unload();
    // These addresses belong to the library just released and must not outlive it.
    m_encode = nullptr;
    m_decode = nullptr;
}

int CDllK52DC49::Init(DllIdentity* identity)
{
    if (!CheckEntry(reinterpret_cast<const void*>(m_decode), kTextLoadError) || !m_encode)
        return 0;
    // The identity is asked through the encode entry with a special order; 5 lands in the
    // destination argument and the rest is empty. A nonzero answer just leaves the version unset,
    // and Init still returns 1.
    if (m_encode(identity, nullptr, nullptr, nullptr, nullptr, kDc49IdentityOrder, nullptr, nullptr, 0, nullptr,
                 nullptr, 5, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0)
        SetVersion(identity);
    return 1;
}

std::int32_t CDllK52DC49::EncodeRequest(CInstruAcqUnit* given, LoaderExchangeArea* area, const CommLinkContext* link,
                                        std::uint8_t* request, std::uint32_t* requestLength, std::uint32_t order,
                                        std::uint32_t destination, const ConverterInputs& in)
{
    if (!CheckEntry(reinterpret_cast<const void*>(m_encode), kTextLoadError)) {
        m_encode = nullptr;
        m_decode = nullptr;
        return kNoConverter;
    }
    // Without an area there is no permission to consult and the order goes on.
    if (area && NeedsPermission(order, destination)) {
        if (area->transferPermission == 0)
            return kForbidden;
        // The permission serves once. It is spent before the converter runs, so a failed
        // conversion uses it up too, and a second order 5 to destination 1 gets 12 until it is
        // granted again.
        area->transferPermission = 0;
    }

    CInstruSession* session = CInstruSession::Get();
    const bool traced = order != kKeepAliveOrder || (session && session->IsKeepAliveLogged());
    {
        // The given unit is withheld when not tracing, because the scope would use it regardless
        // of the flag. The enclosing block ends the trace before the converter is called.
        TraceScope unit(traced ? given : nullptr, traced);
        if (unit) {
            const int code = static_cast<int>(order);
            unit->WriteDestChargeur(kTraceLoaderOrder, code, static_cast<std::uint8_t>(destination));
            if (in.data) {
                if (order == kFileOrder) {
                    // The text may fill the data without a terminator, so the search stops at
                    // dataLength; a five-letter name in a 12-byte field is traced as five
                    // characters.
                    unit->WriteString(kTraceDataIn, code,
                                      std::string_view(reinterpret_cast<const char*>(in.data),
                                                       strnlen(reinterpret_cast<const char*>(in.data), in.dataLength)),
                                      "FIC_BINAIRE");
                } else if (order >= 65 && order <= 67) {
                    // Empty data is traced as 0 without reading its first byte.
                    unit->WriteByte(kTraceDataIn, code, TracedDeviceType(in.dataLength ? in.data[0] : 0), "TypeDevice");
                } else if (order == kPasswordCheckOrder) {
                    // The digits the user typed: their length and a mask only.
                    unit->WriteUInt(kTraceDataIn, code, in.dataLength, "Data");
                    unit->WriteMasked(kTraceDataIn, code, "Data");
                } else {
                    unit->WriteBytes(kTraceDataIn, code, in.data, in.dataLength, "Data");
                }
            }
            if (in.device)
                unit->WriteBytes(kTraceDataIn, code, reinterpret_cast<const std::uint8_t*>(in.device),
                                 sizeof(DES_K7), "DES_K7");
            // Order 70 supplies a configuration table instead of a whole program image, so the
            // length must follow the order.
            if (in.programImage)
                unit->WriteBytes(kTraceDataIn, code, in.programImage,
                                 order == kConfigurationWriteOrder ? kConfigurationTableBytes : kProgramImageBytes,
                                 "IS42");
            // Stops where the alignment member starts, leaving it and what follows out of the
            // trace.
            if (in.carteFille)
                unit->WriteBytes(kTraceDataIn, code, reinterpret_cast<const std::uint8_t*>(in.carteFille->FlatImage()),
                                 offsetof(CarteFilleData, alignment), "PROG_CARTE_FILLE");
            if (in.labelTable)
                unit->WriteBytes(kTraceDataIn, code, in.labelTable->Image(), kLabelTableBytes, "ZONE_LABEL");
            if (in.targetData)
                unit->WriteBytes(kTraceDataIn, code, in.targetData, kTargetDataBytes, "DATA_CIBLE");
            if (in.clock)
                unit->WriteBytes(kTraceDataIn, code, in.clock, kHeureBytes, "HEURE_DATE");
            if (in.parameters)
                unit->WriteBytes(kTraceDataIn, code, in.parameters, kParameterBytes, "PARAM");
            if (in.binary && in.binary->bytes)
                unit->WriteBytes(kTraceDataIn, code, in.binary->bytes, in.binary->byteCount, "BIN_K7");
        }
    }

    // The identity argument stays null here. Wrapper objects are replaced by their flat images,
    // and an absent wrapper is passed as null.
    return m_encode(nullptr, area, link, request, requestLength, order, in.metierTable, in.data, in.dataLength,
                    in.device, in.programImage, destination, in.carteFille ? in.carteFille->FlatImage() : nullptr,
                    in.labelTable ? in.labelTable->Image() : nullptr, in.targetData, in.clock, in.parameters,
                    in.binary, m_modules ? m_modules->GetModelLibrary() : nullptr);
}

std::int32_t CDllK52DC49::DecodeResponse(CInstruAcqUnit* given, LoaderExchangeArea* area, std::uint32_t order,
                                         const std::uint8_t* response, std::uint32_t responseLength,
                                         std::uint32_t destination, const ConverterOutputs& out)
{
    if (!CheckEntry(reinterpret_cast<const void*>(m_decode), kTextLoadError)) {
        m_encode = nullptr;
        m_decode = nullptr;
        return kNoConverter;
    }
    // The converter writes straight into the caller's buffers and wrapper images; its code is
    // returned unchanged after the copying and tracing below.
    const std::int32_t result =
        m_decode(area, order, response, responseLength, out.programImage, out.metierList, out.targetData,
                 out.carteFille ? out.carteFille->FlatImage() : nullptr,
                 out.labelTable ? out.labelTable->Image() : nullptr, destination, out.screen, out.clock,
                 out.addressOffset, m_modules ? m_modules->GetModelLibrary() : nullptr);

    // After a program read, whatever the result: the image, the daughter-board
    // and the labels the area now holds.
    if (area && (order == 6 || order == 33 || order == 69)) {
        // For orders 6, 33 and 69 the area's contents replace whatever the converter put in these
        // outputs. Outputs the caller did not ask for are skipped.
        if (out.programImage)
            std::memcpy(out.programImage, area->programImage, kProgramImageBytes);
        if (out.carteFille)
            out.carteFille->SetFromImage(area->carteFille);
        if (out.labelTable)
            out.labelTable->CopyFrom(area->labelTable);
    }

    // Opened after the copies so that the trace shows the final contents of the outputs, also when
    // the result is a failure.
    TraceScope unit(given, true);
    if (unit) {
        const int code = static_cast<int>(order);
        unit->WriteDestChargeur(kTraceLoaderOrder, code, static_cast<std::uint8_t>(destination));
        if (out.programImage)
            unit->WriteBytes(kTraceDataOut, code, out.programImage, kProgramImageBytes, "IS42");
        if (out.metierList && order != 10)
            unit->WriteBytes(kTraceDataOut, code, out.metierList, kMetierListBytes, "FONC_MET_K3");
        if (out.targetData)
            unit->WriteBytes(kTraceDataOut, code, out.targetData, kTargetDataBytes, "DATA_CIBLE");
        if (out.carteFille)
            unit->WriteBytes(kTraceDataOut, code, reinterpret_cast<const std::uint8_t*>(out.carteFille->FlatImage()),
                             offsetof(CarteFilleData, alignment), "PROG_CARTE_FILLE");
        if (out.labelTable)
            unit->WriteBytes(kTraceDataOut, code, out.labelTable->Image(), kLabelTableBytes, "ZONE_LABEL");
        if (out.screen)
            unit->WriteBytes(kTraceDataOut, code, out.screen, kScreenBytes, "AFFICHER");
        if (out.clock)
            unit->WriteBytes(kTraceDataOut, code, out.clock, kClockBytes, "HEURE_DATE");
        if (order == 11 || order == 17)
            unit->WriteInt(kTraceDataOut, code, out.addressOffset, "AdrDep");
    }
    return result;
}
