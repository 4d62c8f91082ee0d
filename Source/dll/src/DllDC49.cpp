/*
 * Converts between the program's own structures and the bytes exchanged with the loader, through
 * two entries of one library: an encoder that builds requests and a decoder that reads responses.
 * EncodeRequest checks the entry and the transfer permission, traces the inputs and then encodes.
 * DecodeResponse decodes, brings the caller's outputs up to date from the exchange area and traces
 * them last. Both take the area from the caller, and the permission is a flag in it that one
 * encoding uses up.
 */
#include "dll/DllDC49.h"

#include <cstddef>
#include <cstring>

#include <QFile>

#include "dll/DllTexts.h"
#include "dll/DllTrace.h"

namespace {

constexpr std::uint32_t kUnknownEntryText = 37081;  // "Erreur fonction de traitement des données inconnue"
constexpr std::int32_t kNoConverter = 16;
constexpr std::int32_t kForbidden = 12;
constexpr std::uint32_t kPasswordCheckOrder = 4;
constexpr std::uint32_t kFileOrder = 62;
constexpr std::uint32_t kConfigurationWriteOrder = 70;
constexpr std::uint32_t kScreenBytes = 153;
constexpr std::uint32_t kClockBytes = 14;  // the clock record, in and out
constexpr std::uint32_t kParameterBytes = 16384;

bool NeedsPermission(std::uint32_t order, std::uint32_t destination)
{
    // Both conditions must hold: order 6 to destination 5 needs the permission, while order 6 to
    // destination 2 does not.
    return (destination == 1 || destination == 5) && (order == 5 || order == 6 || order == 9);
}

bool DecodesIntoConfiguration(std::uint32_t order)
{
    return order == 76 || order == 79;
}

bool IsProgramRead(std::uint32_t order)
{
    return order == 6 || order == 33 || order == 69;
}

// Device-type byte of orders 65 to 67 as the trace shows it.
std::uint8_t TracedDeviceType(std::uint8_t data)
{
    return data == 1 ? 2 : data == 2 ? 3 : 0;
}

void TraceInputs(IDllTraceUnit& unit, std::uint32_t order, std::uint32_t destination, const ConverterInputs& in)
{
    const int code = static_cast<int>(order);
    constexpr int kIn = dlltrace::kInputs;
    unit.WriteDestChargeur(dlltrace::kLoaderOrderUnit, code, static_cast<std::uint8_t>(destination));
    if (in.data) {
        if (order == kFileOrder) {
            // The path need not end in a zero byte: strnlen stops at dataLength, so the read stays
            // inside the buffer.
            const char* path = reinterpret_cast<const char*>(in.data);
            // The path as the system names files (see SaveToFile).
            unit.WriteString(kIn, code, QFile::decodeName(QByteArray(path, static_cast<qsizetype>(strnlen(path, in.dataLength)))),
                             "FIC_BINAIRE");
        } else if (order >= 65 && order <= 67) {
            // An empty buffer has no first byte to read, so it counts as 0, which the trace also
            // shows as 0.
            unit.WriteByte(kIn, code, TracedDeviceType(in.dataLength ? in.data[0] : 0), "TypeDevice");
        } else if (order == kPasswordCheckOrder) {
            // What the person's password gave: a mask in its section, in
            // place of the bytes.
            unit.WriteMasked(kIn, code, "Data");
        } else {
            unit.WriteBytes(kIn, code, in.data, in.dataLength, "Data");
        }
    }
    if (in.device)
        unit.WriteDesK7(kIn, code, in.device);
    if (in.programImage) {
        // Order 70 passes a configuration through the programImage pointer, so the trace has to
        // lay it out as one; other orders pass a program image there.
        if (order == kConfigurationWriteOrder)
            unit.WriteConfiguration(kIn, code, in.programImage);
        else
            unit.WriteIS42(kIn, code, in.programImage);
    }
    if (in.carteFille)
        unit.WriteProgCarteFille(kIn, code, in.carteFille->FlatImage());
    if (in.labelTable)
        unit.WriteZoneLabel(kIn, code, in.labelTable->Image());
    if (in.targetData)
        unit.WriteDataCible(kIn, code, in.targetData);
    if (in.clock)
        unit.WriteHeureDate(kIn, code, in.clock);
    if (in.parameters)
        unit.WriteParam(kIn, code, in.parameters, kParameterBytes);
    // The record can be present without its bytes, so both are tested before the count is used.
    if (in.binary && in.binary->bytes)
        unit.WriteBinK7(kIn, code, in.binary->bytes, in.binary->byteCount);
}

// A step of its own starts with the order and its destination; the order's
// step that the caller gives has them already and takes the outputs alone.
void TraceOutputs(IDllTraceUnit& unit, bool ownStep, std::uint32_t order, std::uint32_t destination,
                  const ConverterOutputs& out)
{
    // Output sections carry the order as their number, not the decoder's result, so they match the
    // input sections of the same order.
    const int code = static_cast<int>(order);
    constexpr int kOut = dlltrace::kOutputs;
    if (ownStep)
        unit.WriteDestChargeur(dlltrace::kLoaderOrderUnit, code, static_cast<std::uint8_t>(destination));
    if (out.programImage)
        unit.WriteIS42(kOut, code, out.programImage);
    if (out.metierList && order != 10)
        unit.WriteFoncMet(kOut, code, out.metierList, kMetierListBytes, true);
    if (out.targetData)
        unit.WriteDataCible(kOut, code, out.targetData);
    if (out.carteFille)
        unit.WriteProgCarteFille(kOut, code, out.carteFille->FlatImage());
    if (out.labelTable)
        unit.WriteZoneLabel(kOut, code, out.labelTable->Image());
    if (out.screen)
        unit.WriteAfficher(kOut, code, out.screen, kScreenBytes);
    if (out.clock)
        unit.WriteHeureDate(kOut, code, out.clock);
    if (order == 11 || order == 17)
        unit.WriteInt(kOut, code, out.addressOffset, "AdrDep");
}

}  // namespace

