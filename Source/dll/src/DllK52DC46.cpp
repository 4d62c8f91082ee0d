// The common exchange of the loader orders; the identity, state, password,
// program-transfer, plug-in, paged and configuration-table orders.
#include "dll/DllK52DC46.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "DC46_Msg.pb.h"
#include "DllLoaderJoins.h"
#include "LoaderOrderCommon.h"
#include "dll/DllTexts.h"
#include "dll/DllTrace.h"
#include "SimuInterface.h"
#include "platform/MessageBox.h"
#include "platform/Module.h"

using namespace loaderorders;

namespace {

constexpr std::uint32_t kTextCannotStop = 37543;  // "Impossible d'arrêter la cible"
constexpr std::int32_t kRunning = 21;
constexpr std::int32_t kStopped = 22;
constexpr std::int32_t kNoPassword = 30;
constexpr std::int32_t kHasPassword = 31;
constexpr int kUserCommandChangeDestination = 19;
constexpr std::int32_t kAnswerBeyondBuffer = 15;  // the loader's "bad argument"
constexpr char kTraceDeserialise[] = "ERREUR DANS LA DESERIALISATION DES DONNEES";

}  // namespace
bool ParseLoaderAnswer(const std::uint8_t* bytes, std::uint32_t length, RespChargeur& response)
{
    // The parser takes an int, so a length above INT32_MAX has to be refused before the cast. The
    // partial parse tolerates missing required fields, and IsInitialized then rejects them, so a
    // true return means a complete message.
    return bytes && length <= static_cast<std::uint32_t>(INT32_MAX) &&
           response.ParsePartialFromArray(bytes, static_cast<int>(length)) && response.IsInitialized();
}

// On entry *requestLength is the room in request, on return the length to send. Exchange calls
// this with the area locked, because the converter works on that shared area.
std::int32_t CDllK52DC46::EncodeOrder(IDllTraceUnit* step, std::uint32_t order, std::uint32_t destination,
                                      const ConverterInputs& inputs, std::uint8_t* request,
                                      std::uint32_t* requestLength)
{
    if (m_converter)
        return m_converter->EncodeRequest(step, &Area(), GetParamComm(), request, requestLength, order, destination,
                                          inputs);
    // Without a converter to trace its inputs the step still names its order.
    if (step)
        step->WriteDestChargeur(dlltrace::kLoaderOrderUnit, static_cast<int>(order),
                                static_cast<std::uint8_t>(destination));
    return kLoaderNoConverter;
}

std::int32_t CDllK52DC46::DecodeAnswer(IDllTraceUnit* step, std::uint32_t order, const std::uint8_t* answer,
                                       std::uint32_t length, std::uint32_t destination, const ConverterOutputs& out)
{
    return m_converter ? m_converter->DecodeResponse(step, &Area(), order, answer, length, destination, out)
                       : kLoaderNoConverter;
}

// Builds a reader that lets the converter decode into out. The reader keeps its own copy of out,
// so a field changed afterwards is not seen and needs a new reader. With mustParse an answer that
// is no complete message yields kUndecodable before the converter is asked; without it the
// converter alone judges the bytes.
CDllK52DC46::AnswerReader CDllK52DC46::DecodingReader(std::uint32_t order, std::uint32_t destination,
                                                      const ConverterOutputs& out, bool mustParse)
{
    return [this, order, destination, out, mustParse](const std::uint8_t* bytes, std::uint32_t length,
                                                      IDllTraceUnit* step) -> std::int32_t {
        RespChargeur answer;
        if (mustParse && !ParseLoaderAnswer(bytes, length, answer))
            return kUndecodable;
        return DecodeAnswer(step, order, bytes, length, destination, out);
    };
}

