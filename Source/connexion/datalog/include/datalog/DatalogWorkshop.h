// The data-log orders over the workshop's loader bridge.
#pragma once

#include <memory>

#include "datalog/DatalogReader.h"

class ILabelTable;

class CDllK52DC46;

class CWorkshopDatalogController : public IDatalogController {
public:
    explicit CWorkshopDatalogController(CDllK52DC46& bridge);
    ~CWorkshopDatalogController() override;
    int ReadEtat(std::int32_t* state) override;
    int StopTarget(std::int32_t* result) override;
    int Ordre77(std::uint32_t* size, std::array<std::uint32_t, 3>& offsets, std::int32_t* result) override;
    int StartReadAsync(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t parameter, std::uint8_t* labelTable,
                       std::int32_t* result, k52::platform::Event* done) override;
    int Ordre83(std::int32_t* result) override;

private:
    CDllK52DC46& m_bridge;
    // The label table the worker fills, kept until the controller goes.
    std::unique_ptr<ILabelTable> m_labels;
};
