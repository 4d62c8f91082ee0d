// A compiled program monitored through the converter and the monitoring
// library: parameters modified in the workshop land at the addresses the
// compiler gave them, and what a data read brings back reaches the blocks
// whose addresses the compiler gave.
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "CompilerFixture.h"
#include "Converter.h"
#include "DC46_Msg.pb.h"
#include "Monitor.h"
#include "ProgramTable.h"
#include "TargetTables.h"

namespace compiler_test {
namespace {

// Gives the width of a value in a zone. The default covers bits and bytes, and also gives 1 for a
// kind not listed here, so a new wide kind needs its own case.
std::uint32_t KindBytes(std::int32_t kind)
{
    switch (kind) {
    case kKindWord: case kKindWordVar: case kKindWordAlt: case kKindWordParam: return 2;
    case kKindDword: case kKindDwordVar: case kKindDwordAlt: return 4;
    default: return 1;
    }
}

// Builds the value byte by byte, lowest first, so neither the host's byte order nor the alignment
// of the pointer matters. The bytes E1 10 give 0x10E1, that is 4321. At most 4 bytes may be asked
// for, since a larger count would shift a 32-bit value by 32 or more.
std::uint32_t LoadLe(const std::uint8_t* at, std::uint32_t bytes)
{
    std::uint32_t value = 0;
    for (std::uint32_t b = 0; b < bytes; ++b)
        value |= std::uint32_t(at[b]) << (8 * b);
    return value;
}

class MonitoredProgramTest : public CompilerTest {
protected:
    MonitoredProgramTest() : area_(std::make_unique<LoaderExchangeArea>()) { std::memset(area_.get(), 0, sizeof *area_); }

    // The request of `order` to the simulator, as the loader receives it.
    RequestChargeur Encode(std::uint32_t order, const dc49::EncodeInputs& in)
    {
        // The length enters as the capacity of the buffer and comes back as the size of the
        // message. The parser needs that exact size, as the zero bytes left behind the message are
        // not part of it.
        std::vector<std::uint8_t> buffer(1000000);
        std::uint32_t length = static_cast<std::uint32_t>(buffer.size());
        RequestChargeur request;
        // These checks are EXPECT because a fatal ASSERT returns without a value, which a function
        // returning a request cannot do.
        EXPECT_EQ(dc49::EncodeRequest(*area_, nullptr, order, 5, in, buffer.data(), &length), kDc49Ok);
        EXPECT_TRUE(request.ParseFromArray(buffer.data(), static_cast<int>(length)));
        return request;
    }

    // Serialises the answer and decodes it from its bytes, the way a real one arrives. Its zones
    // go to targetData; the other outputs keep their defaults. The result code is returned
    // unchecked for the caller to judge.
    std::int32_t Decode(std::uint32_t order, const RespChargeur& response, std::uint8_t* targetData)
    {
        const std::string bytes = response.SerializeAsString();
        dc49::DecodeOutputs out;
        out.targetData = targetData;
        return dc49::DecodeResponse(*area_, order, 5, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                    static_cast<std::uint32_t>(bytes.size()), out);
    }

    // Shared by the encode and decode calls of one test, so what one order leaves in its zones is
    // there for the next. Each test gets a new fixture and with it a zeroed area.
    std::unique_ptr<LoaderExchangeArea> area_;
};

TEST_F(MonitoredProgramTest, ValuesTravelByTheCompilersAddresses)
{
    controller_ = RoomyController();
    RegisterTimes(5, {{kAnd4, 10}, {kGain, 10}, {kInConst, 10}, {kTimerAc2, 10}});
    program().table().Header.Cycle = 1;
    const int constant = program().Add(kInConst);
    const int gain = program().Add(kGain);
    // Differs from the 4321 set later, so the zone check can tell the modified value from the
    // initial one.
    program().block(constant).PS_FCT[0].Cnx->ValInit = 1234;
    program().LinkPs(constant, 0, gain, 1);
    const int and4 = program().Add(kAnd4);
    const int timer = program().Add(kTimerAc2);
    program().Link(and4, 0, timer, 0);
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);

    // The addresses used from here on, Dplct and DplctRem, are those the compiler gave, so they
    // are read after the compile order. The references name the connections inside the program
    // itself, where the monitoring library reads and stores the values.
    const BlockInstance& source = program().block(constant);
    PS_CNX& ps = *source.PS_FCT[0].Cnx;
    const std::uint32_t psBytes = KindBytes(source.PS_FCT[0].Type);
    const S_CNX& bitOut = *program().block(and4).S_FCT[0].Cnx;
    const BlockInstance& gainBlock = program().block(gain);
    const S_CNX& wordOut = *gainBlock.S_FCT[0].Cnx;
    const std::uint32_t wordBytes = KindBytes(gainBlock.S_FCT[0].Type);
    // With a 4-byte output, none of the four bytes laid down at its address further on would be
    // left for the 0xFF neighbour.
    ASSERT_LT(wordBytes, 4u) << "the neighbour check below needs a narrow output";
    ASSERT_EQ(program().block(and4).S_FCT[0].Type, kKindBit);

