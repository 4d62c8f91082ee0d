// The loader bridge's orders: each builds its request through the format
// converter, makes the one loader call, reads the answer and turns the
// loader's result into its own success value or a reported error.
//
// Every order operation sets *result to 96 first, leaves the final code in
// it and returns 1 for success, 0 for failure.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "dll/DllDC46.h"
#include "dll/DllDC49.h"

class CDllDC43;
class RespChargeur;
class IDllTraceUnit;
class IDllMonitoringLoader;
class CDllLoaderJoins;
class CDllLoaderWorkers;
class CDllFirmwareOrders;

// The 361-byte controller identity record.
inline constexpr std::uint32_t kIdentityRecordBytes = 361;

class CDllK52DC46 : public CDllDC46 {
public:
    // The largest answer of order 75: the data-log area (6,291,712 bytes)
    // read in whole blocks of 2048, and the answer's own fields.
    static constexpr std::uint32_t kOrdre75AnswerBytes = 3073 * 2048 + 256;

    CDllK52DC46();
    // Waits for the workers it started.
    ~CDllK52DC46() override;

    // The loader's identity (order 0): 1 unless the answer is an error.
    int Init(DllIdentity* identity) override;
    // Waits for the workers it started, then unloads the loader.
    void Unload() override;

    // The long operations on worker threads, over this bridge's orders
    // (program, comparison, order 75, monitoring, keep-alive, firmware).
    CDllLoaderWorkers& Workers() { return *m_workers; }
    // Waits until every worker started has ended.
    void WaitForWorkers();
    // The firmware, boot-loader and image-load orders.
    CDllFirmwareOrders& FirmwareOrders();
    // What the monitoring bridge calls: the library lock and the parameter
    // write and screen read, reported without a box (run under the lock).
    IDllMonitoringLoader& MonitoringLoader();

    void SetConverter(CDllK52DC49* converter) { m_converter = converter; }
    CDllK52DC49* GetDllFormat() const { return m_converter; }
    // The monitoring bridge whose image a start of monitoring clears.
    void SetMonitoring(CDllDC43* monitoring) { m_monitoring = monitoring; }

    // --- Controller state and identity
    int ReadEtat(std::uint32_t destination, std::uint8_t* state, std::uint32_t capacity, std::int32_t* result);
    int ReadStatus(std::uint32_t destination, std::uint32_t* status, std::int32_t* result);
    int ReadIdentiteCible(std::uint32_t destination, std::uint8_t* identity, std::int32_t* result);
    int StopTarget(std::uint32_t destination, std::int32_t* result);
    int Arret(std::uint32_t destination, std::int32_t* result);
    int Marche(std::uint32_t destination, std::int32_t* result);
    int TestDestination(std::uint32_t destination, std::int32_t* result, bool fastConnection);

    // --- Password and program transfers
    int ExistePasswd(std::uint32_t destination, std::uint8_t* answer, std::int32_t* result, std::uint8_t* passwordInfo);
    int VerifPasswd(std::uint32_t destination, std::uint8_t* code, std::int32_t* result);
    int WriteProgramme(std::uint32_t destination, const std::uint8_t* image, ICarteFilleConfig* carteFille,
                       ILabelTable* labels, std::int32_t* result, const DES_K7* device, const void* metierTable);
    // The simulated controller as the next program written into the
    // simulator finds it: the program's controller, its base's counts of
    // inputs, outputs and analogue inputs (the last inputs), its network, and
    // the counts of its extensions (0 where there is none). False without the
    // simulator build, or one whose interface cannot take them.
    enum class SimulatedNetwork { None, Gprs, Ethernet };
    struct SimulatedHardware {
        int inputs = 0;
        int outputs = 0;
        int analogInputs = 0;
        SimulatedNetwork network = SimulatedNetwork::None;
        int extensionInputs[2] = {};
        int extensionOutputs[2] = {};
    };
    bool DescribeSimulatedHardware(const SimulatedHardware& hardware);
    int ReadProgramme(std::uint32_t destination, std::uint8_t* image, ICarteFilleConfig* carteFille,
                      ILabelTable* labels, std::int32_t* result, const DES_K7* device);
    int ReadAndCompare(std::uint32_t destination, const std::uint8_t* image, ICarteFilleConfig* carteFille,
                       ILabelTable* labels, std::int32_t* result, const DES_K7* device);

    // --- Plug-ins, paged reads, configuration table
    int ListMetier(std::uint32_t destination, std::uint8_t* list, std::int32_t* result, const DES_K7* device);
    int Ordre73(std::uint32_t destination, std::int32_t* result, const DES_K7* device);
    int ReadTabConf(std::uint32_t destination, std::uint8_t* table, std::int32_t* result);
    int WriteTabConf(std::uint32_t destination, const std::uint8_t* table, std::int32_t* result);

