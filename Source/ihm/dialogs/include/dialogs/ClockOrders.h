// The loader orders that set a target's clock, as the clock dialog sends
// them: the session's loader bridge in the program, a fake in tests.
#pragma once

#include <array>
#include <cstdint>

class CDllK52DC46;

// The 14-byte clock record: second, minute, hour, day of the week (Monday
// 0), day, month, year - 2000, the summer-time rules (7 to 12), the drift.
using ClockRecord = std::array<std::uint8_t, 14>;

class IClockOrders {
public:
    virtual ~IClockOrders() = default;
    // Each true on success; the bridge reports its own errors.
    virtual bool WriteHeure(int destination, const ClockRecord& clock) = 0;
    virtual bool WriteHeureDerive(int destination, const ClockRecord& clock) = 0;
};

// The orders over a loader bridge (not owned).
class CBridgeClockOrders : public IClockOrders {
public:
    explicit CBridgeClockOrders(CDllK52DC46& bridge) : m_bridge(bridge) {}
    bool WriteHeure(int destination, const ClockRecord& clock) override;
    bool WriteHeureDerive(int destination, const ClockRecord& clock) override;

private:
    CDllK52DC46& m_bridge;
};
