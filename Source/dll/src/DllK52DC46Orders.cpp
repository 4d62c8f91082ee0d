// The loader orders with small data layouts, the version, daughter-board and
// data-log reads, program and plug-in management, monitoring, clock,
// languages and product range.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include <QFile>

#include "DC46_Msg.pb.h"
#include "LoaderOrderCommon.h"
#include "dll/DllDC43.h"
#include "dll/DllK52DC46.h"
#include "dll/DllTexts.h"
#include "dll/DllTrace.h"
#include "dll/DllWait.h"
#include "platform/MessageBox.h"

using namespace loaderorders;

namespace {
constexpr std::uint32_t kTextUnknownModel = 37105;  // "Modèle de contrôleur inconnu"
// The destination of the controller's own monitoring, which keeps the image.
constexpr std::uint32_t kMonitoringKeepsImage = 5;
}  // namespace

// Data layouts of the small orders

int CDllK52DC46::EraseSlot(std::uint32_t destination, std::uint16_t first, std::uint16_t second, std::int32_t* result)
{
    // Both numbers travel high byte first: first = 0x0102 and second = 3 give the bytes 1, 2, 0,
    // 3.
    const std::uint8_t data[4] = {static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first),
                                  static_cast<std::uint8_t>(second >> 8), static_cast<std::uint8_t>(second)};
    // The inputs carry a bare pointer and a length, not the bytes themselves. The local array
    // therefore has to stay in scope until Exchange has returned; the same holds for the other
    // orders that build their data on the stack.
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
    // The length is fixed at 5 and the record is passed on as it is, so the caller must supply at
    // least five bytes.
    ConverterInputs in;
    in.data = record;
    in.dataLength = 5;
    return Exchange({.code = 36}, destination, in, result);
}

int CDllK52DC46::ReadSimuTime(std::uint32_t destination, std::uint8_t* value, std::int32_t* result)
{
    return ReadByteOrder(35, destination, value, result);
}

int CDllK52DC46::Ordre77(std::uint32_t destination, std::uint32_t* a, std::uint32_t* b, std::uint32_t* c,
                         std::uint32_t* d, std::int32_t* result)
{
    return Exchange({.code = 77, .successOf11 = -1}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length, IDllTraceUnit*) -> std::int32_t {
                        // The four outputs are written only once the answer has parsed and holds
                        // at least 16 bytes; otherwise they keep their earlier values and the
                        // order ends as undecodable. All four pointers are written without a test,
                        // so none may be null.
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer) || answer.datacmdcrret().size() < 16)
                            return kUndecodable;
                        // The order of the words differs from that of the parameters: the last
                        // word of the answer goes to a. Words 1, 2, 3, 4 give b = 1, c = 2, d = 3
                        // and a = 4.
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
    return Exchange({.code = 78, .progress = kLoaderProgress, .successOf11 = -1}, destination, {}, result,
                    DecodingReader(78, destination, out, false));
}

int CDllK52DC46::BeginConnection(std::uint8_t condition, std::int32_t* result)
{
    // The destination is fixed to kLoaderControllerOwn, here and in EndConnection, so the caller
    // chooses only the condition byte.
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
    return Exchange({.code = kKeepAliveOrder, .requestBytes = 1000000, .successOf11 = -1, .silent = true}, destination,
                    {}, result);
}

int CDllK52DC46::SaveToFile(std::uint32_t destination, const QString& path, std::int32_t* result,
                            const DES_K7* device, std::uint8_t languageIndex)
{
    // The language goes through the shared area instead of the converter inputs, so it has to be
    // stored before the exchange. It is not put back afterwards: the value stays in the area once
    // the order is done.
    Area().zoneLangues[0] = languageIndex;
    // The loader opens the path as the system names files: the file-name
    // encoding, which holds every letter a person may give a project.
    const QByteArray bytes = QFile::encodeName(path);
    // A directory that cannot be created does not stop the save here, nor does a path without a
    // parent directory. The error code form keeps such failures from being thrown, and the order
    // is sent in either case, so its result is what tells the caller whether saving worked.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(bytes.toStdString()).parent_path(), ignored);
    ConverterInputs in;
    in.device = device;
    // The length counts the encoded bytes, without the terminating zero, and not the characters of
    // the path: a letter that takes two bytes in the file-name encoding counts twice.
    in.data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    in.dataLength = static_cast<std::uint32_t>(bytes.size());
    return Exchange({.code = 62, .requestBytes = 1000000, .successOf11 = -1, .silent = true}, destination, in, result);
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
    // Only extensions 2 and 3 are accepted. For another number the method returns 0 without an
    // exchange, with *result already set to kUndecodable.
    if (extension != 2 && extension != 3)
        return 0;
    // The order numbers the extensions from 1: extension 2 is sent as 1 and extension 3 as 2. The
    // same byte is both the whole request and the first byte of the identity.
    const std::uint8_t kind = extension == 2 ? 1 : 2;
    // The buffer needs at least four bytes. It is prepared before the exchange, so if no answer
    // comes the caller finds the kind followed by three zeros and not old contents.
    if (identity) {
        std::memset(identity, 0, 4);
        identity[0] = kind;
    }
    ConverterInputs in;
    in.data = &kind;
    in.dataLength = 1;
    return Exchange({.code = 66}, destination, in, result, IdentityReader(destination, identity));
}

