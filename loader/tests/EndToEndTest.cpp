// A program compiled by K7dc42_Compilateur and packed by the format converter
// goes through the loader and the link driver into the emulator, comes back,
// and the converter finds it equal to the workshop's.
#include "CommEntries.h"
#include "CompilerFixture.h"
#include "Converter.h"
#include "TestSupport.h"

#include <dlfcn.h>

#include <memory>

namespace {

constexpr std::uint16_t kAnd4 = 2;
constexpr std::uint16_t kGain = 9;
constexpr std::uint16_t kInConst = 49;
constexpr std::uint16_t kTimerAc2 = 91;
constexpr std::uint32_t kController = 5;
// What the converter's decoding of a read-back returns when the program matches; the test expects
// this value, not 0, from the last step.
constexpr std::uint32_t kSameProgram = 40;

// The parameter chooses plain TCP (false) or TLS (true). It is read twice, for the emulator's
// options and for the link context of each order, and both ends must agree.
class EndToEnd : public compiler_test::CompilerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        // Set before the loader is opened, so the module finds it whether it reads it while
        // loading or during a call.
        setenv("K52_LOADER_TIME_SCALE", "0.001", 1);
        // RTLD_NOW makes an unresolved symbol fail here, where the assertion prints dlerror, and
        // not in the middle of an order.
        loader_ = dlopen(K52_LOADER_MODULE, RTLD_NOW | RTLD_LOCAL);
        driver_ = dlopen(K52_LINK_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(loader_ && driver_) << dlerror();
        entry_ = reinterpret_cast<K5dc46ChargeurEntry>(dlsym(loader_, "K5DC46_CHARGEUR"));
        k52emu::EmulatorOptions options = GetParam() ? linktest::TlsOptions() : k52emu::EmulatorOptions{};
        options.lifetime = std::chrono::seconds(60);
        emulator_ = std::make_unique<k52emu::ControllerEmulator>(options);
        ASSERT_TRUE(emulator_->Start()) << emulator_->Error();
        area_ = std::make_unique<LoaderExchangeArea>();
        std::memset(area_.get(), 0, sizeof *area_);
        // The daughter-board configuration and the labels go with the program.
        carteFille_ = std::make_unique<CarteFilleData>();
        // The map pointers are filled in further down, because zeroing the structure after that
        // would wipe them; the same holds for the area's.
        std::memset(carteFille_.get(), 0, sizeof *carteFille_);
        carteFille_->messages[0] = 'M';
        // With its Modbus maps; the area keeps its own, for the comparison.
        auto server = std::make_unique<ModbusServerRecord>();
        std::memset(server.get(), 0, sizeof *server);
        // Copies five letters and no terminator; the bytes after them stay zero from the memset.
        std::memcpy(server->Label, "Pompe", 5);
        server->Address = 0xC0A8010A;
        servers_[0] = std::move(server);
        // Each record's first field repeats its map key. The keys 2 and 17 leave gaps, so the
        // round trip has to keep the keys and not just the order.
        clients_[2] = std::make_unique<ModbusClientRecord>(ModbusClientRecord{2, 0, 0x100, 8, 3});
        clients_[17] = std::make_unique<ModbusClientRecord>(ModbusClientRecord{17, 0, 0x200, 8, 16});
        carteFille_->firstMap = &servers_;
        carteFille_->secondMap = &clients_;
        area_->carteFille.firstMap = &areaServers_;
        area_->carteFille.secondMap = &areaClients_;
        labels_.assign(kLabelTableBytes, 0);
        // Fills the first 200 bytes with a repeating alphabet: index 25 gives 'Z', 26 gives 'A'
        // again, and 199 ends on 'R'. The rest of the table stays zero.
        for (std::size_t i = 0; i < 200; ++i)
            labels_[i] = static_cast<std::uint8_t>('A' + i % 26);
    }
    void TearDown() override
    {
        emulator_->Stop();
        if (loader_)
            dlclose(loader_);
        if (driver_)
            dlclose(driver_);
    }

