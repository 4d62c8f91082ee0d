// The common exchange of the loader orders and the orders themselves.
#include "dll/DllK52DC46.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "DC46_Msg.pb.h"
#include "base/BaseUserInteraction.h"
#include "instru/InstruAcqUnit.h"
#include "instru/InstruKeywords.h"
#include "instru/InstruSession.h"
#include "platform/CodePage1252.h"

namespace {

constexpr std::int32_t kUndecodable = 96;
constexpr std::uint32_t kTextCannotStop = 37543;  // "Impossible d'arrêter la cible"
constexpr std::int32_t kRunning = 21;
constexpr std::int32_t kStopped = 22;
constexpr std::int32_t kNoPassword = 30;
constexpr std::int32_t kHasPassword = 31;
constexpr int kUserCommandChangeDestination = 19;
const char* const kTraceDeserialise = "ERREUR DANS LA DESERIALISATION DES DONNEES";

// The trace unit of one order, closed when the order ends.
class OrderUnit {
public:
    OrderUnit() : m_session(CInstruSession::Get())
    {
        if (m_session)
            m_unit = m_session->OpenUnit(kTraceLoaderOrder);
    }
    ~OrderUnit()
    {
        if (m_unit)
            m_session->CloseUnit(m_unit);
    }
    CInstruAcqUnit* get() const { return m_unit; }
    CInstruAcqUnit* operator->() const { return m_unit; }
    explicit operator bool() const { return m_unit != nullptr; }

private:
    CInstruSession* m_session;
    CInstruAcqUnit* m_unit = nullptr;
};

std::uint32_t Little32(const std::string& bytes, std::size_t at)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data()) + at;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// A data block: the byte, then nine zeros.
std::array<std::uint8_t, 10> TenBytes(std::uint8_t value)
{
    std::array<std::uint8_t, 10> data{};
    data[0] = value;
    return data;
}

} // namespace

bool ParseLoaderAnswer(const std::uint8_t* bytes, std::uint32_t length, RespChargeur& response)
{
    return bytes && length <= static_cast<std::uint32_t>(INT32_MAX) &&
           response.ParsePartialFromArray(bytes, static_cast<int>(length)) && response.IsInitialized();
}

int CDllK52DC46::Exchange(const Order& order, std::uint32_t destination, const ConverterInputs& inputs,
                          std::int32_t* result, const AnswerReader& reader, const SuccessTrace& onSuccess)
{
    *result = kUndecodable;
    OrderUnit unit;
    std::vector<std::uint8_t> request(order.requestBytes);
    std::vector<std::uint8_t> response(order.responseBytes);
    std::uint32_t requestLength = order.requestBytes;
    std::uint32_t responseLength = order.responseBytes;

    *result = m_converter ? m_converter->EncodeRequest(unit.get(), &Area(), GetParamComm(), request.data(),
                                                       &requestLength, order.code, destination, inputs)
                          : kLoaderNoConverter;
    if (*result == kLoaderOk)
        *result = CallChargeur(order.code, destination, request.data(), requestLength, response.data(),
                               &responseLength, order.progress);
    if (unit)
        unit->WriteReport(*result & 0xFF);
    if (reader && std::find(order.readOn.begin(), order.readOn.end(), *result) != order.readOn.end()) {
        *result = reader(response.data(), responseLength);
        if (*result == kUndecodable && unit)
            unit->WriteString(kTraceMessage, order.code, kTraceDeserialise, "ERREUR");
    }
    if (*result == kLoaderNotForDestination && order.successOf11 >= 0)
        *result = order.successOf11;

    if (std::find(order.successes.begin(), order.successes.end(), *result) != order.successes.end()) {
        if (unit && onSuccess)
            onSuccess(*unit.get());
        return 1;
    }
    if (!order.silent) {
        QString text;
        ReportError(*result, &text, 0);
        if (unit)
            unit->WriteString(kTraceMessage, order.code, text.toStdString(), "ERREUR");
    }
    return 0;
}

int CDllK52DC46::Init(DllIdentity* identity)
{
    // Built for destination 5, sent to destination 0: no session, no progress.
    std::vector<std::uint8_t> request(40000);
    std::uint32_t requestLength = static_cast<std::uint32_t>(request.size());
    std::int32_t result = m_converter ? m_converter->EncodeRequest(nullptr, &Area(), nullptr, request.data(),
                                                                   &requestLength, 0, kLoaderControllerOwn, {})
                                      : kLoaderNoConverter;
    std::uint8_t response[256];
    std::uint32_t responseLength = sizeof response;
    if (result == kLoaderOk)
        result = CallChargeur(0, kLoaderNone, request.data(), requestLength, response, &responseLength, kNoProgress);
    if (result == kLoaderNotForDestination)
        return 1;
    if (result != kLoaderOk) {
        ReportError(result, nullptr, 0);
        return 0;
    }
    RespChargeur answer;
    if (!ParseLoaderAnswer(response, responseLength, answer)) {
        ReportError(kUndecodable, nullptr, 0);
        return 0;
    }
    if (identity) {
        identity->component = static_cast<std::uint16_t>(answer.id().num_dc());
        identity->version = static_cast<std::uint16_t>(answer.id().version());
        identity->index = static_cast<std::uint16_t>(answer.id().indice());
    }
    SetVersion(identity);
    return 1;
}

