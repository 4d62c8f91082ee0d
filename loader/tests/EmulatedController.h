// A loader test against the controller emulator on loopback, through the
// real link driver K7DC48_Comm (the recording K52_COMM forwards to it).
#pragma once

#include "LoaderHarness.h"
#include "TestSupport.h"

#include <memory>

namespace loadertest {

class EmulatedController : public ChargeurTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the emulator, in TLS when asked; the fixture starts a plain one.
    void StartEmulator(bool tls);

    // A controller request over Ethernet to the emulator.
    RequestChargeur Eth(std::uint32_t order, const char* peerName = nullptr);
    template <class Action>
    auto State(Action action)
    {
        return emulator_->WithState(action);
    }
    k52emu::Bytes Memory(k52emu::AddressSpace space, std::uint32_t address, std::size_t count)
    {
        return emulator_->Read(space, address, count);
    }
    // Writes seen by the emulator, as (function code, address) pairs.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> LoggedWrites() const;
    std::size_t CountWrites(std::uint32_t code, std::uint32_t address) const;

    std::unique_ptr<linktest::TempConfig> config_;
    std::unique_ptr<k52emu::ControllerEmulator> emulator_;
    void* driver_ = nullptr;
    bool tls_ = false;
};

// A loader test against the emulator on a pseudo-terminal, through the
// serial stand-in K7dc47_Comm, its port COM3 in the test's port table.
class SerialController : public ChargeurTest {
protected:
    void SetUp() override;
    void TearDown() override;
    RequestChargeur Ser(std::uint32_t order);

    linktest::TempConfig config_;
    k52emu::ControllerEmulator emulator_;
    void* serialLib_ = nullptr;
};

inline constexpr std::uint32_t kWriteBase = 16, kWriteExtended = 32, kWriteModules = 48;
inline constexpr std::uint32_t kReadBase = 3, kReadExtended = 19;

} // namespace loadertest
