// The bridge to the format converter K7dc49_FormatDC46: every loader request
// is built and every loader answer spread through it, behind the
// program-transfer permission and with the command trace.
#pragma once

#include <cstdint>

#include "FormatEntries.h"
#include "K52Entries.h"
#include "dll/DllBase.h"
#include "dll/LoaderHost.h"

class IDllTraceUnit;

// A plug-in list: a count byte, then from byte 4 up to 255 entries of 8 bytes.
inline constexpr std::uint32_t kMetierListBytes = 4 + 255 * 8;

// The converter's inputs of one request, beside the area and the link.
struct ConverterInputs {
    const void* metierTable = nullptr;
    const std::uint8_t* data = nullptr;
    std::uint32_t dataLength = 0;
    const DES_K7* device = nullptr;
    const std::uint8_t* programImage = nullptr;  // order 70: the 847-byte table
    ICarteFilleConfig* carteFille = nullptr;
    ILabelTable* labelTable = nullptr;
    const std::uint8_t* targetData = nullptr;
    const std::uint8_t* clock = nullptr;
    const std::uint8_t* parameters = nullptr;
    const LoaderBinaryImage* binary = nullptr;
};

// The converter's outputs of one answer.
struct ConverterOutputs {
    std::uint8_t* programImage = nullptr;
    std::uint8_t* metierList = nullptr;
    std::uint8_t* targetData = nullptr;
    ICarteFilleConfig* carteFille = nullptr;
    ILabelTable* labelTable = nullptr;
    std::uint8_t* screen = nullptr;
    std::uint8_t* clock = nullptr;
    std::int32_t addressOffset = 0;
};

class CDllK52DC49 : public CDllBase {
public:
    CDllK52DC49();
    ~CDllK52DC49() override;

    // Resolves the decoding, then the encoding entry (text 37081).
    int Load(const QString& path) override;
    void Unload() override;
    // The identity order 68 to destination 5; the version is kept when the
    // converter answers 0. Answers 1 either way: a failing identity is not
    // reported.
    int Init(DllIdentity* identity) override;

    // Builds the request of `order` into `request` (capacity in
    // *requestLength, length on return). Orders 5, 6 and 9 to a controller
    // need the area's transfer permission, which they consume: 12 without it
    // (no call). 16 when the converter is missing. A refused order's inputs
    // are traced only into the given unit, the order's step that records the
    // refusal.
    std::int32_t EncodeRequest(IDllTraceUnit* unit, LoaderExchangeArea* area, const CommLinkContext* link,
                               std::uint8_t* request, std::uint32_t* requestLength, std::uint32_t order,
                               std::uint32_t destination, const ConverterInputs& inputs);

    // Spreads an answer over the area and the outputs; after the program
    // reads (6, 33, 69) copies the area's image, daughter-board and labels
    // out, whatever the decoding gave. 16 when the converter is missing.
    std::int32_t DecodeResponse(IDllTraceUnit* unit, LoaderExchangeArea* area, std::uint32_t order,
                                const std::uint8_t* response, std::uint32_t responseLength,
                                std::uint32_t destination, const ConverterOutputs& outputs);

    // The block-model library handed to the converter (not owned; null: none).
    void SetModules(ILoaderModules* modules) { m_modules = modules; }

private:
    // The entry, or null after a failed check (which unloads the converter).
    bool CheckEntries(const void* entry);
    void* ModelLibrary() const { return m_modules ? m_modules->GetModelLibrary() : nullptr; }

    TRAITE_BINAIRE_FROM_DC46_FN m_decode = nullptr;
    TRAITE_BINAIRE_TO_DC46_FN m_encode = nullptr;
    ILoaderModules* m_modules = nullptr;
};