// ---------------------------------------------------------------------------
// Controller state and identity

int CDllK52DC46::ReadEtat(std::uint32_t destination, std::uint8_t* state, std::uint32_t capacity,
                          std::int32_t* result)
{
    return Exchange({.code = 1, .successOf11 = kStopped, .successes = {kRunning, kStopped}}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer))
                            return kUndecodable;
                        if (state)
                            std::memcpy(state, answer.datacmdcrret().data(),
                                        std::min<std::size_t>(answer.datacmdcrret().size(), capacity));
                        return m_converter->DecodeResponse(nullptr, &Area(), 1, bytes, length, destination, {});
                    },
                    [&](CInstruAcqUnit& unit) {
                        unit.WriteText(kTraceDataOut, 1,
                                       *result == kRunning ? QStringLiteral("En marche") : QStringLiteral("Arreté"),
                                       "ETAT");
                    });
}

int CDllK52DC46::ReadStatus(std::uint32_t destination, std::uint32_t* status, std::int32_t* result)
{
    return ReadStatusOrder(destination, status, result, kLoaderOk);
}

int CDllK52DC46::ReadStatusOrder(std::uint32_t destination, std::uint32_t* status, std::int32_t* result,
                                 std::int32_t successOf11)
{
    return Exchange({.code = 46, .successOf11 = successOf11}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer) || answer.datacmdcrret().size() < 4)
                            return kUndecodable;
                        if (status)
                            std::memcpy(status, answer.datacmdcrret().data(), 4);
                        return kLoaderOk;
                    });
}

int CDllK52DC46::ReadIdentiteCible(std::uint32_t destination, std::uint8_t* identity, std::int32_t* result)
{
    return Exchange({.code = 2}, destination, {}, result, [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
        if (!IsControllerDestination(destination))
            return kLoaderOk;
        RespChargeur answer;
        if (!ParseLoaderAnswer(bytes, length, answer))
            return kUndecodable;
        if (identity) {
            const std::string& data = answer.datacmdcrret();
            std::memset(identity, 0, kIdentityRecordBytes);
            std::memcpy(identity, data.data(), std::min<std::size_t>(data.size(), kIdentityRecordBytes));
        }
        return kLoaderOk;
    });
}

int CDllK52DC46::Arret(std::uint32_t destination, std::int32_t* result)
{
    return Exchange({.code = 28}, destination, {}, result);
}

int CDllK52DC46::Marche(std::uint32_t destination, std::int32_t* result)
{
    return Exchange({.code = 27}, destination, {}, result);
}

int CDllK52DC46::StopTarget(std::uint32_t destination, std::int32_t* result)
{
    if (!Arret(destination, result))
        return 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::uint8_t state[32] = {};
        if (!ReadEtat(destination, state, sizeof state, result))
            return 0;
        if (*result == kStopped)
            return 1;
        if (!Arret(destination, result))
            return 0;
    }
    MessageBoxText(LoadResString(kTextCannotStop), kBaseMbIconError);
    return 0;
}

int CDllK52DC46::TestDestination(std::uint32_t destination, std::int32_t* result, bool fastConnection)
{
    CInstruSession* trace = CInstruSession::Get();
    CInstruAcqUnit* unit = trace ? trace->OpenUnit(kTraceUserCommand) : nullptr;
    if (unit) {
        unit->WriteDestChargeur(kTraceUserCommand, kUserCommandChangeDestination, static_cast<std::uint8_t>(destination));
        unit->WriteByte(kTraceDataIn, kUserCommandChangeDestination, fastConnection ? 1 : 0, "bConnexionRapide");
    }
    int answers = 0;
    if (CommLinkContext* link = GetParamComm()) {
        link->ConditionComSouhaitees = 1;
        const int display = GetErrorDisplay();
        SetErrorDisplay(0);
        // The loader's 11 (no such order for the destination) means no answer here.
        std::uint32_t status = 0;
        ReadStatusOrder(destination, &status, result, -1);
        SetErrorDisplay(display);
        if (GetParamComm() == link)
            link->ConditionComSouhaitees = 0;
        switch (*result) {
        case 0: case 20: case 88: case 89: case 92: case 93: case 94: case 95: answers = 1; break;
        default: break;
        }
    } else {
        *result = kLoaderNoAnswer;  // no session to test through
    }
    if (unit) {
        if (answers)
            unit->WriteByte(kTraceDataOut, kUserCommandChangeDestination, 1, "bDestinataireOK");
        trace->CloseUnit(unit);
    }
    return answers;
}

// ---------------------------------------------------------------------------
// Password and program transfers

