// The bridge to the format converter K7dc49_FormatDC46: every loader request
// is built and every loader answer spread through it, behind the
// program-transfer permission and with the command trace.
#pragma once

#include <cstdint>

#include "FormatEntries.h"
#include "dll/DllBase.h"
#include "dll/LoaderHost.h"

class CInstruAcqUnit;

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
    ~CDllK52DC49() override;

    int Load(const QString& path) override;
    void Unload() override;
    // The converter's identity (order 68); 1 whether or not it answers.
    int Init(DllIdentity* identity) override;

    // Builds the request of `order` into `request` (capacity in
    // *requestLength, length on return). Orders 5, 6 and 9 to a controller
    // need the area's transfer permission, which they consume: 12 without it.
    std::int32_t EncodeRequest(CInstruAcqUnit* unit, LoaderExchangeArea* area, const CommLinkContext* link,
                               std::uint8_t* request, std::uint32_t* requestLength, std::uint32_t order,
                               std::uint32_t destination, const ConverterInputs& inputs);

    // Spreads an answer over the area and the outputs; after the program
    // reads (6, 33, 69) copies the area's image, daughter-board and labels out.
    std::int32_t DecodeResponse(CInstruAcqUnit* unit, LoaderExchangeArea* area, std::uint32_t order,
                                const std::uint8_t* response, std::uint32_t responseLength,
                                std::uint32_t destination, const ConverterOutputs& outputs);

    void SetModules(ILoaderModules* modules) { m_modules = modules; }

private:
    TraiteBinaireToDc46Entry m_encode = nullptr;
    TraiteBinaireFromDc46Entry m_decode = nullptr;
    ILoaderModules* m_modules = nullptr;
};