// Carries one order from encoding to trace and error message. *result holds the encoder's code,
// then the loader's, then whatever the reader returns, and finally the replacement for 11. The
// return value is 1 only if that last code is listed in order.successes. A null result is not
// accepted.
int CDllK52DC46::Exchange(const Order& order, std::uint32_t destination, const ConverterInputs& inputs,
                          std::int32_t* result, const AnswerReader& reader, const SuccessTrace& onSuccess)
{
    *result = kUndecodable;
    // A keep-alive that is not recorded opens no step: its report alone would
    // stand in a step that names no command.
    CDllTraceScope unit(nullptr, dlltrace::kLoaderOrderUnit, DllTraceRecordsOrder(order.code));
    std::vector<std::uint8_t> request(order.requestBytes);
    std::vector<std::uint8_t> response(order.responseBytes);
    // Both lengths go in as the capacity of their buffer and are handed on by pointer to receive
    // the real size.
    std::uint32_t requestLength = order.requestBytes;
    std::uint32_t responseLength = order.responseBytes;

    {
        // The area is locked for encoding and again for reading, but not during the call between
        // them, so a long transfer does not hold it. Its content may therefore change in between.
        const auto area = LockArea();
        *result = EncodeOrder(unit.get(), order.code, destination, inputs, request.data(), &requestLength);
    }
    bool refusedUnopened = false;
    if (*result == kLoaderOk) {
        *result = CallChargeur(order.code, destination, request.data(), requestLength, response.data(),
                               &responseLength, order.progress);
        // Asked only after a real call. When it is true, the error message at the end is left out.
        refusedUnopened = TakeRefusedUnopened();
    }
    // Written before the reader and the replacement of 11, so the trace keeps the loader's own
    // code: ReadEtat answered with 11 is traced as 11, although its caller gets 22.
    if (unit)
        unit->WriteReport(*result & 0xFF);
    // The reader runs only for the codes in readOn, and its return value replaces *result. A
    // reader that wants to keep the loader's code has to return it, which it can still read from
    // *result.
    if (reader && std::find(order.readOn.begin(), order.readOn.end(), *result) != order.readOn.end()) {
        const auto area = LockArea();
        *result = reader(response.data(), responseLength, unit.get());
        if (*result == kUndecodable && unit)
            unit->WriteString(dlltrace::kMessage, order.code, QString::fromLatin1(kTraceDeserialise), "ERREUR");
    }
    // A negative successOf11 leaves 11 in place for the caller to see. Otherwise the replacement
    // still has to be among the successes: ReadEtat turns 11 into 22 and lists 22.
    if (*result == kLoaderNotForDestination && order.successOf11 >= 0)
        *result = order.successOf11;

    if (std::find(order.successes.begin(), order.successes.end(), *result) != order.successes.end()) {
        if (unit && onSuccess)
            onSuccess(*unit.get());
        return 1;
    }
    // Orders with outputsOnFailure trace their outputs here as well, since the data may have been
    // filled although the order failed.
    if (unit && onSuccess && order.outputsOnFailure)
        onSuccess(*unit.get());
    // Silent orders give no message; their callers learn of the failure from the return value and
    // *result.
    if (!order.silent && !refusedUnopened) {
        QString text;
        ReportError(*result, &text, 0);
        if (unit)
            unit->WriteString(dlltrace::kMessage, order.code, text, "ERREUR");
    }
    return 0;
}

// m_workers is built on *m_joins, so m_joins must be declared first.
CDllK52DC46::CDllK52DC46()
    : m_joins(std::make_unique<CDllLoaderJoins>(*this)), m_workers(std::make_unique<CDllLoaderWorkers>(*m_joins))
{
}

CDllK52DC46::~CDllK52DC46()
{
    // The workers use m_joins and this object, so none may be running when the members are
    // destroyed.
    WaitForWorkers();
}

void CDllK52DC46::Unload()
{
    // A worker may be inside the loader: the library stays until it ends.
    WaitForWorkers();
    CDllDC46::Unload();
}

void CDllK52DC46::WaitForWorkers()
{
    m_workers->WaitAll();
}

CDllFirmwareOrders& CDllK52DC46::FirmwareOrders()
{
    return m_joins->FirmwareOrders();
}