int CDllK52DC46::ExistePasswd(std::uint32_t destination, std::uint8_t* out, std::int32_t* result,
                              std::uint8_t* passwordInfo)
{
    const Order order{.code = 3, .successOf11 = kNoPassword, .successes = {30, 31, 32, 33}, .readOn = {30, 31, 32, 33}};
    const int done = Exchange(order, destination, {}, result, [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
        const std::int32_t answered = *result;
        if (!IsControllerDestination(destination))
            return answered;
        RespChargeur answer;
        if (!ParseLoaderAnswer(bytes, length, answer))
            return kUndecodable;
        if (out) {
            out[0] = out[1] = 0;
            std::memcpy(out, answer.datacmdcrret().data(), std::min<std::size_t>(answer.datacmdcrret().size(), 2));
        }
        if (answered == kHasPassword && passwordInfo) {
            std::memset(passwordInfo, 0, 10);
            const auto presence = static_cast<std::uint16_t>(answer.presencemdp());
            std::memcpy(passwordInfo, &presence, 2);
            std::memcpy(passwordInfo + 2, answer.mdp().data(), std::min<std::size_t>(answer.mdp().size(), 8));
        }
        return answered;
    });
    // A fresh permission only when the controller has no password: 32 asks
    // for it and 33 is a locked controller.
    if (done && *result == kNoPassword)
        Area().transferPermission = 1;
    return done;
}

int CDllK52DC46::VerifPasswd(std::uint32_t destination, std::uint8_t* code, std::int32_t* result)
{
    ConverterInputs in;
    in.data = code;
    in.dataLength = 2;
    const Order order{.code = 4, .successes = {0, 33, 34, 35, 36, 37}, .readOn = {0, 33, 34, 35, 36, 37}};
    const int done = Exchange(order, destination, in, result, [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
        const std::int32_t answered = *result;
        if (!IsControllerDestination(destination))
            return answered;
        RespChargeur answer;
        if (!ParseLoaderAnswer(bytes, length, answer))
            return kUndecodable;
        std::memcpy(code, answer.datacmdcrret().data(), std::min<std::size_t>(answer.datacmdcrret().size(), 2));
        return answered;
    });
    if (done)
        Area().transferPermission = *result == kLoaderOk ? 1 : 0;
    return done;
}

int CDllK52DC46::WriteProgramme(std::uint32_t destination, const std::uint8_t* image, ICarteFilleConfig* carteFille,
                                ILabelTable* labels, std::int32_t* result, const DES_K7* device,
                                const void* metierTable)
{
    *result = kUndecodable;
    if (!device)
        return 0;
    ConverterInputs in;
    in.metierTable = metierTable;
    in.device = device;
    in.programImage = image;
    in.carteFille = carteFille;
    in.labelTable = labels;
    return Exchange({.code = 9, .requestBytes = 120000, .responseBytes = 256, .progress = kLoaderProgress},
                    destination, in, result);
}

namespace {
// Reads a program: the answer must parse; then the converter fills the outputs.
CDllK52DC46::AnswerReader ProgramReader(CDllK52DC46& bridge, std::uint32_t order, std::uint32_t destination,
                                        const ConverterOutputs& out)
{
    return [&bridge, order, destination, out](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
        RespChargeur answer;
        if (!ParseLoaderAnswer(bytes, length, answer))
            return kUndecodable;
        return bridge.GetDllFormat()->DecodeResponse(nullptr, &bridge.Area(), order, bytes, length, destination, out);
    };
}
} // namespace

int CDllK52DC46::ReadProgramme(std::uint32_t destination, std::uint8_t* image, ICarteFilleConfig* carteFille,
                               ILabelTable* labels, std::int32_t* result, const DES_K7* device)
{
    *result = kUndecodable;
    if (!device)
        return 0;
    ConverterInputs in;
    in.device = device;
    in.carteFille = carteFille;
    in.labelTable = labels;
    ConverterOutputs out;
    out.programImage = image;
    out.carteFille = carteFille;
    out.labelTable = labels;
    return Exchange({.code = 6, .responseBytes = 361308, .progress = kLoaderProgress}, destination, in, result,
                    ProgramReader(*this, 6, destination, out));
}

int CDllK52DC46::ReadAndCompare(std::uint32_t destination, const std::uint8_t* image, ICarteFilleConfig* carteFille,
                                ILabelTable* labels, std::int32_t* result, const DES_K7* device)
{
    *result = kUndecodable;
    if (!device)
        return 0;
    ConverterInputs in;
    in.device = device;
    in.programImage = image;
    in.carteFille = carteFille;
    in.labelTable = labels;
    ConverterOutputs out;
    out.carteFille = carteFille;
    out.labelTable = labels;
    return Exchange({.code = 5, .responseBytes = 120000, .progress = kLoaderProgress, .successOf11 = 40,
                     .successes = {40, 41, 42}},
                    destination, in, result, ProgramReader(*this, 5, destination, out));
}

// ---------------------------------------------------------------------------
// Plug-ins, paged reads, configuration table