int CDllK52DC46::ReadCarteFille(std::uint32_t destination, ICarteFilleConfig* scratch, std::uint8_t* messages,
                                std::int32_t* result)
{
    ConverterOutputs out;
    out.carteFille = scratch;
    const int done = Exchange({.code = 76, .successOf11 = -1}, destination, {}, result,
                              [&](const std::uint8_t* bytes, std::uint32_t length, IDllTraceUnit* step) {
                                  // The decoding's own result does not fail the order.
                                  DecodeAnswer(step, 76, bytes, length, destination, out);
                                  return std::int32_t{kLoaderOk};
                              });
    // Since the reader above reports kLoaderOk whatever the decoding gave, done says that the
    // exchange succeeded, not that scratch was filled anew. The copy takes the whole messages
    // array, so the caller's buffer must be at least as large as that member.
    if (done && scratch && messages)
        std::memcpy(messages, scratch->FlatImage()->messages, sizeof CarteFilleData::messages);
    return done;
}

int CDllK52DC46::Ordre79(std::uint32_t destination, ICarteFilleConfig* carteFille, std::int32_t* result)
{
    ConverterOutputs out;
    out.carteFille = carteFille;
    return Exchange({.code = 79, .successOf11 = -1}, destination, {}, result,
                    DecodingReader(79, destination, out, false));
}

