// The loader bridge's orders: each builds its request through the format
// converter, makes the one loader call, reads the answer and turns the
// loader's result into its own success value or a reported error.
//
// Every order operation sets *result to 96 first, leaves the final code in
// it and returns 1 for success, 0 for failure.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "dll/DllDC46.h"
#include "dll/DllK52DC49.h"

class RespChargeur;

// The 361-byte controller identity record.
inline constexpr std::uint32_t kIdentityRecordBytes = 361;

class CDllK52DC46 : public CDllDC46 {
public:
    // The loader's identity (order 0): 1 unless the answer is an error.
    int Init(DllIdentity* identity) override;

    void SetConverter(CDllK52DC49* converter) { m_converter = converter; }
    CDllK52DC49* GetDllFormat() const { return m_converter; }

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
    };
    // Reads the answer after a call that gave 0; its result replaces the call's.
    using AnswerReader = std::function<std::int32_t(const std::uint8_t* answer, std::uint32_t length)>;

    // The common exchange of every order.
    int Exchange(const Order& order, std::uint32_t destination, const ConverterInputs& inputs, std::int32_t* result,
                 const AnswerReader& reader = {});

private:
    int ReadStatusOrder(std::uint32_t destination, std::uint32_t* status, std::int32_t* result,
                        std::int32_t successOf11);

    CDllK52DC49* m_converter = nullptr;
};

// Parses a loader answer; false when it does not parse.
bool ParseLoaderAnswer(const std::uint8_t* bytes, std::uint32_t length, RespChargeur& response);