int CDllK52DC46::ListMetier(std::uint32_t destination, std::uint8_t* list, std::int32_t* result,
                            const DES_K7* device)
{
    *result = kUndecodable;
    if (!device || !list)
        return 0;
    ConverterInputs in;
    in.device = device;
    ConverterOutputs out;
    out.metierList = list;
    // The listing's answer is read whatever the call gave.
    const std::vector<std::int32_t> always = {0, 10, 11, 12, 14, 15, 16, 17, 19, 20, 23, 86, 88, 89, 92, 93, 94, 95};
    Order listing{.code = 10, .requestBytes = 80000, .responseBytes = 80000, .successes = {0}};
    listing.readOn = always;
    auto decode = [&](std::uint32_t code) {
        return [this, code, destination, &out](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
            RespChargeur answer;
            if (!ParseLoaderAnswer(bytes, length, answer))
                return kUndecodable;
            return m_converter->DecodeResponse(nullptr, &Area(), code, bytes, length, destination, out);
        };
    };
    if (!Exchange(listing, destination, in, result, decode(10)))
        return 0;
    const std::uint32_t count = list[0];
    for (std::uint32_t entry = 0; entry < count; ++entry) {
        const std::uint8_t* item = list + 4 + 8 * entry;
        const std::uint16_t number = static_cast<std::uint16_t>(item[0] | item[1] << 8);
        ConverterInputs version;
        version.device = device;
        version.dataLength = static_cast<std::uint32_t>(number) * Area().metierFactor;
        out.addressOffset = static_cast<std::int32_t>(entry);
        if (!Exchange({.code = 11, .requestBytes = 80000}, destination, version, result, decode(11)))
            return 0;
    }
    if (CInstruSession* trace = CInstruSession::Get()) {
        if (CInstruAcqUnit* unit = trace->OpenUnit(kTraceLoaderOrder)) {
            unit->WriteBytes(kTraceDataOut, 10, list, 4 + 255 * 8, "FONC_MET_K3");
            trace->CloseUnit(unit);
        }
    }
    return 1;
}

int CDllK52DC46::Ordre73(std::uint32_t destination, std::int32_t* result, const DES_K7* device)
{
    *result = kUndecodable;
    if (!device)
        return 0;
    ConverterInputs in;
    in.device = device;
    ConverterOutputs out;
    out.targetData = GetTargetData();
    LoaderExchangeArea& area = Area();
    area.pageIndex = 0;
    *result = kLoaderOk;
    while (area.pageIndex < area.pageCount) {
        const Order page{.code = 73, .successOf11 = 11, .successes = {0, 90, 11}};
        if (!Exchange(page, destination, in, result,
                      [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                          return m_converter->DecodeResponse(nullptr, &area, 73, bytes, length, destination, out);
                      }))
            return 0;
        ++area.pageIndex;
    }
    return 1;
}

int CDllK52DC46::ReadTabConf(std::uint32_t destination, std::uint8_t* table, std::int32_t* result)
{
    auto image = std::make_unique<std::uint8_t[]>(kProgramImageBytes);
    std::memset(image.get(), 0, kProgramImageBytes);
    ConverterOutputs out;
    out.programImage = image.get();
    out.targetData = GetTargetData();
    const int done = Exchange(
        {.code = 69}, destination, {}, result,
        [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
            if (destination == kLoaderSimulator)
                return kLoaderOk;  // nothing to decode from the simulator
            RespChargeur answer;
            if (!ParseLoaderAnswer(bytes, length, answer))
                return kUndecodable;
            return m_converter->DecodeResponse(nullptr, &Area(), 69, bytes, length, destination, out);
        },
        [&](CInstruAcqUnit& unit) {
            unit.WriteBytes(kTraceDataOut, 69, image.get(), kConfigurationTableBytes, "CONFIGURATION");
        });
    if (done && table)
        std::memcpy(table, image.get(), kConfigurationTableBytes);
    return done;
}

int CDllK52DC46::WriteTabConf(std::uint32_t destination, const std::uint8_t* table, std::int32_t* result)
{
    std::uint8_t copy[kConfigurationTableBytes];
    std::memcpy(copy, table, sizeof copy);
    ConverterInputs in;
    in.programImage = copy;
    return Exchange({.code = 70, .requestBytes = 1000000, .successOf11 = -1, .silent = true}, destination, in, result);
}

// ---------------------------------------------------------------------------
// Data layouts of the small orders

int CDllK52DC46::EraseSlot(std::uint32_t destination, std::uint16_t first, std::uint16_t second, std::int32_t* result)
{
    const std::uint8_t data[4] = {static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first),
                                  static_cast<std::uint8_t>(second >> 8), static_cast<std::uint8_t>(second)};
    ConverterInputs in;
    in.data = data;
    in.dataLength = sizeof data;
    return Exchange({.code = 40}, destination, in, result);
}

int CDllK52DC46::WriteSimuTime(std::uint32_t destination, std::uint8_t value, std::int32_t* result)
{
    const auto data = TenBytes(value);
    ConverterInputs in;
    in.data = data.data();
    in.dataLength = data.size();
    return Exchange({.code = 34}, destination, in, result);
}

int CDllK52DC46::WriteNbrCycleSimu(std::uint32_t destination, const std::uint8_t* record, std::int32_t* result)
{
    ConverterInputs in;
    in.data = record;
    in.dataLength = 5;
    return Exchange({.code = 36}, destination, in, result);
}

int CDllK52DC46::ReadSimuTime(std::uint32_t destination, std::uint8_t* value, std::int32_t* result)
{
    *value = 0;
    return Exchange({.code = 35}, destination, {}, result, [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
        RespChargeur answer;
        if (!ParseLoaderAnswer(bytes, length, answer) || answer.datacmdcrret().empty())
            return kUndecodable;
        *value = static_cast<std::uint8_t>(answer.datacmdcrret()[0]);
        return kLoaderOk;
    });
}