CDllK52DC49::CDllK52DC49() = default;

CDllK52DC49::~CDllK52DC49()
{
    Unload();
}

int CDllK52DC49::Load(const QString& path)
{
    if (!LoadDll(path))
        return 0;
    m_decode = ResolveEntryAs<TRAITE_BINAIRE_FROM_DC46_FN>("TRAITE_BINAIRE_FROM_DC46", kUnknownEntryText);
    if (m_decode)
        m_encode = ResolveEntryAs<TRAITE_BINAIRE_TO_DC46_FN>("TRAITE_BINAIRE_TO_DC46", kUnknownEntryText);
    // The decoder is dropped when the encoder is missing, so a library with just one of the two
    // entries ends with both pointers null and Load returns 0.
    if (!m_encode)
        m_decode = nullptr;
    return m_encode ? 1 : 0;
}

void CDllK52DC49::Unload()
{
    m_decode = nullptr;
    m_encode = nullptr;
    CDllBase::Unload();
}

bool CDllK52DC49::CheckEntries(const void* entry)
{
    if (CheckEntry(entry, dlltext::kDllLoadError))
        return true;
    // One missing entry clears both pointers, so later calls in either direction fail as well
    // until a Load succeeds.
    m_decode = nullptr;
    m_encode = nullptr;
    return false;
}

int CDllK52DC49::Init(DllIdentity* identity)
{
    if (!CheckEntries(reinterpret_cast<const void*>(m_decode)))
        return 0;
    if (!m_encode)
        return 1;
    // The identity is asked through the encoder: apart from the identity record, the order and the
    // destination, each argument is null or 0.
    const int result = m_encode(identity, nullptr, nullptr, nullptr, nullptr, kDc49IdentityOrder, nullptr, nullptr,
                                0, nullptr, nullptr, kDc49IdentityDestination, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr);
    // The version is taken from an identity that the library filled in with success; another
    // result leaves it as it was and does not fail Init.
    if (result == 0)
        SetVersion(identity);
    return 1;
}