IDllMonitoringLoader& CDllK52DC46::MonitoringLoader()
{
    return *m_joins;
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
    // A loader that answers 11 still counts as initialised, but identity is not filled and
    // SetVersion is not called.
    if (result == kLoaderNotForDestination)
        return 1;
    if (result != kLoaderOk) {
        ReportError(result, nullptr, 0);
        return 0;
    }
    RespChargeur answer;
    // Decoded directly from the message, without the converter, as only the three identity fields
    // are needed.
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
    // An answer of 11 counts as stopped. On success *result is 21 or 22, so callers must compare
    // it with those values and not with 0.
    return Exchange({.code = 1, .successOf11 = kStopped, .successes = {kRunning, kStopped}}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length, IDllTraceUnit* step) -> std::int32_t {
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer))
                            return kUndecodable;
                        // Copies at most capacity bytes. A shorter answer leaves the rest of state
                        // unchanged, which is why StopTarget clears its buffer first.
                        if (state)
                            std::memcpy(state, answer.datacmdcrret().data(),
                                        std::min<std::size_t>(answer.datacmdcrret().size(), capacity));
                        // The value returned by the converter becomes the final result, so it has
                        // to be 21 or 22 for the read to succeed.
                        return DecodeAnswer(step, 1, bytes, length, destination, {});
                    },
                    [&](IDllTraceUnit& unit) {
                        unit.WriteString(dlltrace::kOutputs, 1,
                                       *result == kRunning ? QStringLiteral("En marche") : QStringLiteral("Arreté"),
                                       "ETAT");
                    });
}

int CDllK52DC46::ReadStatus(std::uint32_t destination, std::uint32_t* status, std::int32_t* result)
{
    return ReadStatusOrder(destination, status, result, kLoaderOk);
}

// successOf11 decides what an 11 means: ReadStatus passes 0 and treats it as success,
// TestDestination passes -1 to see the 11 itself.
int CDllK52DC46::ReadStatusOrder(std::uint32_t destination, std::uint32_t* status, std::int32_t* result,
                                 std::int32_t successOf11)
{
    return Exchange({.code = 46, .successOf11 = successOf11}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length, IDllTraceUnit*) -> std::int32_t {
                        RespChargeur answer;
                        // The status is four bytes long; a shorter field is refused so that the
                        // copy below does not read past it.
                        if (!ParseLoaderAnswer(bytes, length, answer) || answer.datacmdcrret().size() < 4)
                            return kUndecodable;
                        if (status)
                            std::memcpy(status, answer.datacmdcrret().data(), 4);
                        return kLoaderOk;
                    });
}

CDllK52DC46::AnswerReader CDllK52DC46::IdentityReader(std::uint32_t destination, std::uint8_t* identity)
{
    return [destination, identity](const std::uint8_t* bytes, std::uint32_t length, IDllTraceUnit*) -> std::int32_t {
        // For any other destination the order succeeds on its code alone, and identity is left
        // unwritten.
        if (!IsControllerDestination(destination))
            return kLoaderOk;
        RespChargeur answer;
        if (!ParseLoaderAnswer(bytes, length, answer))
            return kUndecodable;
        if (identity) {
            // A shorter record is zero-filled.
            const std::string& data = answer.datacmdcrret();
            std::memset(identity, 0, kIdentityRecordBytes);
            std::memcpy(identity, data.data(), std::min<std::size_t>(data.size(), kIdentityRecordBytes));
        }
        return kLoaderOk;
    };
}

int CDllK52DC46::ReadIdentiteCible(std::uint32_t destination, std::uint8_t* identity, std::int32_t* result)
{
    return Exchange({.code = 2}, destination, {}, result, IdentityReader(destination, identity));
}

int CDllK52DC46::Arret(std::uint32_t destination, std::int32_t* result)
{
    return Exchange({.code = 28}, destination, {}, result);
}