int CDllK52DC46::Ordre77(std::uint32_t destination, std::uint32_t* a, std::uint32_t* b, std::uint32_t* c,
                         std::uint32_t* d, std::int32_t* result)
{
    return Exchange({.code = 77, .successOf11 = -1}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer) || answer.datacmdcrret().size() < 16)
                            return kUndecodable;
                        const std::string& data = answer.datacmdcrret();
                        *b = Little32(data, 0);
                        *c = Little32(data, 4);
                        *d = Little32(data, 8);
                        *a = Little32(data, 12);
                        return kLoaderOk;
                    });
}

int CDllK52DC46::Ordre78(std::uint32_t destination, ILabelTable* labels, std::int32_t* result)
{
    ConverterOutputs out;
    out.labelTable = labels;
    return Exchange({.code = 78, .successOf11 = -1}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        return m_converter->DecodeResponse(nullptr, &Area(), 78, bytes, length, destination, out);
                    });
}

int CDllK52DC46::BeginConnection(std::uint8_t condition, std::int32_t* result)
{
    const auto data = TenBytes(condition);
    ConverterInputs in;
    in.data = data.data();
    in.dataLength = data.size();
    return Exchange({.code = 57, .successOf11 = -1}, kLoaderControllerOwn, in, result);
}

int CDllK52DC46::EndConnection(std::uint8_t condition, std::int32_t* result)
{
    const auto data = TenBytes(condition);
    ConverterInputs in;
    in.data = data.data();
    in.dataLength = data.size();
    return Exchange({.code = 58, .successOf11 = -1}, kLoaderControllerOwn, in, result);
}

int CDllK52DC46::KeepAlive(std::uint32_t destination, std::int32_t* result)
{
    return Exchange({.code = 71, .requestBytes = 1000000, .successOf11 = -1, .silent = true}, destination, {}, result);
}

int CDllK52DC46::SaveToFile(std::uint32_t destination, const QString& path, std::int32_t* result,
                            const DES_K7* device, std::uint8_t languageIndex)
{
    Area().zoneLangues[0] = languageIndex;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path.toStdString()).parent_path(), ignored);
    const std::string bytes = k52::platform::EncodeCp1252(path.toStdU16String());
    ConverterInputs in;
    in.device = device;
    in.data = reinterpret_cast<const std::uint8_t*>(bytes.c_str());
    in.dataLength = static_cast<std::uint32_t>(bytes.size());
    return Exchange({.code = 62, .requestBytes = 1000000, .successOf11 = -1, .silent = true}, destination, in, result);
}

// ---------------------------------------------------------------------------
// The identity record

const std::uint8_t* CDllK52DC46::GetIdentityCode(const std::uint8_t* record, int part)
{
    if (!record)
        return nullptr;
    switch (part) {
    case 0: return record + 18;
    case 2: return record + 116;
    case 3: return record + 217;
    default: return nullptr;
    }
}

std::uint8_t* CDllK52DC46::BuildVersionBytes(std::uint8_t* out, const std::uint8_t* record, int part)
{
    std::memset(out, 0, 24);
    auto take = [&](std::size_t& at, int first, int last) {
        for (int i = first; i <= last; ++i)
            out[at++] = record[i];
    };
    std::size_t at = 0;
    switch (part) {
    case 0: take(at, 27, 29); take(at, 80, 88); take(at, 308, 310); take(at, 299, 307); break;
    case 2: take(at, 133, 135); take(at, 124, 132); break;
    case 3: take(at, 234, 236); take(at, 225, 233); break;
    default: break;
    }
    return out;
}

void CDllK52DC46::GetIdentityText19(const std::uint8_t* record, std::uint8_t* out, std::uint32_t copyFlag)
{
    std::memcpy(out, record + ((copyFlag & 0xFF) == 1 ? 145 : 169), 19);
}

std::uint32_t CDllK52DC46::GetIdentityNumber(const std::uint8_t* record, int part)
{
    switch (part) {
    case 0: return std::uint32_t(record[38]) << 24 | std::uint32_t(record[39]) << 16 | record[40] << 8 | record[41];
    case 2: return record[97];
    case 3: return record[198];
    default: return 0;
    }
}

int CDllK52DC46::CheckIdentityCode(const char* text, const std::uint8_t* record, int part)
{
    const std::uint8_t* code = GetIdentityCode(record, part);
    if (!code)
        return 1;
    const std::size_t length = part == 0 ? 7 : 8;
    return std::strncmp(text, reinterpret_cast<const char*>(code), length) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Shared shapes of several orders

int CDllK52DC46::ReadByteOrder(std::uint32_t order, std::uint32_t destination, std::uint8_t* value,
                               std::int32_t* result)
{
    *value = 0;
    return Exchange({.code = order}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer) || answer.datacmdcrret().empty())
                            return kUndecodable;
                        *value = static_cast<std::uint8_t>(answer.datacmdcrret()[0]);
                        return kLoaderOk;
                    });
}

int CDllK52DC46::ReadBytesOrder(const Order& order, std::uint32_t destination, std::uint8_t* out,
                                std::uint32_t capacity, std::int32_t* result, bool onlyOnZero)
{
    return Exchange(order, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer))
                            return onlyOnZero ? kUndecodable : kLoaderOk;
                        const std::string& data = order.code == 75 ? answer.zonedata() : answer.datacmdcrret();
                        if (out)
                            std::memcpy(out, data.data(), std::min<std::size_t>(data.size(), capacity));
                        return kLoaderOk;
                    });
}