int CDllK52DC46::Ordre75(std::uint32_t destination, std::uint8_t* output, std::uint32_t capacity,
                         std::uint32_t parameter, std::int32_t* result)
{
    // The parameter reaches the order through the shared area, as ReadBytesOrder has no argument
    // for it. It must be stored before the call and stays there afterwards.
    Area().ordre75Parameter = parameter;
    return ReadBytesOrder({.code = 75, .responseBytes = kOrdre75AnswerBytes, .progress = kLoaderProgress, .successOf11 = -1},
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
    return Exchange({.code = 33}, destination, {}, result, DecodingReader(33, destination, out, true));
}

int CDllK52DC46::CompareProgramme(std::uint32_t destination, std::uint8_t* image, ICarteFilleConfig* carteFille,
                                  ILabelTable* labels, std::int32_t* result)
{
    *result = kUndecodable;
    // The order is run here without Exchange, so the method opens its own trace unit and does its
    // own error reporting. The unit can be empty, which is why it is tested before the message is
    // written at the end.
    CDllTraceScope unit(nullptr, dlltrace::kLoaderOrderUnit);
    ConverterInputs in;
    in.carteFille = carteFille;
    in.labelTable = labels;
    std::vector<std::uint8_t> request(40000);
    // Passed by address: on entry it tells the encoder how much room the buffer has. The encoded
    // request is not sent anywhere; what counts is the encoder's result, which decides whether the
    // comparison is decoded at all.
    std::uint32_t requestLength = static_cast<std::uint32_t>(request.size());
    {
        // One lock spans encoding and decoding, so that no other holder of it can change the area
        // between the two steps. The inner braces release it before the error is reported.
        const auto area = LockArea();
        *result = EncodeOrder(unit.get(), 7, destination, in, request.data(), &requestLength);
        // No loader call: the converter compares the inputs with the last read.
        if (*result == kLoaderOk) {
            ConverterOutputs out;
            out.programImage = image;
            out.carteFille = carteFille;
            out.labelTable = labels;
            *result = DecodeAnswer(unit.get(), 7, nullptr, 0, destination, out);
        }
    }
    // A comparison that does not apply to the destination is turned into 40, which the next test
    // accepts: the method then returns 1 and reports no error.
    if (*result == kLoaderNotForDestination)
        *result = 40;
    // A return of 1 means that the comparison was carried out, not that the programs are equal.
    // The caller has to read *result, where 40, 41 or 42 tells the outcomes apart.
    if (*result >= 40 && *result <= 42)
        return 1;
    // ReportError fills the text, and the same text then goes to the trace, so the user's message
    // and the trace agree. *result keeps the failing code.
    QString text;
    ReportError(*result, &text, 0);
    if (unit)
        unit->WriteString(dlltrace::kMessage, 7, text, "ERREUR");
    return 0;
}

int CDllK52DC46::EraseProgramme(std::uint32_t destination, std::int32_t* result, ICarteFilleConfig* defaultCarteFille,
                                ILabelTable* defaultLabels)
{
    // Both defaults may be null, and they are independent of each other. Either one alone is
    // enough to raise the request from 40000 to 139264 bytes.
    ConverterInputs in;
    in.carteFille = defaultCarteFille;
    in.labelTable = defaultLabels;
    // The empty zones sent with the erase (daughter board and labels, some
    // 55 KB) do not fit a small order's request.
    const std::uint32_t requestBytes = defaultCarteFille || defaultLabels ? 139264 : 40000;
    return Exchange({.code = 8, .requestBytes = requestBytes}, destination, in, result);
}

int CDllK52DC46::LoadMetier(std::uint32_t destination, const void* metierTable, std::int32_t* result,
                            const DES_K7* device)
{
    *result = kUndecodable;
    // Without a device nothing is sent and no wait is begun; the caller gets 0 and kUndecodable.
    // The other orders that test their device refuse in the same way.
    if (!device)
        return 0;
    ConverterInputs in;
    in.metierTable = metierTable;
    in.device = device;
    // The scope object lives until the method returns, so it covers the whole exchange. Its second
    // argument is false for the two file destinations, image and XML, and true for the others.
    const CDllWaitScope wait(dlltext::kWaitLoadMetier,
                             destination != kLoaderImageFile && destination != kLoaderXmlFile);
    // Result 50 is accepted beside 0, so a return value that signals success does not by itself
    // mean that the loader answered 0.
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
    return Exchange({.code = 53}, destination, in, result, DecodingReader(53, destination, out, true));
}

// ---------------------------------------------------------------------------
// Monitoring, parameters, forcing, screen

int CDllK52DC46::StartMonitoring(std::uint32_t destination, std::int32_t* result, const DES_K7* device)
{
    *result = kUndecodable;
    if (!device)
        return 0;
    // The image holds the inputs that the simulation and the forcing of
    // physical values wrote: what an earlier session set must not reach
    // this one's target.
    if (m_monitoring && destination != kMonitoringKeepsImage)
        m_monitoring->ClearImage();
    // The clearing has to come before the exchange: done after it, the image could already have
    // been used by the session being started.
    ConverterInputs in;
    in.device = device;
    return Exchange({.code = 14, .progress = kLoaderProgress}, destination, in, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length, IDllTraceUnit* step) {
                        // The decoding's result is dropped and kLoaderOk returned, so an answer
                        // that cannot be decoded does not make the start fail. The empty outputs
                        // mean that nothing is handed back to the caller.
                        DecodeAnswer(step, 14, bytes, length, destination, {});
                        return std::int32_t{kLoaderOk};
                    });
}

int CDllK52DC46::StopMonitoring(std::uint32_t destination, std::int32_t* result, const DES_K7* device)
{
    *result = kUndecodable;
    if (!device)
        return 0;
    // Stopping leaves the monitoring image as it is; it is StartMonitoring that clears it, for the
    // next session.
    ConverterInputs in;
    in.device = device;
    return Exchange({.code = 15}, destination, in, result);
}

int CDllK52DC46::ReadParams(std::uint32_t destination, std::int32_t* result, const DES_K7* device)
{
    // The wait scope lasts until the read has returned. The two data reads below go through the
    // same ReadTargetData but open no such scope.
    const CDllWaitScope wait(dlltext::kWaitReadProgram);
    return ReadTargetData(16, destination, result, device, {0}, true);
}

int CDllK52DC46::ReadDonnees(std::uint32_t destination, std::int32_t* result, const DES_K7* device)
{
    return ReadTargetData(19, destination, result, device, {0}, false);
}

int CDllK52DC46::ReadDonneesMonitoring(std::uint32_t destination, std::int32_t* result, const DES_K7* device)
{
    // Differs from ReadDonnees in its order code and in accepting result 90 as well as 0.
    return ReadTargetData(20, destination, result, device, {0, 90}, false);
}

int CDllK52DC46::Ordre72(std::uint32_t destination, std::int32_t* result)
{
    // Results 99 and 100 count as successes here, beside 0.
    return Exchange({.code = 72, .successes = {0, 99, 100}}, destination, {}, result,
                    DecodingReader(72, destination, {}, false));
}