int CDllK52DC46::Marche(std::uint32_t destination, std::int32_t* result)
{
    return Exchange({.code = 27}, destination, {}, result);
}

// Accepting the stop order does not prove that the target has stopped, so the state is read back
// up to three times, with another stop order after each reading of running. A target that keeps
// running gets four stop orders and three reads before the message appears. A failed exchange ends
// the loop at once.
int CDllK52DC46::StopTarget(std::uint32_t destination, std::int32_t* result)
{
    if (!Arret(destination, result))
        return 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::uint8_t state[32] = {};
        if (!ReadEtat(destination, state, sizeof state, result))
            return 0;
        // *result is then 22, not 0, when the method returns 1.
        if (*result == kStopped)
            return 1;
        if (!Arret(destination, result))
            return 0;
    }
    DllMessages().MessageBoxId(kTextCannotStop, k52::platform::kMbOk | k52::platform::kMbIconStop);
    return 0;
}

int CDllK52DC46::TestDestination(std::uint32_t destination, std::int32_t* result, bool fastConnection)
{
    CDllTraceScope unit(nullptr, dlltrace::kUserCommandUnit);
    if (unit) {
        unit->WriteDestChargeur(dlltrace::kUserCommandUnit, kUserCommandChangeDestination,
                                static_cast<std::uint8_t>(destination));
        unit->WriteByte(dlltrace::kInputs, kUserCommandChangeDestination, fastConnection ? 1 : 0, "bConnexionRapide");
    }
    int answers = 0;
    if (CommLinkContext* link = GetParamComm()) {
        // Set only for the duration of the probe and put back to 0 below.
        link->ConditionComSouhaitees = 1;
        const int display = GetErrorDisplay();
        // A destination that does not answer is an expected outcome here, so the error display is
        // switched off and the caller's setting is restored after the exchange.
        SetErrorDisplay(0);
        // The loader's 11 (no such order for the destination) means no answer here.
        std::uint32_t status = 0;
        ReadStatusOrder(destination, &status, result, -1);
        SetErrorDisplay(display);
        // The session may have changed during the exchange; the old context is written only if it
        // is still the current one.
        if (GetParamComm() == link)
            link->ConditionComSouhaitees = 0;
        // The verdict comes from the code and not from the return value of ReadStatusOrder,
        // because several codes besides 0 also count as an answer. For example 20 gives 1, while
        // 11 gives 0.
        switch (*result) {
        case 0: case 20: case 88: case 89: case 92: case 93: case 94: case 95: answers = 1; break;
        default: break;
        }
    } else {
        *result = kLoaderNoAnswer;  // no session to test through
    }
    // The output is traced only for a positive result.
    if (unit && answers)
        unit->WriteByte(dlltrace::kOutputs, kUserCommandChangeDestination, 1, "bDestinataireOK");
    return answers;
}

// ---------------------------------------------------------------------------
// Password and program transfers

namespace {
// Reads a password order's answer: on a controller the answer must parse
// (else 96) and `use` takes its fields; the loader's answer code stays.
template <typename Use>
CDllK52DC46::AnswerReader PasswordReader(std::uint32_t destination, const std::int32_t* result, Use use)
{
    // Captures the pointer, not its value: *result has to be read when the reader runs, once the
    // loader's code is in it.
    return [destination, result, use](const std::uint8_t* bytes, std::uint32_t length,
                                      IDllTraceUnit*) -> std::int32_t {
        const std::int32_t answered = *result;
        if (!IsControllerDestination(destination))
            return answered;
        RespChargeur answer;
        if (!ParseLoaderAnswer(bytes, length, answer))
            return kUndecodable;
        use(answer, answered);
        return answered;
    };
}

// The first bytes of DataCmdCrRet into `out`, the rest of its `count` bytes zero.
void CopyAnswerBytes(const RespChargeur& answer, std::uint8_t* out, std::size_t count)
{
    const std::string& data = answer.datacmdcrret();
    std::memset(out, 0, count);
    std::memcpy(out, data.data(), std::min(data.size(), count));
}
}  // namespace