int CDllK52DC46::ReadTargetData(std::uint32_t order, std::uint32_t destination, std::int32_t* result,
                                const DES_K7* device, std::vector<std::int32_t> successes, bool undecodableIs96)
{
    *result = kUndecodable;
    if (!device)
        return 0;
    std::memset(GetTargetData(), 0, kTargetDataBytes);
    ConverterInputs in;
    in.device = device;
    ConverterOutputs out;
    out.targetData = GetTargetData();
    Order read{.code = order, .successes = std::move(successes)};
    // The answer is decoded whatever the call gave; the call's error stands.
    read.readOn = {0, 10, 11, 12, 14, 15, 16, 17, 19, 20, 23, 86, 88, 89, 90, 92, 93, 94, 95};
    const int done = Exchange(read, destination, in, result,
                              [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                                  const std::int32_t called = *result;
                                  RespChargeur answer;
                                  if (!ParseLoaderAnswer(bytes, length, answer))
                                      return called == kLoaderOk && undecodableIs96 && destination != kLoaderSimulator
                                                 ? kUndecodable
                                                 : called;
                                  const std::int32_t decoded = m_converter->DecodeResponse(
                                      nullptr, &Area(), order, bytes, length, destination, out);
                                  return called != kLoaderOk ? called : decoded;
                              });
    if (CInstruSession* trace = CInstruSession::Get()) {
        if (CInstruAcqUnit* unit = trace->OpenUnit(kTraceLoaderOrder)) {
            unit->WriteBytes(kTraceDataOut, static_cast<int>(order), GetTargetData(), kTargetDataBytes, "DATA_CIBLE");
            trace->CloseUnit(unit);
        }
    }
    return done;
}

int CDllK52DC46::ClockOrder(std::uint32_t order, std::uint32_t destination, const std::uint8_t* clock,
                            std::int32_t* result)
{
    ConverterInputs in;
    in.clock = clock;
    return Exchange({.code = order}, destination, in, result);
}

// ---------------------------------------------------------------------------
// Version reads, daughter-board, labels and data log

int CDllK52DC46::ReadVirBoot(std::uint32_t destination, std::uint8_t* version, std::uint32_t capacity,
                             std::int32_t* result)
{
    return ReadBytesOrder({.code = 47}, destination, version, capacity, result, false);
}

int CDllK52DC46::ReadVirBootloader(std::uint32_t destination, std::uint8_t* version, std::uint32_t capacity,
                                   std::int32_t* result)
{
    return ReadBytesOrder({.code = 61}, destination, version, capacity, result, false);
}

int CDllK52DC46::ReadIdentiteBootExtensionW3TN(std::uint32_t destination, std::uint8_t* identity, int extension,
                                               std::int32_t* result)
{
    *result = kUndecodable;
    if (extension != 2 && extension != 3)
        return 0;
    const std::uint8_t kind = extension == 2 ? 1 : 2;
    if (identity) {
        std::memset(identity, 0, 4);
        identity[0] = kind;
    }
    ConverterInputs in;
    in.data = &kind;
    in.dataLength = 1;
    return Exchange({.code = 66}, destination, in, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        if (!IsControllerDestination(destination))
                            return kLoaderOk;
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer))
                            return kUndecodable;
                        if (identity) {
                            const std::string& data = answer.datacmdcrret();
                            std::memset(identity, 0, kIdentityRecordBytes);
                            std::memcpy(identity, data.data(), std::min<std::size_t>(data.size(), kIdentityRecordBytes));
                        }
                        return kLoaderOk;
                    });
}

int CDllK52DC46::ReadCarteFille(std::uint32_t destination, ICarteFilleConfig* scratch, std::uint8_t* messages,
                                std::int32_t* result)
{
    ConverterOutputs out;
    out.carteFille = scratch;
    const int done = Exchange({.code = 76, .successOf11 = -1}, destination, {}, result,
                              [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                                  // The decoding's own result does not fail the order.
                                  m_converter->DecodeResponse(nullptr, &Area(), 76, bytes, length, destination, out);
                                  return kLoaderOk;
                              });
    if (done && scratch && messages)
        std::memcpy(messages, scratch->FlatImage()->messages, sizeof CarteFilleData::messages);
    return done;
}

int CDllK52DC46::Ordre79(std::uint32_t destination, ICarteFilleConfig* carteFille, std::int32_t* result)
{
    ConverterOutputs out;
    out.carteFille = carteFille;
    return Exchange({.code = 79, .successOf11 = -1}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        return m_converter->DecodeResponse(nullptr, &Area(), 79, bytes, length, destination, out);
                    });
}

int CDllK52DC46::Ordre75(std::uint32_t destination, std::uint8_t* output, std::uint32_t capacity,
                         std::uint32_t parameter, std::int32_t* result)
{
    Area().ordre75Parameter = parameter;
    return ReadBytesOrder({.code = 75, .responseBytes = 6291712, .progress = kLoaderProgress, .successOf11 = -1},
                          destination, output, capacity, result, true);
}