int CDllK52DC46::WriteParams(std::uint32_t destination, const std::uint8_t* targetData, const std::uint8_t* parameters,
                             const DES_K7* device, std::int32_t* result)
{
    ConverterInputs in;
    in.targetData = targetData;
    in.parameters = parameters;
    in.device = device;
    ConverterOutputs out;
    // The values to write come from the caller's buffers, which are const, but the answer is
    // decoded into this object's own target data. A successful write can therefore change what
    // later orders take from GetTargetData.
    out.targetData = GetTargetData();
    return Exchange({.code = 17}, destination, in, result, DecodingReader(17, destination, out, true));
}

int CDllK52DC46::Forcage(std::uint32_t destination, const std::uint8_t* record, std::int32_t* result,
                         const DES_K7* device)
{
    *result = kUndecodable;
    if (!device)
        return 0;
    // The record must hold at least eight bytes, as for ForceBouton. The difference is that this
    // order also needs the device and is refused without it.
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
    return Exchange({.code = 23}, destination, {}, result, DecodingReader(23, destination, out, true));
}

int CDllK52DC46::RunSimu(std::uint32_t destination, const std::uint8_t* monitoringImage, std::int32_t* result)
{
    // The image is sent as a block of 128 bytes, so the caller's buffer may not be shorter.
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
    // Unlike InitEtMarche, which sends no inputs, this order sends the object's own target data.
    // What the restart works with is thus what earlier reads or writes left there.
    ConverterInputs in;
    in.targetData = GetTargetData();
    return Exchange({.code = 26}, destination, in, result);
}

// ---------------------------------------------------------------------------
// Clock, simulated time, languages, product range

int CDllK52DC46::ReadHeure(std::uint32_t destination, std::uint8_t* clock, std::int32_t* result)
{
    // The answer serves two places: the caller's clock and the object's own target data are both
    // given to the decoder.
    ConverterOutputs out;
    out.targetData = GetTargetData();
    out.clock = clock;
    return Exchange({.code = 29}, destination, {}, result,
                    [&](const std::uint8_t* bytes, std::uint32_t length, IDllTraceUnit* step) -> std::int32_t {
                        // This parse is only a test; the decoder gets the raw bytes again. An
                        // answer that does not parse is accepted from the simulator, and clock is
                        // then left as the caller passed it. From another destination it makes the
                        // order fail as undecodable.
                        RespChargeur answer;
                        if (!ParseLoaderAnswer(bytes, length, answer))
                            return destination == kLoaderSimulator ? kLoaderOk : kUndecodable;
                        return DecodeAnswer(step, 29, bytes, length, destination, out);
                    });
}

int CDllK52DC46::WriteHeure(std::uint32_t destination, const std::uint8_t* clock, std::int32_t* result)
{
    // The three clock writes differ only in the code given to ClockOrder: 30 here, 48 for
    // WriteHeureEte and 49 for WriteHeureDerive.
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
    return Exchange({.code = 42}, destination, in, result, DecodingReader(42, destination, {}, true));
}

int CDllK52DC46::TesterLangue(std::uint32_t destination, std::uint8_t language, std::int32_t* result)
{
    // The request is built as in ModifierLangue, but with order 43 and no reader, so only the
    // result matters. Results 11 and 72 are accepted beside 0, so the return value alone does not
    // tell these cases apart.
    const auto data = TenBytes(language);
    ConverterInputs in;
    in.data = data.data();
    in.dataLength = data.size();
    return Exchange({.code = 43, .successOf11 = kLoaderNotForDestination, .successes = {0, 11, 72}, .silent = true},
                    destination, in, result);
}

int CDllK52DC46::ReadGammeProduit(std::uint32_t destination, std::int32_t* result, QString* reference)
{
    // Zeroed first, so bytes that the read does not write are 0. An answer without a first byte
    // then fails the test for 4 below instead of comparing a random value.
    std::uint8_t range[32] = {};
    if (!ReadBytesOrder({.code = 59}, destination, range, sizeof range, result, false))
        return 0;  // the exchange's own error was reported
    // The read itself succeeded here, so *result is left as the exchange set it. A caller has to
    // go by the return value to learn that the model was refused.
    if (range[0] != 4) {
        DllMessages().MessageBoxId(kTextUnknownModel, k52::platform::kMbOk);
        return 0;
    }
    // The reference may be null when only the model check is wanted. Otherwise it gets exactly
    // eight characters, from bytes 1 to 8, each taken as one character: 0x42 becomes B. Zero bytes
    // are appended too, so a shorter reference is not cut at its end.
    if (reference) {
        reference->clear();
        for (int i = 1; i <= 8; ++i)
            reference->append(QChar(range[i]));
    }
    return 1;
}