int CDllK52DC46::ExistePasswd(std::uint32_t destination, std::uint8_t* out, std::int32_t* result,
                              std::uint8_t* passwordInfo)
{
    // The four codes are outcomes to be told apart by *result, and each has its answer read. An 11
    // is not in readOn: it becomes 30 afterwards, so out stays unwritten, yet it still leads to
    // the permission set below.
    const Order order{.code = 3, .successOf11 = kNoPassword, .successes = {30, 31, 32, 33}, .readOn = {30, 31, 32, 33}};
    const auto use = [out, passwordInfo](const RespChargeur& answer, std::int32_t answered) {
        if (out)
            CopyAnswerBytes(answer, out, 2);
        // Filled only for code 31, with ten bytes: the presence value in the first two and up to
        // eight bytes of password after them, padded with zeros.
        if (answered == kHasPassword && passwordInfo) {
            std::memset(passwordInfo, 0, 10);
            const auto presence = static_cast<std::uint16_t>(answer.presencemdp());
            std::memcpy(passwordInfo, &presence, 2);
            std::memcpy(passwordInfo + 2, answer.mdp().data(), std::min<std::size_t>(answer.mdp().size(), 8));
        }
    };
    const int done = Exchange(order, destination, {}, result, PasswordReader(destination, result, use));
    // A fresh permission only when the controller has no password: 32 asks
    // for it and 33 is a locked controller.
    if (done && *result == kNoPassword)
        Area().transferPermission = 1;
    return done;
}

int CDllK52DC46::VerifPasswd(std::uint32_t destination, std::uint8_t* code, std::int32_t* result)
{
    *result = kUndecodable;
    // Refused before anything is sent, as the two bytes are needed for the request.
    if (!code)
        return 0;
    ConverterInputs in;
    in.data = code;
    in.dataLength = 2;
    const Order order{.code = 4, .successes = {0, 33, 34, 35, 36, 37}, .readOn = {0, 33, 34, 35, 36, 37}};
    // code serves as input and output. The request is already encoded when this runs, so the
    // answer's first two bytes may overwrite it.
    const auto use = [code](const RespChargeur& answer, std::int32_t) {
        const std::string& data = answer.datacmdcrret();
        std::memcpy(code, data.data(), std::min<std::size_t>(data.size(), 2));
    };
    const int done = Exchange(order, destination, in, result, PasswordReader(destination, result, use));
    // Only 0 grants the permission. Codes 33 to 37 are completed exchanges too, but they withdraw
    // it; a failed exchange leaves it as it was.
    if (done)
        Area().transferPermission = *result == kLoaderOk ? 1 : 0;
    return done;
}

namespace {
// What a program transfer hands the converter.
ConverterInputs ProgramInputs(const DES_K7* device, const std::uint8_t* image, ICarteFilleConfig* carteFille,
                              ILabelTable* labels)
{
    ConverterInputs in;
    in.device = device;
    in.programImage = image;
    in.carteFille = carteFille;
    in.labelTable = labels;
    return in;
}
}  // namespace

