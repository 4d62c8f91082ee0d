/*
 * Puts a controller emulator behind the loader for a test, over Ethernet or a pseudo-terminal, by
 * loading a link module and pointing the recording K52_COMM at that module's own entry. Setup goes
 * from the base harness to the module and then the emulator. Ethernet requests take their port
 * from the running emulator, so they can be built only once it has started.
 */
#include "EmulatedController.h"

#include <dlfcn.h>

namespace loadertest {

void EmulatedController::SetUp()
{
    ChargeurTest::SetUp();
    config_ = std::make_unique<linktest::TempConfig>();
    driver_ = OpenModule(K52_LINK_MODULE);
    ASSERT_NE(driver_, nullptr);
    Comm().forward = reinterpret_cast<K52CommEntry>(dlsym(driver_, "K52_COMM"));
    StartEmulator(false);
}

void EmulatedController::StartEmulator(bool tls)
{
    // A test may call this again to switch modes; requests built earlier still hold the previous
    // emulator's port.
    if (emulator_)
        emulator_->Stop();
    tls_ = tls;
    k52emu::EmulatorOptions options = tls ? linktest::TlsOptions() : k52emu::EmulatorOptions{};
    options.lifetime = std::chrono::seconds(60);
    emulator_ = std::make_unique<k52emu::ControllerEmulator>(options);
    ASSERT_TRUE(emulator_->Start()) << emulator_->Error();
}

void EmulatedController::TearDown()
{
    if (emulator_)
        emulator_->Stop();
    ChargeurTest::TearDown();
    // The forward pointer leads into this module, so it is unloaded only after the base teardown.
    // The handle is null when SetUp stopped at its assertion.
    if (driver_)
        dlclose(driver_);
    config_.reset();
}

RequestChargeur EmulatedController::Eth(std::uint32_t order, const char* peerName)
{
    RequestChargeur request = Request(5, order);
    // A name given by the test wins; otherwise a TLS emulator gets the default peer name and a
    // plain one gets none.
    Ethernet(request, emulator_->Port(), peerName ? peerName : (tls_ ? linktest::kPeerName : nullptr));
    return request;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> EmulatedController::LoggedWrites() const
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;
    for (const k52emu::LogEntry& entry : emulator_->Log())
        if (entry.kind == k52emu::RequestKind::Write)
            writes.emplace_back(entry.code, entry.address);
    return writes;
}

std::size_t EmulatedController::CountWrites(std::uint32_t code, std::uint32_t address) const
{
    std::size_t count = 0;
    for (const auto& write : LoggedWrites())
        count += write == std::pair{code, address};
    return count;
}

void SerialController::SetUp()
{
    ChargeurTest::SetUp();
    serialLib_ = OpenModule(K52_SERIAL_MODULE);
    ASSERT_NE(serialLib_, nullptr);
    Comm().forward = reinterpret_cast<K52CommEntry>(dlsym(serialLib_, "K52_COMM"));
    ASSERT_TRUE(emulator_.StartPty()) << emulator_.Error();
    // The pseudo-terminal's path is known only once it has started, so the table that maps COM3 to
    // it is written last.
    config_.WriteIni("[SerialPorts]\nCOM3=" + emulator_.PtyPath() + "\n");
}

void SerialController::TearDown()
{
    emulator_.Stop();
    ChargeurTest::TearDown();
    if (serialLib_)
        dlclose(serialLib_);
}

RequestChargeur SerialController::Ser(std::uint32_t order)
{
    RequestChargeur request = Request(5, order);
    Serial(request, "COM3");
    return request;
}

} // namespace loadertest