    // --- Data layouts of the small orders
    int EraseSlot(std::uint32_t destination, std::uint16_t first, std::uint16_t second, std::int32_t* result);
    int WriteSimuTime(std::uint32_t destination, std::uint8_t value, std::int32_t* result);
    int WriteNbrCycleSimu(std::uint32_t destination, const std::uint8_t* record, std::int32_t* result);
    int ReadSimuTime(std::uint32_t destination, std::uint8_t* value, std::int32_t* result);
    int Ordre77(std::uint32_t destination, std::uint32_t* a, std::uint32_t* b, std::uint32_t* c, std::uint32_t* d,
                std::int32_t* result);
    int Ordre78(std::uint32_t destination, ILabelTable* labels, std::int32_t* result);
    int BeginConnection(std::uint8_t condition, std::int32_t* result);
    int EndConnection(std::uint8_t condition, std::int32_t* result);
    int KeepAlive(std::uint32_t destination, std::int32_t* result);
    int SaveToFile(std::uint32_t destination, const QString& path, std::int32_t* result, const DES_K7* device,
                   std::uint8_t languageIndex);

    // --- Version reads, daughter-board, labels and data log
    int ReadVirBoot(std::uint32_t destination, std::uint8_t* version, std::uint32_t capacity, std::int32_t* result);
    int ReadVirBootloader(std::uint32_t destination, std::uint8_t* version, std::uint32_t capacity,
                          std::int32_t* result);
    int ReadIdentiteBootExtensionW3TN(std::uint32_t destination, std::uint8_t* identity, int extension,
                                      std::int32_t* result);
    int ReadCarteFille(std::uint32_t destination, ICarteFilleConfig* scratch, std::uint8_t* messages,
                       std::int32_t* result);
    int Ordre79(std::uint32_t destination, ICarteFilleConfig* carteFille, std::int32_t* result);
    int Ordre75(std::uint32_t destination, std::uint8_t* output, std::uint32_t capacity, std::uint32_t parameter,
                std::int32_t* result);
    int Ordre83(std::uint32_t destination, std::int32_t* result);
    int Ordre74(std::uint32_t destination, std::int32_t* result);

    // --- Program and plug-in management
    int ReadConfProg(std::uint32_t destination, std::uint8_t* image, std::int32_t* result);
    int CompareProgramme(std::uint32_t destination, std::uint8_t* image, ICarteFilleConfig* carteFille,
                         ILabelTable* labels, std::int32_t* result);
    int EraseProgramme(std::uint32_t destination, std::int32_t* result, ICarteFilleConfig* defaultCarteFille,
                       ILabelTable* defaultLabels);
    int LoadMetier(std::uint32_t destination, const void* metierTable, std::int32_t* result, const DES_K7* device);
    int EraseMetier(std::uint32_t destination, std::int32_t* result);
    int CalculChecksum(std::uint32_t destination, std::uint8_t* image, std::int32_t* result, const DES_K7* device);

    // --- Monitoring, parameters, forcing, screen
    // Except for destination 5, the monitoring image is cleared first: a
    // session starts with no input value of an earlier one.
    int StartMonitoring(std::uint32_t destination, std::int32_t* result, const DES_K7* device);
    int StopMonitoring(std::uint32_t destination, std::int32_t* result, const DES_K7* device);
    int ReadParams(std::uint32_t destination, std::int32_t* result, const DES_K7* device);
    int ReadDonnees(std::uint32_t destination, std::int32_t* result, const DES_K7* device);
    int ReadDonneesMonitoring(std::uint32_t destination, std::int32_t* result, const DES_K7* device);
    int Ordre72(std::uint32_t destination, std::int32_t* result);
    int WriteParams(std::uint32_t destination, const std::uint8_t* targetData, const std::uint8_t* parameters,
                    const DES_K7* device, std::int32_t* result);
    int Forcage(std::uint32_t destination, const std::uint8_t* record, std::int32_t* result, const DES_K7* device);
    int ForceBouton(std::uint32_t destination, const std::uint8_t* record, std::int32_t* result);
    int ReadEcran(std::uint32_t destination, std::uint8_t* screen, std::int32_t* result);
    int RunSimu(std::uint32_t destination, const std::uint8_t* monitoringImage, std::int32_t* result);
    int InitEtMarche(std::uint32_t destination, std::int32_t* result);
    int InitRetourSectEtMarche(std::uint32_t destination, std::int32_t* result);

    // --- Clock, simulated time, languages, product range
    int ReadHeure(std::uint32_t destination, std::uint8_t* clock, std::int32_t* result);
    int WriteHeure(std::uint32_t destination, const std::uint8_t* clock, std::int32_t* result);
    int WriteHeureEte(std::uint32_t destination, const std::uint8_t* clock, std::int32_t* result);
    int WriteHeureDerive(std::uint32_t destination, const std::uint8_t* clock, std::int32_t* result);
    int ReadNbrCycleSimu(std::uint32_t destination, std::uint8_t* value, std::int32_t* result);
    int ModifierLangue(std::uint32_t destination, std::uint8_t language, std::int32_t* result);
    int TesterLangue(std::uint32_t destination, std::uint8_t language, std::int32_t* result);
    // The range byte must be 4; then the 8 reference bytes become `reference`.
    int ReadGammeProduit(std::uint32_t destination, std::int32_t* result, QString* reference);