    // Builds the order's request through the converter and runs it in the loader.
    std::int32_t RunOrder(std::uint32_t order, std::vector<std::uint8_t>& response, std::uint32_t& responseLength)
    {
        // Built anew for each order from the port the running emulator listens on.
        const CommLinkContext link = linktest::LoopbackContext(emulator_->Port(), GetParam());
        dc49::EncodeInputs in;
        in.programImage = workArea_.data();
        in.device = controller_.get();
        in.modelLibrary = models_.handle();
        in.carteFille = carteFille_.get();
        in.labelTable = labels_.data();
        std::vector<std::uint8_t> request(1u << 20);
        // Goes in as the buffer's capacity and comes back as the request's length, which the
        // loader is then given.
        std::uint32_t length = static_cast<std::uint32_t>(request.size());
        const std::int32_t built = dc49::EncodeRequest(*area_, &link, order, kController, in, request.data(), &length);
        // The offset tells a converter failure from a loader result: code 3 comes back as 1003.
        // The response and its length are then left as they were.
        if (built != 0)
            return 1000 + built;
        // Clears what an earlier order left, since the test passes the same vector to both orders.
        response.assign(1u << 20, 0);
        responseLength = static_cast<std::uint32_t>(response.size());
        return entry_(request.data(), length, response.data(), &responseLength, nullptr, models_.handle(), nullptr,
                      driver_);
    }

    linktest::TempConfig config_;
    std::unique_ptr<k52emu::ControllerEmulator> emulator_;
    std::unique_ptr<LoaderExchangeArea> area_;
    // Separate maps for what is sent and what is read back; with shared ones the final comparison
    // would check a map against itself.
    CarteFilleServerMap servers_, areaServers_;
    CarteFilleClientMap clients_, areaClients_;
    std::unique_ptr<CarteFilleData> carteFille_;
    std::vector<std::uint8_t> labels_;
    void* loader_ = nullptr;
    void* driver_ = nullptr;
    K5dc46ChargeurEntry entry_ = nullptr;
};

TEST_P(EndToEnd, CompiledProgramComesBackEqual)
{
    controller_ = compiler_test::RoomyController();
    RegisterTimes(5, {{kAnd4, 10}, {kGain, 10}, {kInConst, 10}, {kTimerAc2, 10}});
    program().table().Header.Cycle = 1;
    program().table().Header.ValBin = 0x55; // the mark of a controller that holds a program
    // Two unconnected pairs, so the image carries both kinds of link: a constant of 1234 into the
    // gain's input 1, and the AND's output into the timer.
    const int constant = program().Add(kInConst);
    const int gain = program().Add(kGain);
    program().block(constant).PS_FCT[0].Cnx->ValInit = 1234;
    program().LinkPs(constant, 0, gain, 1);
    const int and4 = program().Add(kAnd4);
    const int timer = program().Add(kTimerAc2);
    program().Link(and4, 0, timer, 0);
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);

    std::vector<std::uint8_t> response;
    std::uint32_t length = 0;
    ASSERT_EQ(RunOrder(9, response, length), 0);
    // Erased memory reads as 0xFF, so one differing byte among the sixteen shows that the write
    // reached this zone.
    EXPECT_NE(emulator_->Read(k52emu::AddressSpace::Base, 0x70000, 16), k52emu::Bytes(16, 0xFF));

    ASSERT_EQ(RunOrder(5, response, length), 0);
    dc49::DecodeOutputs out;
    out.modelLibrary = models_.handle();
    // Decodes against the same area the requests were encoded with, so one area has to serve the
    // whole test.
    EXPECT_EQ(dc49::DecodeResponse(*area_, 5, kController, response.data(), length, out), kSameProgram);
    // The Modbus tables came back as they went.
    EXPECT_TRUE(dc49::SameServers(areaServers_, servers_));
    EXPECT_TRUE(dc49::SameClients(areaClients_, clients_));
    // Two empty maps would also compare equal; the count proves that both client records came
    // back.
    EXPECT_EQ(areaClients_.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(TcpAndTls, EndToEnd, ::testing::Bool());

} // namespace
