// The data-log orders over the workshop's loader bridge.
#pragma once

#include "datalog/DatalogReader.h"

class CDllK52DC46;

class CWorkshopDatalogController : public IDatalogController {
public:
    explicit CWorkshopDatalogController(CDllK52DC46& bridge) : m_bridge(bridge) {}
    int ReadEtat(std::int32_t* state) override;
    int StopTarget(std::int32_t* result) override;
    int Ordre77(std::uint32_t* size, std::array<std::uint32_t, 3>& offsets, std::int32_t* result) override;
    int StartOrdre75Async(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t parameter,
                          std::int32_t* result, k52::platform::Event* done) override;
    int Ordre78(std::uint8_t* labelTable, std::int32_t* result) override;
    int Ordre83(std::int32_t* result) override;

private:
    CDllK52DC46& m_bridge;
};