bool CDllK52DC46::DescribeSimulatedHardware(const SimulatedHardware& hardware)
{
    // The hardware lives in the shared simulator interface, which the
    // simulator build links: looked up through the build's handle.
    ILoaderModules* modules = GetModules();
    // The handle is taken afresh at each call, and there is none before SetModules has been
    // called.
    void* simulator = modules ? modules->GetSimulatorLibrary() : nullptr;
    auto* describeBase = reinterpret_cast<decltype(&K52dc37_Profil_Base)>(
        k52::platform::Module::EntryOf(simulator, "K52dc37_Profil_Base"));
    auto* describeExtension = reinterpret_cast<decltype(&K52dc37_Profil_Extension)>(
        k52::platform::Module::EntryOf(simulator, "K52dc37_Profil_Extension"));
    // Both entries are required before either is called, so the hardware is not left half
    // described.
    if (!describeBase || !describeExtension)
        return false;
    // The simulator takes bytes. Clamping turns 300 into 255 and -1 into 0, where a bare cast
    // would make 44 and 255.
    const auto count = [](int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); };
    const std::uint32_t variant = hardware.network == SimulatedNetwork::Ethernet ? kSimuEthernet
                                  : hardware.network == SimulatedNetwork::Gprs   ? kSimuGprs
                                                                                 : kSimuNoNetwork;
    describeBase(count(hardware.inputs), count(hardware.outputs), count(hardware.analogInputs), variant);
    // The simulator numbers extensions from 1, while the arrays start at 0.
    for (std::uint8_t extension = 1; extension <= 2; ++extension)
        describeExtension(extension, count(hardware.extensionInputs[extension - 1]),
                          count(hardware.extensionOutputs[extension - 1]));
    return true;
}

int CDllK52DC46::WriteProgramme(std::uint32_t destination, const std::uint8_t* image, ICarteFilleConfig* carteFille,
                                ILabelTable* labels, std::int32_t* result, const DES_K7* device,
                                const void* metierTable)
{
    *result = kUndecodable;
    // Without a device description nothing is sent, and *result stays at kUndecodable.
    if (!device)
        return 0;
    ConverterInputs in = ProgramInputs(device, image, carteFille, labels);
    in.metierTable = metierTable;
    // The image travels in the request, so that buffer is the large one. No reader is given: the
    // loader's code is the whole outcome.
    return Exchange({.code = 9, .requestBytes = 120000, .responseBytes = 256, .progress = kLoaderProgress},
                    destination, in, result);
}

// Common path for reading and comparing. carteFille and labels go to the converter both as inputs
// and as outputs, while the image is one or the other: ReadProgramme passes null for imageIn,
// ReadAndCompare null for imageOut.
int CDllK52DC46::ProgramExchange(const Order& order, std::uint32_t destination, const std::uint8_t* imageIn,
                                 std::uint8_t* imageOut, ICarteFilleConfig* carteFille, ILabelTable* labels,
                                 std::int32_t* result, const DES_K7* device)
{
    *result = kUndecodable;
    if (!device)
        return 0;
    const ConverterInputs in = ProgramInputs(device, imageIn, carteFille, labels);
    ConverterOutputs out;
    out.programImage = imageOut;
    out.carteFille = carteFille;
    out.labelTable = labels;
    return Exchange(order, destination, in, result, DecodingReader(order.code, destination, out, true));
}

int CDllK52DC46::ReadProgramme(std::uint32_t destination, std::uint8_t* image, ICarteFilleConfig* carteFille,
                               ILabelTable* labels, std::int32_t* result, const DES_K7* device)
{
    return ProgramExchange({.code = 6, .responseBytes = 361308, .progress = kLoaderProgress}, destination, nullptr,
                           image, carteFille, labels, result, device);
}

