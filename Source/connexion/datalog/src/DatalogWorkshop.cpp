/*
 * Passes the data-log reading's orders on to the loader bridge. Most go straight through with the
 * caller's pointers; the asynchronous read also wraps the caller's label buffer in an object that
 * this controller keeps, because the worker goes on using it after the call has returned.
 */
#include "datalog/DatalogWorkshop.h"

#include <cstring>

#include "base/FctLabelTable.h"
#include "dll/DllK52DC46.h"
#include "dll/DllLoaderWorkers.h"
#include "dll/LoaderHost.h"

namespace {
constexpr std::uint32_t kController = kLoaderController;
constexpr std::uint32_t kOwnController = kLoaderControllerOwn;
constexpr std::uint32_t kStateBytes = 32;

// The caller's 53282 bytes as the converter fills them.
class LabelBuffer : public ILabelTable {
public:
    explicit LabelBuffer(std::uint8_t* bytes) : m_bytes(bytes) {}
    std::uint8_t* Image() override { return m_bytes; }
    // Always copies the full table size, so both buffers must hold at least that many bytes.
    void CopyFrom(const std::uint8_t* image) override { std::memcpy(m_bytes, image, CFctLabelTable::kSize); }

private:
    // Borrowed from the caller, who keeps it alive until the read has ended.
    std::uint8_t* m_bytes;
};
}  // namespace

CWorkshopDatalogController::CWorkshopDatalogController(CDllK52DC46& bridge) : m_bridge(bridge) {}

CWorkshopDatalogController::~CWorkshopDatalogController() = default;

int CWorkshopDatalogController::ReadEtat(std::int32_t* state)
{
    // Scratch space for the full answer; the caller gets only the state value.
    std::uint8_t bytes[kStateBytes] = {};
    return m_bridge.ReadEtat(kController, bytes, kStateBytes, state);
}

int CWorkshopDatalogController::StopTarget(std::int32_t* result)
{
    return m_bridge.StopTarget(kController, result);
}

int CWorkshopDatalogController::Ordre77(std::uint32_t* size, std::array<std::uint32_t, 3>& offsets,
                                        std::int32_t* result)
{
    return m_bridge.Ordre77(kController, size, &offsets[0], &offsets[1], &offsets[2], result);
}

int CWorkshopDatalogController::StartReadAsync(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t parameter,
                                               std::uint8_t* labelTable, std::int32_t* result,
                                               k52::platform::Event* done)
{
    // Replaces the wrapper of the previous read, so a new read may start only after the last one
    // has signalled its event, and this controller must outlive the read.
    m_labels = std::make_unique<LabelBuffer>(labelTable);
    return m_bridge.Workers().StartDatalogReadAsync(kController, buffer, capacity, parameter, m_labels.get(), result,
                                                    done);
}

int CWorkshopDatalogController::Ordre83(std::int32_t* result)
{
    // The end of the reading goes to the controller itself.
    return m_bridge.Ordre83(kOwnController, result);
}