    // A parameter modified while the controller runs: the block of the
    // monitoring library, packed into the parameter zone of order 17.
    ps.ValCur = 4321;
    std::vector<std::uint8_t> block(kMonitorParamBlockSize);
    // Fills the block from the program table, so the current value has to be set before this call.
    ASSERT_EQ(monitoring::Monitor(kDc43WriteParam, nullptr, &program().table(), block.data(), nullptr, nullptr,
                                  nullptr),
              monitoring::kOk);
    dc49::EncodeInputs in;
    in.device = controller_.get();
    in.parameters = block.data();
    const RequestChargeur write = Encode(17, in);
    const auto* zone = reinterpret_cast<const std::uint8_t*>(write.zoneparam().data().data());
    // Checks that the value lies inside the zone before it is read through the raw pointer. That
    // pointer leads into the message, which has to stay alive as long as it is used.
    ASSERT_GE(write.zoneparam().data().size(), ps.DplctRem + psBytes);
    EXPECT_EQ(LoadLe(zone + ps.DplctRem, psBytes), 4321u);

    // A block naming an address past the parameter zone is refused.
    std::vector<std::uint8_t> bad(kMonitorParamBlockSize);
    // A double word at 16382 would end at 16386, two bytes past the 16384 of the parameter zone.
    const MonitorParamEntry outside{kKindDword, 16382, 0, 1};
    std::memcpy(bad.data(), &outside, sizeof outside);
    in.parameters = bad.data();
    std::vector<std::uint8_t> buffer(1000000);
    std::uint32_t length = static_cast<std::uint32_t>(buffer.size());
    // Calls the converter directly, because Encode would count the expected refusal as a test
    // failure.
    EXPECT_EQ(dc49::EncodeRequest(*area_, nullptr, 17, 5, in, buffer.data(), &length), kDc49BadArgument);
    EXPECT_EQ(LoadLe(area_->zoneParam + ps.DplctRem, psBytes), 4321u) << "a refused block loses nothing";

    // The data read: the parameter zone as written, and the data zone with
    // the bit area first, then the data bytes, the output followed by 0xFF.
    in.parameters = nullptr;
    Encode(19, in);
    // The bit area is rounded up to whole bytes: 9 bits take (9 + 7) / 8 = 2 bytes. The data bytes
    // start right behind it.
    const std::uint32_t bitBytes = (controller_->Memoire.TailleZoneVarProgBit + 7) / 8;
    // The value fills the width of the output: 77 fits one byte, while 777 is 0x0309 and needs
    // both bytes of a word.
    const std::int32_t value = wordBytes == 1 ? 77 : 777;
    std::string data(bitBytes + 1024, '\0');
    // A bit address splits into a byte and a bit within it: address 11 is bit 3 of byte 1, so that
    // byte becomes 8.
    data[bitOut.Dplct / 8] = static_cast<char>(1 << (bitOut.Dplct % 8));
    // A word output gets 09 03 FF FF. Reading more bytes than its type has would pull in the 0xFF
    // and miss the expected 777.
    for (std::uint32_t b = 0; b < 4; ++b)
        data[bitBytes + wordOut.Dplct + b] = static_cast<char>(b < wordBytes ? (value >> (8 * b)) & 0xFF : 0xFF);
    RespChargeur answer;
    answer.set_cr(0);
    answer.set_ordre(19);
    // The zone that order 17 sent comes back as the answer, which closes the loop from modified
    // value to displayed value.
    answer.set_zoneparam(write.zoneparam().data());
    answer.set_zonedata(data);
    std::vector<std::uint8_t> target(kTargetDataBytes);
    ASSERT_EQ(Decode(19, answer, target.data()), 0);

