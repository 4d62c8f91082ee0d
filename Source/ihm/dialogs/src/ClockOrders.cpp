/*
 * Passes clock records for a numbered destination on to the bridge and turns its integer return
 * into a bool, any nonzero value becoming true.
 */
#include "dialogs/ClockOrders.h"

#include "dll/DllK52DC46.h"

bool CBridgeClockOrders::WriteHeure(int destination, const ClockRecord& clock)
{
    std::int32_t result = 0;
    return m_bridge.WriteHeure(static_cast<std::uint32_t>(destination), clock.data(), &result) != 0;
}

bool CBridgeClockOrders::WriteHeureDerive(int destination, const ClockRecord& clock)
{
    std::int32_t result = 0;
    return m_bridge.WriteHeureDerive(static_cast<std::uint32_t>(destination), clock.data(), &result) != 0;
}