std::int32_t CDllK52DC49::EncodeRequest(IDllTraceUnit* given, LoaderExchangeArea* area, const CommLinkContext* link,
                                        std::uint8_t* request, std::uint32_t* requestLength, std::uint32_t order,
                                        std::uint32_t destination, const ConverterInputs& in)
{
    std::int32_t refused = 0;
    // A missing entry gives 16 before the permission is looked at, so a refusal with 12 means that
    // the encoder is there and the area's flag was 0.
    if (!CheckEntries(reinterpret_cast<const void*>(m_encode)))
        refused = kNoConverter;
    else if (area && NeedsPermission(order, destination) && area->transferPermission == 0)
        refused = kForbidden;
    const bool traced = DllTraceRecordsOrder(order);
    // A refused order is traced with its inputs in the step its caller gives,
    // which takes the refusal: a step with the refusal alone would name no
    // command. Asked alone, the encoding traces only what it sends.
    if (traced && (refused == 0 || given)) {
        CDllTraceScope unit(given, dlltrace::kLoaderOrderUnit, true, true);
        if (unit)
            TraceInputs(*unit.get(), order, destination, in);
    }
    // A refusal leaves here with the request, its length and the permission flag untouched.
    if (refused != 0)
        return refused;
    // The permission serves one transfer and is cleared before the encoder runs, so it is spent
    // even if the encoding fails. With the flag at 1, order 5 to destination 1 goes through and
    // finds it cleared; the same call again returns 12 unless the flag has been set in between.
    if (area && NeedsPermission(order, destination))
        area->transferPermission = 0;
    return m_encode(nullptr, area, link, request, requestLength, order, in.metierTable, in.data, in.dataLength,
                    in.device, in.programImage, destination, in.carteFille ? in.carteFille->FlatImage() : nullptr,
                    in.labelTable ? in.labelTable->Image() : nullptr, const_cast<std::uint8_t*>(in.targetData),
                    const_cast<std::uint8_t*>(in.clock), const_cast<std::uint8_t*>(in.parameters), in.binary,
                    ModelLibrary());
}

std::int32_t CDllK52DC49::DecodeResponse(IDllTraceUnit* given, LoaderExchangeArea* area, std::uint32_t order,
                                         const std::uint8_t* response, std::uint32_t responseLength,
                                         std::uint32_t destination, const ConverterOutputs& out)
{
    // Without a decoder the outputs stay as the caller gave them and nothing is traced.
    if (!CheckEntries(reinterpret_cast<const void*>(m_decode)))
        return kNoConverter;
    CarteFilleData* flat = out.carteFille ? out.carteFille->FlatImage() : nullptr;
    const std::int32_t result =
        m_decode(area, order, response, responseLength, out.programImage, out.metierList, out.targetData, flat,
                 out.labelTable ? out.labelTable->Image() : nullptr, destination, out.screen, out.clock,
                 out.addressOffset, ModelLibrary());

    // The messages and the settings read alone are decoded into the given
    // configuration: its image may be a copy, so it takes it back.
    if (flat && DecodesIntoConfiguration(order))
        out.carteFille->SetFromImage(*flat);

    // After a program read, whatever the result: the image, the daughter-board
    // and the labels the area now holds.
    if (area && IsProgramRead(order)) {
        // These copies replace whatever the decoder left in the outputs. After a failed read they
        // hold the area's content too, so the return value, not the outputs, tells the caller
        // whether the decoding succeeded.
        if (out.programImage)
            std::memcpy(out.programImage, area->programImage, kProgramImageBytes);
        if (out.carteFille)
            out.carteFille->SetFromImage(area->carteFille);
        if (out.labelTable)
            out.labelTable->CopyFrom(area->labelTable);
    }

    // Tracing comes after the copies so that it shows what the caller receives; done earlier, a
    // program read would be recorded with the decoder's own outputs.
    CDllTraceScope unit(given, dlltrace::kLoaderOrderUnit);
    if (unit)
        TraceOutputs(*unit.get(), given == nullptr, order, destination, out);
    return result;
}