int CDllK52DC46::ReadAndCompare(std::uint32_t destination, const std::uint8_t* image, ICarteFilleConfig* carteFille,
                                ILabelTable* labels, std::int32_t* result, const DES_K7* device)
{
    // The comparison ends in 40, 41 or 42, all returned as 1, so the caller must look at *result
    // for the outcome. An 11 is reported as 40.
    return ProgramExchange({.code = 5, .responseBytes = 120000, .progress = kLoaderProgress, .successOf11 = 40,
                            .successes = {40, 41, 42}},
                           destination, image, nullptr, carteFille, labels, result, device);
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
    // Only 0 succeeds, but the value checked is the reader's, which has replaced the call's code
    // by then.
    Order listing{.code = 10, .requestBytes = 80000, .responseBytes = 80000, .successes = {0}};
    listing.readOn = always;
    // The list goes into the trace as an output of the exchange that
    // completed it, so every traced step names its order and a replay runs
    // it: the converter traces it into each version read's step, and an
    // empty list, which needs no version read, is traced with the listing
    // itself.
    auto traceEmptyList = [list](IDllTraceUnit& unit) {
        if (list[0] == 0)
            unit.WriteFoncMet(dlltrace::kOutputs, 10, list, kMetierListBytes, true);
    };
    if (!Exchange(listing, destination, in, result, DecodingReader(10, destination, out, true), traceEmptyList))
        return 0;
    const std::uint32_t count = list[0];
    for (std::uint32_t entry = 0; entry < count; ++entry) {
        // Entries are eight bytes long and start after a four-byte head, so entry 2 lies at offset
        // 20. The number is stored low byte first: 0x2A, 0x01 gives 298.
        const std::uint8_t* item = list + 4 + 8 * entry;
        const std::uint16_t number = static_cast<std::uint16_t>(item[0] | item[1] << 8);
        ConverterInputs version;
        version.device = device;
        // No data pointer is set here: dataLength carries the number multiplied by the area's
        // factor, not the size of a buffer.
        version.dataLength = static_cast<std::uint32_t>(number) * Area().metierFactor;
        // Tells the converter which entry to complete. It must be set before DecodingReader is
        // called below, since the reader copies out.
        out.addressOffset = static_cast<std::int32_t>(entry);
        // The first version read that fails ends the method, leaving later entries without their
        // version.
        if (!Exchange({.code = 11, .requestBytes = 80000}, destination, version, result,
                      DecodingReader(11, destination, out, true)))
            return 0;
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
    // The page number lives in the shared area, where the converter finds it, and not in the
    // request inputs.
    area.pageIndex = 0;
    *result = kLoaderOk;
    // pageCount is not set here and is read again at each turn. If it is 0, nothing is sent and
    // the method returns 1 with kLoaderOk.
    while (area.pageIndex < area.pageCount) {
        // Codes 11 and 90 do not stop the paging; 11 is mapped to itself so that it stays visible
        // in *result.
        const Order page{.code = 73, .successOf11 = 11, .successes = {0, 90, 11}};
        if (!Exchange(page, destination, in, result, DecodingReader(73, destination, out, false)))
            return 0;
        // Advanced only after a success, so after a failure pageIndex still names the page that
        // failed.
        ++area.pageIndex;
    }
    return 1;
}

int CDllK52DC46::ReadTabConf(std::uint32_t destination, std::uint8_t* table, std::int32_t* result)
{
    // The converter writes into a whole program image, of which only the leading configuration
    // table is handed to the caller.
    auto image = std::make_unique<std::uint8_t[]>(kProgramImageBytes);
    // With the simulator nothing is decoded, so the caller's table receives these zeros.
    std::memset(image.get(), 0, kProgramImageBytes);
    ConverterOutputs out;
    out.programImage = image.get();
    out.targetData = GetTargetData();
    // The reader below uses this one by reference; both live until Exchange has returned.
    const AnswerReader decode = DecodingReader(69, destination, out, true);
    const int done = Exchange(
        {.code = 69}, destination, {}, result,
        [&](const std::uint8_t* bytes, std::uint32_t length, IDllTraceUnit* step) -> std::int32_t {
            if (destination == kLoaderSimulator)
                return kLoaderOk;  // nothing to decode from the simulator
            return decode(bytes, length, step);
        },
        [&](IDllTraceUnit& unit) {
            unit.WriteConfiguration(dlltrace::kOutputs, 69, image.get());
        });
    // On failure the caller's table keeps its former content.
    if (done && table)
        std::memcpy(table, image.get(), kConfigurationTableBytes);
    return done;
}

int CDllK52DC46::WriteTabConf(std::uint32_t destination, const std::uint8_t* table, std::int32_t* result)
{
    std::uint8_t copy[kConfigurationTableBytes];
    // table must not be null and must hold kConfigurationTableBytes readable bytes.
    std::memcpy(copy, table, sizeof copy);
    ConverterInputs in;
    in.programImage = copy;
    // An 11 is neither replaced nor shown in a message, so the caller has to act on *result.
    return Exchange({.code = 70, .requestBytes = 1000000, .successOf11 = -1, .silent = true}, destination, in, result);
}

// ---------------------------------------------------------------------------
// ---------------------------------------------------------------------------
// Shared shapes of several orders

int CDllK52DC46::ReadByteOrder(std::uint32_t order, std::uint32_t destination, std::uint8_t* value,
                               std::int32_t* result)
{
    *value = 0;
    return Exchange({.code = order}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length, IDllTraceUnit*) -> std::int32_t {
                        RespChargeur answer;
                        // An empty field counts as undecodable, and *value then keeps the 0 set at
                        // the start. Unlike the out pointers of other reads, value must not be
                        // null.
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
                    [&](const std::uint8_t* bytes, std::uint32_t length, IDllTraceUnit*) -> std::int32_t {
                        RespChargeur answer;
                        // onlyOnZero makes a readable answer a condition of success. Without it an
                        // unreadable answer passes as kLoaderOk and out is left untouched.
                        if (!ParseLoaderAnswer(bytes, length, answer))
                            return onlyOnZero ? kUndecodable : kLoaderOk;
                        const std::string& data = order.code == 75 ? answer.zonedata() : answer.datacmdcrret();
                        // The data-log area sizes its own buffer: an answer beyond it is refused whole.
                        if (order.code == 75 && data.size() > capacity)
                            return kAnswerBeyondBuffer;
                        // For the other orders a longer answer is cut at capacity, and a shorter
                        // one leaves the tail of out as it was.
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
    // The target data is shared by the object's reads; clearing it first keeps values of an
    // earlier read from passing as this one's.
    std::memset(GetTargetData(), 0, kTargetDataBytes);
    ConverterInputs in;
    in.device = device;
    ConverterOutputs out;
    out.targetData = GetTargetData();
    Order read{.code = order, .successes = std::move(successes), .outputsOnFailure = true};
    // The answer is decoded whatever the call gave; the call's error stands.
    read.readOn = {0, 10, 11, 12, 14, 15, 16, 17, 19, 20, 23, 86, 88, 89, 90, 92, 93, 94, 95};
    // The tables are an output of the read's own step, written once: by the
    // converter as it decodes them, or as they stand when the answer is not
    // decoded.
    bool decoded = false;
    return Exchange(
        read, destination, in, result,
        [&](const std::uint8_t* bytes, std::uint32_t length, IDllTraceUnit* step) -> std::int32_t {
            // Still the loader's code, as Exchange replaces *result only when this reader returns.
            const std::int32_t called = *result;
            RespChargeur answer;
            // An unreadable answer becomes kUndecodable only if the call itself gave 0, the caller
            // asked for it and the destination is not the simulator. A call that gave 20 keeps 20.
            if (!ParseLoaderAnswer(bytes, length, answer))
                return called == kLoaderOk && undecodableIs96 && destination != kLoaderSimulator ? kUndecodable
                                                                                                  : called;
            decoded = true;
            const std::int32_t decoding = DecodeAnswer(step, order, bytes, length, destination, out);
            // The call's error wins over the decoding: 90 followed by a clean decode stays 90,
            // while 0 followed by a decoding error gives that error.
            return called != kLoaderOk ? called : decoding;
        },
        [&](IDllTraceUnit& unit) {
            if (!decoded)
                unit.WriteDataCible(dlltrace::kOutputs, static_cast<int>(order), GetTargetData());
        });
}

int CDllK52DC46::ClockOrder(std::uint32_t order, std::uint32_t destination, const std::uint8_t* clock,
                            std::int32_t* result)
{
    // The clock is input only. Without a reader the answer's content is ignored, so this shape
    // suits orders that set something and not those that read it back.
    ConverterInputs in;
    in.clock = clock;
    return Exchange({.code = order}, destination, in, result);
}