    // --- The identity record, without exchange
    static const std::uint8_t* GetIdentityCode(const std::uint8_t* record, int part);
    static std::uint8_t* BuildVersionBytes(std::uint8_t* out, const std::uint8_t* record, int part);
    static void GetIdentityText19(const std::uint8_t* record, std::uint8_t* out, std::uint32_t copyFlag);
    static std::uint32_t GetIdentityNumber(const std::uint8_t* record, int part);
    static int CheckIdentityCode(const char* text, const std::uint8_t* record, int part);
    static int GetLanguageOffset() { return 89; }
    static int GetIdentityBlockOffset() { return 311; }

    // How an order reads its answer and what counts as success.
    struct Order {
        std::uint32_t code;
        std::uint32_t requestBytes = 40000;
        std::uint32_t responseBytes = 40000;
        int progress = kNoProgress;
        std::int32_t successOf11 = 0;     // what the loader's 11 becomes; -1: an error
        std::vector<std::int32_t> successes = {0};
        bool silent = false;              // never shows a message
        std::vector<std::int32_t> readOn = {0};  // the call results whose answer is read
        bool outputsOnFailure = false;    // the outputs are traced whatever the result
    };
    // Reads the answer after a call that gave 0; its result replaces the call's.
    // `step` is the order's own trace step (null when the order is not
    // recorded): what the reader decodes is an output of that step.
    using AnswerReader =
        std::function<std::int32_t(const std::uint8_t* answer, std::uint32_t length, IDllTraceUnit* step)>;

    // Writes the outputs of an order into its trace unit, after its report:
    // those of a successful order, or of any with `outputsOnFailure`.
    using SuccessTrace = std::function<void(IDllTraceUnit& unit)>;

    // The common exchange of every order, traced in one step of its own.
    int Exchange(const Order& order, std::uint32_t destination, const ConverterInputs& inputs, std::int32_t* result,
                 const AnswerReader& reader = {}, const SuccessTrace& onSuccess = {});

private:
    // The request of `order` through the converter, which traces its inputs
    // into `step`; without a converter, 16 and a step that names its order.
    std::int32_t EncodeOrder(IDllTraceUnit* step, std::uint32_t order, std::uint32_t destination,
                             const ConverterInputs& inputs, std::uint8_t* request, std::uint32_t* requestLength);
    // Decodes an answer of `order` through the converter into `out`; the
    // converter writes what it decoded into the order's own `step`.
    std::int32_t DecodeAnswer(IDllTraceUnit* step, std::uint32_t order, const std::uint8_t* answer,
                              std::uint32_t length, std::uint32_t destination, const ConverterOutputs& out);
    // The reader of the orders whose answer the converter decodes whole; with
    // `mustParse`, an answer that does not parse gives 96 and is not decoded.
    AnswerReader DecodingReader(std::uint32_t order, std::uint32_t destination, const ConverterOutputs& out,
                                bool mustParse);
    // A program read (6) or read-and-compare (5): the image, daughter-board
    // and labels go out and come back through the converter.
    int ProgramExchange(const Order& order, std::uint32_t destination, const std::uint8_t* imageIn,
                        std::uint8_t* imageOut, ICarteFilleConfig* carteFille, ILabelTable* labels,
                        std::int32_t* result, const DES_K7* device);
    // Reads an identity record answer (orders 2 and 66) into `identity`.
    static AnswerReader IdentityReader(std::uint32_t destination, std::uint8_t* identity);
    // The answer's first byte (orders 35 and 37).
    int ReadByteOrder(std::uint32_t order, std::uint32_t destination, std::uint8_t* value, std::int32_t* result);
    // The whole DataCmdCrRet into `out`, at most `capacity` bytes.
    int ReadBytesOrder(const Order& order, std::uint32_t destination, std::uint8_t* out, std::uint32_t capacity,
                       std::int32_t* result, bool onlyOnZero);
    // A target-data read (16, 19, 20): the block cleared, then refilled.
    int ReadTargetData(std::uint32_t order, std::uint32_t destination, std::int32_t* result, const DES_K7* device,
                       std::vector<std::int32_t> successes, bool undecodableIs96);
    int ClockOrder(std::uint32_t order, std::uint32_t destination, const std::uint8_t* clock, std::int32_t* result);
    int ReadStatusOrder(std::uint32_t destination, std::uint32_t* status, std::int32_t* result,
                        std::int32_t successOf11);

    CDllK52DC49* m_converter = nullptr;
    CDllDC43* m_monitoring = nullptr;
    // The joins before the workers that use them: the workers go first.
    std::unique_ptr<CDllLoaderJoins> m_joins;
    std::unique_ptr<CDllLoaderWorkers> m_workers;
};

// Parses a loader answer; false when it does not parse.
bool ParseLoaderAnswer(const std::uint8_t* bytes, std::uint32_t length, RespChargeur& response);