int CDllK52DC46::Ordre83(std::uint32_t destination, std::int32_t* result)
{
    return Exchange({.code = 83, .successOf11 = -1}, destination, {}, result);
}

int CDllK52DC46::Ordre74(std::uint32_t destination, std::int32_t* result)
{
    return Exchange({.code = 74}, destination, {}, result);
}

// ---------------------------------------------------------------------------
// Program and plug-in management

int CDllK52DC46::ReadConfProg(std::uint32_t destination, std::uint8_t* image, std::int32_t* result)
{
    ConverterOutputs out;
    out.programImage = image;
    return Exchange({.code = 33}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer))
                            return kUndecodable;
                        return m_converter->DecodeResponse(nullptr, &Area(), 33, bytes, length, destination, out);
                    });
}

int CDllK52DC46::CompareProgramme(std::uint32_t destination, std::uint8_t* image, ICarteFilleConfig* carteFille,
                                  ILabelTable* labels, std::int32_t* result)
{
    *result = kUndecodable;
    OrderUnit unit;
    ConverterInputs in;
    in.carteFille = carteFille;
    in.labelTable = labels;
    std::vector<std::uint8_t> request(40000);
    std::uint32_t requestLength = static_cast<std::uint32_t>(request.size());
    *result = m_converter ? m_converter->EncodeRequest(unit.get(), &Area(), GetParamComm(), request.data(),
                                                       &requestLength, 7, destination, in)
                          : kLoaderNoConverter;
    // No loader call: the converter compares the inputs with the last read.
    if (*result == kLoaderOk) {
        ConverterOutputs out;
        out.programImage = image;
        out.carteFille = carteFille;
        out.labelTable = labels;
        *result = m_converter->DecodeResponse(unit.get(), &Area(), 7, nullptr, 0, destination, out);
    }
    if (*result == kLoaderNotForDestination)
        *result = 40;
    if (*result >= 40 && *result <= 42)
        return 1;
    QString text;
    ReportError(*result, &text, 0);
    if (unit)
        unit->WriteString(kTraceMessage, 7, text.toStdString(), "ERREUR");
    return 0;
}

int CDllK52DC46::EraseProgramme(std::uint32_t destination, std::int32_t* result, ICarteFilleConfig* defaultCarteFille,
                                ILabelTable* defaultLabels)
{
    ConverterInputs in;
    in.carteFille = defaultCarteFille;
    in.labelTable = defaultLabels;
    return Exchange({.code = 8}, destination, in, result);
}

int CDllK52DC46::LoadMetier(std::uint32_t destination, const void* metierTable, std::int32_t* result,
                            const DES_K7* device)
{
    *result = kUndecodable;
    if (!device)
        return 0;
    ConverterInputs in;
    in.metierTable = metierTable;
    in.device = device;
    return Exchange({.code = 13, .requestBytes = 139264, .responseBytes = 256, .successes = {0, 50}}, destination, in,
                    result);
}

int CDllK52DC46::EraseMetier(std::uint32_t destination, std::int32_t* result)
{
    return Exchange({.code = 38}, destination, {}, result);
}

int CDllK52DC46::CalculChecksum(std::uint32_t destination, std::uint8_t* image, std::int32_t* result,
                                const DES_K7* device)
{
    *result = kUndecodable;
    if (!device)
        return 0;
    ConverterInputs in;
    in.device = device;
    ConverterOutputs out;
    out.programImage = image;
    return Exchange({.code = 53}, destination, in, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer))
                            return kUndecodable;
                        return m_converter->DecodeResponse(nullptr, &Area(), 53, bytes, length, destination, out);
                    });
}

// ---------------------------------------------------------------------------
// Monitoring, parameters, forcing, screen

int CDllK52DC46::StartMonitoring(std::uint32_t destination, std::int32_t* result, const DES_K7* device)
{
    *result = kUndecodable;
    if (!device)
        return 0;
    ConverterInputs in;
    in.device = device;
    return Exchange({.code = 14, .progress = kLoaderProgress}, destination, in, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        m_converter->DecodeResponse(nullptr, &Area(), 14, bytes, length, destination, {});
                        return kLoaderOk;
                    });
}

int CDllK52DC46::StopMonitoring(std::uint32_t destination, std::int32_t* result, const DES_K7* device)
{
    *result = kUndecodable;
    if (!device)
        return 0;
    ConverterInputs in;
    in.device = device;
    return Exchange({.code = 15}, destination, in, result);
}

int CDllK52DC46::ReadParams(std::uint32_t destination, std::int32_t* result, const DES_K7* device)
{
    return ReadTargetData(16, destination, result, device, {0}, true);
}

int CDllK52DC46::ReadDonnees(std::uint32_t destination, std::int32_t* result, const DES_K7* device)
{
    return ReadTargetData(19, destination, result, device, {0}, false);
}

int CDllK52DC46::ReadDonneesMonitoring(std::uint32_t destination, std::int32_t* result, const DES_K7* device)
{
    return ReadTargetData(20, destination, result, device, {0, 90}, false);
}