    // Cleared so that the 4321 expected below can come only from the decoded answer.
    ps.ValCur = 0;
    ASSERT_EQ(monitoring::Monitor(kDc43ReadDataParam, nullptr, &program().table(), nullptr, nullptr, nullptr,
                                  target.data()),
              monitoring::kOk);
    EXPECT_EQ(ps.ValCur, 4321);
    EXPECT_EQ(bitOut.Val, 1);
    EXPECT_EQ(wordOut.Val, value);
}

// A monitoring refresh asks for what the controller's program needs, as the
// configuration table of the area tells its sizes: the data bits, the data
// bytes after the controller's bit area, the parameter bytes. Without a
// program in the table, the whole zones.
TEST_F(MonitoredProgramTest, ARefreshReadsWhatTheProgramsSizesNeed)
{
    controller_ = RoomyController();
    const std::uint32_t bitArea = (controller_->Memoire.TailleZoneVarProgBit + 7) / 8;
    dc49::EncodeInputs in;
    in.device = controller_.get();
    // Measured while the configuration table is still zero, that is without a program, and used
    // below as the upper limit.
    const std::uint32_t wholeData = Encode(19, in).sizezonedata();
    ASSERT_GT(wholeData, bitArea);
    // Of the sizes, the third counts parameter bytes, the fourth data bits and the fifth data
    // bytes. Bits alone need just their own bytes, 3 bits one and 9 bits two. As soon as data
    // bytes are needed the whole bit area is read too, giving bitArea + 10. Sizes of 60000 are
    // held to the whole zones.
    const struct {
        const char* name;
        bool program;
        CodeSizes sizes;
        std::uint32_t data;
        std::uint32_t parameters;
    } cases[] = {
        {"no program", false, {0, 0, 6, 3, 0, 0, 0}, wholeData, 16384},
        {"bits only", true, {0, 0, 6, 3, 0, 0, 0}, 1, 6},
        {"nine bits", true, {0, 0, 0, 9, 0, 0, 0}, 2, 0},
        {"bits and bytes", true, {0, 0, 40, 3, 10, 5, 7}, bitArea + 10, 40},
        {"beyond the controller", true, {0, 0, 60000, 3, 60000, 0, 0}, wholeData, 16384},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(area_->zoneTabConf, 0, sizeof area_->zoneTabConf);
        // Lays the sizes over the header from TailleProg on, so the members there have to follow
        // the order and widths of CodeSizes.
        std::memcpy(area_->zoneTabConf + offsetof(ProgramTableHeader, TailleProg), &c.sizes, sizeof c.sizes);
        // This byte tells whether the table holds a program. The first two cases have the same
        // sizes and differ only here, yet one reads whole zones and the other 1 and 6 bytes.
        area_->zoneTabConf[250] = c.program ? 0x55 : 0;
        EXPECT_EQ(Encode(20, in).sizezonedata(), c.data);
        EXPECT_EQ(Encode(72, in).zoneparam().len(), c.parameters);
        EXPECT_EQ(Encode(19, in).sizezonedata(), wholeData) << "the first read takes the whole image";
    }
}

// A compiled program written through the converter: the refresh sized by its
// sizes still brings its outputs' values back to its blocks.
TEST_F(MonitoredProgramTest, ASizedRefreshCarriesTheCompiledProgramsValues)
{
    controller_ = RoomyController();
    RegisterTimes(5, {{kAnd4, 10}, {kGain, 10}, {kInConst, 10}});
    program().table().Header.Cycle = 1;
    const int constant = program().Add(kInConst);
    const int gain = program().Add(kGain);
    program().LinkPs(constant, 0, gain, 1);
    const int and4 = program().Add(kAnd4);
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
    dc49::EncodeInputs in;
    in.device = controller_.get();
    in.programImage = workArea_.data();
    in.modelLibrary = models_.handle();
    // Has to come before the refresh, which takes the program's sizes from the table this write
    // leaves in the area.
    Encode(9, in);

    const S_CNX& bitOut = *program().block(and4).S_FCT[0].Cnx;
    const S_CNX& wordOut = *program().block(gain).S_FCT[0].Cnx;
    // Without an image, order 20 has to rely on what order 9 left in the area.
    in.programImage = nullptr;
    const std::uint32_t size = Encode(20, in).sizezonedata();
    const std::uint32_t bitBytes = (controller_->Memoire.TailleZoneVarProgBit + 7) / 8;
    // Also guards the write of the word output's byte into data below, which would otherwise fall
    // outside the string.
    ASSERT_GT(size, bitBytes + wordOut.Dplct) << "the program's data bytes are read";
    ASSERT_LE(size, 2048u) << "one request";
    std::string data(size, '\0');
    data[bitOut.Dplct / 8] = static_cast<char>(1 << (bitOut.Dplct % 8));
    // Only the low byte is set, and the check below masks to it, so the test holds for a byte and
    // for a word output.
    data[bitBytes + wordOut.Dplct] = 77;
    RespChargeur answer;
    answer.set_cr(0);
    answer.set_ordre(20);
    answer.set_zonedata(data);
    std::vector<std::uint8_t> target(kTargetDataBytes);
    ASSERT_EQ(Decode(20, answer, target.data()), 0);
    ASSERT_EQ(monitoring::Monitor(kDc43ReadDataParam, nullptr, &program().table(), nullptr, nullptr, nullptr,
                                  target.data()),
              monitoring::kOk);
    EXPECT_EQ(bitOut.Val, 1);
    EXPECT_EQ(wordOut.Val & 0xFF, 77);
}

// Param holds for each byte address the 32-bit value starting there, and ValParam marks the
// addresses read. The values at 1, 2 and 3 start in the first page and end in the second, so the
// second call has to complete them. Address 2 covers 33 44 55 66, and address 4 has two bytes
// read, with zeros above them.
TEST(TargetTables, PagedParameterReadsJoinUp)
{
    auto target = std::make_unique<TargetData>();
    std::memset(target.get(), 0, sizeof *target);
    const std::uint8_t first[] = {0x11, 0x22, 0x33, 0x44};
    const std::uint8_t second[] = {0x55, 0x66};
    dc49::PutParameters(*target, 0, first);
    dc49::PutParameters(*target, 4, second);
    EXPECT_EQ(target->Param[2], 0x66554433u) << "a value across the two pages";
    EXPECT_EQ(target->Param[4], 0x6655u);
    EXPECT_EQ(target->ValParam[5], 1);
    EXPECT_EQ(target->ValParam[6], 0) << "not read";
}

} // namespace
} // namespace compiler_test
