// One loader call as the order handlers see it: the decoded request, the
// response zones allocated for the order, the sibling entries and the
// progress function.
#pragma once

#include "CommEntries.h"
#include "DC46_Msg.pb-c.h"
#include "LoaderOrderZones.h"
#include "LoaderState.h"

#include <array>
#include <cstdint>
#include <vector>

namespace loader {

using Bytes = std::vector<std::uint8_t>;
using ProgressFn = void (*)(std::int32_t total, std::uint32_t done, std::uint32_t attempt, std::int32_t flag);

// Results of the loader entry.
enum Result : std::int32_t {
    kOk = 0,
    kLinkFailure = 10,
    kNotForDestination = 11,
    kBusy = 12,            // program running, board not ready, monitoring not started
    kUndecodable = 14,
    kBadArgument = 15,
    kMissingModule = 16,
    kNoProgram = 17,
    kReadRefused = 19,
    kStatusF5 = 20,
    kSimuRunning = 21,
    kSimuStopped = 22,
    kUnknownDestination = 23,
    kNoPassword = 30,
    kPasswordSet = 31,
    kPasswordLocked = 33,
    kLanguageAbsent = 70,
    kLanguageInactive = 72,
    kConnectionFailed = 86,
    kStatusF6 = 88,
    kStatusF7 = 89,
    kFileFailure = 91,
};

// The largest declared length of any zone of any order (a firmware image).
inline constexpr std::uint32_t kMaxZoneLength = 1000000;
// The largest data area an order reads: the data-log area (6,291,712 bytes)
// in whole blocks of 2048.
inline constexpr std::uint32_t kMaxDataAreaLength = 3073 * 2048;

inline constexpr std::size_t kZoneCount = static_cast<std::size_t>(LoaderZone::Mdp) + 1;

struct OutZone {
    Bytes bytes;
    bool allocated = false;
    bool present = false;
    bool packable = true;
};

class OrderContext {
public:
    OrderContext(const RequestChargeur& request, ProgressFn progress, void* commLib, void* simuLib);

    const RequestChargeur& Request() const { return request_; }
    std::uint32_t Order() const { return request_.ordre; }
    bool BigEndian() const { return request_.has_endians && request_.endians == ENDIANNESS__ENDIAN_BIG; }
    bool Ethernet() const { return State().link.LinkKind == kCommLinkTcp; }

    // The request's zone, or null.
    const ZoneBytes* In(LoaderZone zone) const;
    bool Has(LoaderZone zone) const { return In(zone) != nullptr; }
    // Declared length (0 when absent).
    std::uint32_t Len(LoaderZone zone) const;
    // The zone's data when it holds at least `need` bytes, else null.
    const std::uint8_t* Data(LoaderZone zone, std::uint32_t need) const;
    // Byte `index` of DataCmdCr, or -1 when it has no such byte.
    int CmdByte(std::uint32_t index) const;

    // Allocates the response zones of the order (zero-filled); 15 when a zone
    // that the allocation depends on is missing or too long.
    std::int32_t AllocateResponse();
    OutZone& Out(LoaderZone zone) { return out_[static_cast<std::size_t>(zone)]; }
    // Marks an allocated zone present (with `length` bytes when given).
    void MarkPresent(LoaderZone zone);
    void SetPresence(std::uint32_t value) { presenceMdp_ = value; hasPresenceMdp_ = true; }

    // Packs the response; 0, or 15 when it does not fit `capacity`.
    std::int32_t Pack(std::uint8_t* buffer, std::uint32_t* length, bool identity) const;

    void Progress(std::int32_t total, std::uint32_t done, std::uint32_t attempt, std::int32_t flag) const
    {
        if (progress_)
            progress_(total, done, attempt, flag);
    }
    K52CommEntry Comm() const { return comm_; }
    void* SimuLib() const { return simuLib_; }

private:
    const RequestChargeur& request_;
    ProgressFn progress_;
    K52CommEntry comm_ = nullptr;
    void* simuLib_;
    std::array<OutZone, kZoneCount> out_;
    std::uint32_t presenceMdp_ = 0;
    bool hasPresenceMdp_ = false;
};

// Handlers by destination.
std::int32_t RunControllerOrder(OrderContext& order);
std::int32_t RunSimulatorOrder(OrderContext& order);
std::int32_t WriteImageFile(OrderContext& order);
std::int32_t WriteXmlApplicationFile(OrderContext& order);

} // namespace loader