int CDllK52DC46::Ordre72(std::uint32_t destination, std::int32_t* result)
{
    return Exchange({.code = 72, .successes = {0, 99, 100}}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        return m_converter->DecodeResponse(nullptr, &Area(), 72, bytes, length, destination, {});
                    });
}

int CDllK52DC46::WriteParams(std::uint32_t destination, const std::uint8_t* targetData, const std::uint8_t* parameters,
                             const DES_K7* device, std::int32_t* result)
{
    ConverterInputs in;
    in.targetData = targetData;
    in.parameters = parameters;
    in.device = device;
    ConverterOutputs out;
    out.targetData = GetTargetData();
    return Exchange({.code = 17}, destination, in, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer))
                            return kUndecodable;
                        return m_converter->DecodeResponse(nullptr, &Area(), 17, bytes, length, destination, out);
                    });
}

int CDllK52DC46::Forcage(std::uint32_t destination, const std::uint8_t* record, std::int32_t* result,
                         const DES_K7* device)
{
    *result = kUndecodable;
    if (!device)
        return 0;
    ConverterInputs in;
    in.data = record;
    in.dataLength = 8;
    in.device = device;
    return Exchange({.code = 21}, destination, in, result);
}

int CDllK52DC46::ForceBouton(std::uint32_t destination, const std::uint8_t* record, std::int32_t* result)
{
    ConverterInputs in;
    in.data = record;
    in.dataLength = 8;
    return Exchange({.code = 22}, destination, in, result);
}

int CDllK52DC46::ReadEcran(std::uint32_t destination, std::uint8_t* screen, std::int32_t* result)
{
    ConverterOutputs out;
    out.screen = screen;
    return Exchange({.code = 23}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer))
                            return kUndecodable;
                        return m_converter->DecodeResponse(nullptr, &Area(), 23, bytes, length, destination, out);
                    });
}

int CDllK52DC46::RunSimu(std::uint32_t destination, const std::uint8_t* monitoringImage, std::int32_t* result)
{
    ConverterInputs in;
    in.data = monitoringImage;
    in.dataLength = 128;
    return Exchange({.code = 18}, destination, in, result);
}

int CDllK52DC46::InitEtMarche(std::uint32_t destination, std::int32_t* result)
{
    return Exchange({.code = 25}, destination, {}, result);
}

int CDllK52DC46::InitRetourSectEtMarche(std::uint32_t destination, std::int32_t* result)
{
    ConverterInputs in;
    in.targetData = GetTargetData();
    return Exchange({.code = 26}, destination, in, result);
}

// ---------------------------------------------------------------------------
// Clock, simulated time, languages, product range

int CDllK52DC46::ReadHeure(std::uint32_t destination, std::uint8_t* clock, std::int32_t* result)
{
    ConverterOutputs out;
    out.targetData = GetTargetData();
    out.clock = clock;
    return Exchange({.code = 29}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer))
                            return destination == kLoaderSimulator ? kLoaderOk : kUndecodable;
                        return m_converter->DecodeResponse(nullptr, &Area(), 29, bytes, length, destination, out);
                    });
}

int CDllK52DC46::WriteHeure(std::uint32_t destination, const std::uint8_t* clock, std::int32_t* result)
{
    return ClockOrder(30, destination, clock, result);
}

int CDllK52DC46::WriteHeureEte(std::uint32_t destination, const std::uint8_t* clock, std::int32_t* result)
{
    return ClockOrder(48, destination, clock, result);
}

int CDllK52DC46::WriteHeureDerive(std::uint32_t destination, const std::uint8_t* clock, std::int32_t* result)
{
    return ClockOrder(49, destination, clock, result);
}

int CDllK52DC46::ReadNbrCycleSimu(std::uint32_t destination, std::uint8_t* value, std::int32_t* result)
{
    return ReadByteOrder(37, destination, value, result);
}

int CDllK52DC46::ModifierLangue(std::uint32_t destination, std::uint8_t language, std::int32_t* result)
{
    const auto data = TenBytes(language);
    ConverterInputs in;
    in.data = data.data();
    in.dataLength = data.size();
    return Exchange({.code = 42}, destination, in, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length) -> std::int32_t {
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer))
                            return kUndecodable;
                        return m_converter->DecodeResponse(nullptr, &Area(), 42, bytes, length, destination, {});
                    });
}

int CDllK52DC46::TesterLangue(std::uint32_t destination, std::uint8_t language, std::int32_t* result)
{
    const auto data = TenBytes(language);
    ConverterInputs in;
    in.data = data.data();
    in.dataLength = data.size();
    return Exchange({.code = 43, .successOf11 = kLoaderNotForDestination, .successes = {0, 11, 72}, .silent = true},
                    destination, in, result);
}

int CDllK52DC46::ReadGammeProduit(std::uint32_t destination, std::int32_t* result, QString* reference)
{
    std::uint8_t range[32] = {};
    if (!ReadBytesOrder({.code = 59}, destination, range, sizeof range, result, false))
        return 0;  // the exchange's own error was reported
    if (range[0] != 4) {
        MessageBoxText(LoadResString(37105), kBaseMbOk);  // "Modèle de contrôleur inconnu"
        return 0;
    }
    if (reference) {
        reference->clear();
        for (int i = 1; i <= 8; ++i)
            reference->append(QChar(range[i]));
    }
    return 1;
}
