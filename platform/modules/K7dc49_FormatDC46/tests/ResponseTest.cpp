// Loader responses spread by the converter.
#include "ConverterFixture.h"

#include "CodeImage.h"
#include "CodePacker.h"
#include "MonitoringRecords.h"
#include "SimuInterface.h"

namespace {

TEST_F(ConverterTest, ControllerStateFromTheStateWord)
{
    struct Case {
        std::uint8_t byteOrder;
        std::string word;
        std::int32_t state;
    };
    // The state word comes in the opposite order to the controller's other
    // fields: big-endian from a little-endian controller and the other way.
    const Case cases[] = {
        {1, std::string("\x00\x00\x00\x01", 4), 21},
        {1, std::string("\x01\x00\x00\x00", 4), 22},
        {2, std::string("\x01\x00\x00\x00", 4), 21},
        {2, std::string("\x00\x00\x00\x01", 4), 22},
        {2, std::string("\x00\x40\x00\x00", 4), 22},
    };
    for (const Case& c : cases) {
        area().converterBytes[dc49::layout::kByteOrderByte] = c.byteOrder;
        RespChargeur response = Response(1);
        response.set_datacmdcrret(c.word);
        EXPECT_EQ(Decode(1, 5, response), c.state);
    }
    EXPECT_EQ(Decode(1, 5, Response(1)), kDc49Undecodable) << "no state word";
}

TEST_F(ConverterTest, UnparsableOrTruncatedResponseIs96)
{
    const std::string garbage = "\xFF\xFF\xFF";
    EXPECT_EQ(dc49::DecodeResponse(area(), 1, 5, reinterpret_cast<const std::uint8_t*>(garbage.data()), 3, {}),
              kDc49Undecodable);

    RespChargeur response = Response(69);
    response.set_zonetabconf(std::string(847, '\x55'));
    const std::string bytes = response.SerializeAsString();
    // Only the given length is read: a cut answer does not parse.
    EXPECT_EQ(dc49::DecodeResponse(area(), 69, 5, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   static_cast<std::uint32_t>(bytes.size() - 10), {}),
              kDc49Undecodable);
    EXPECT_EQ(area().zoneTabConf[0], 0);
}

TEST_F(ConverterTest, ZoneLongerThanItsPlaceWritesNothing)
{
    std::memset(area().zoneProg, 7, sizeof area().zoneProg);
    RespChargeur response = Response(6);
    response.set_zoneprog(std::string(20480, '\x01'));
    response.set_zonetabconf(std::string(848, '\x02'));
    EXPECT_EQ(Decode(6, 5, response), kDc49Undecodable);
    EXPECT_EQ(area().zoneProg[0], 7);
    EXPECT_EQ(area().zoneTabConf[0], 0);
}

TEST_F(ConverterTest, ConfigurationTableReadFillsTheImageHead)
{
    std::vector<std::uint8_t> image(kProgramImageBytes, 0xEE);
    RespChargeur response = Response(69);
    response.set_zonetabconf(std::string(847, '\x55'));
    dc49::DecodeOutputs out;
    out.programImage = image.data();
    ASSERT_EQ(Decode(69, 5, response, out), 0);
    EXPECT_EQ(image[0], 0x55);
    EXPECT_EQ(image[846], 0x55);
    EXPECT_EQ(image[847], 0);
    EXPECT_EQ(area().programImage[846], 0x55);
}

TEST_F(ConverterTest, ReadAndCompareGives40_41_42)
{
    // The zones of a controller that holds the workshop's program: packed
    // as a write sends them.
    auto image = SmallProgram();
    dc49::EncodeInputs in;
    in.programImage = reinterpret_cast<const std::uint8_t*>(image.get());
    in.modelLibrary = Models();
    RequestChargeur written;
    ASSERT_EQ(Encode(9, 5, in, written), 0);
    const auto local = [&written] {
        RespChargeur response = Response(5);
        response.set_zoneprog(written.zoneprog().data());
        response.set_zoneinit(written.zoneinit().data());
        response.set_zoneparam(written.zoneparam().data());
        return response;
    };
    RespChargeur same = local();
    RespChargeur otherParameters = local();
    (*otherParameters.mutable_zoneparam())[100] = 9;
    RespChargeur otherProgram = local();
    (*otherProgram.mutable_zoneprog())[5] = 9;
    // The configuration table is the workshop's to compare: a write stamps
    // settings of its own into it.
    RespChargeur stampedTable = local();
    std::string table(sizeof area().zoneTabConf, '\0');
    table[477] = 2;
    stampedTable.set_zonetabconf(table);

    dc49::DecodeOutputs out;
    out.modelLibrary = Models();
    // Each comparison asked anew: the read replaces the area's program.
    const auto compared = [&](const RespChargeur& answer) {
        RequestChargeur request;
        EXPECT_EQ(Encode(5, 5, in, request), 0);
        return Decode(5, 5, answer, out);
    };
    EXPECT_EQ(compared(otherProgram), kDc49OtherProgram);
    EXPECT_EQ(compared(otherParameters), kDc49OtherParameters);
    EXPECT_EQ(compared(same), kDc49SameProgram);
    EXPECT_EQ(compared(stampedTable), kDc49SameProgram);
}

TEST_F(ConverterTest, CompareWithTheLastReadDaughterBoardAndLabels)
{
    auto carteFille = std::make_unique<CarteFilleData>();
    std::memset(carteFille.get(), 0, sizeof *carteFille);
    std::vector<std::uint8_t> labels(kLabelTableBytes, 0);
    dc49::DecodeOutputs out;
    out.carteFille = carteFille.get();
    out.labelTable = labels.data();
    EXPECT_EQ(dc49::DecodeResponse(area(), 7, 3, nullptr, 0, out), kDc49SameProgram);
    labels[10] = 1;
    EXPECT_EQ(dc49::DecodeResponse(area(), 7, 3, nullptr, 0, out), kDc49OtherParameters);
}

TEST_F(ConverterTest, CompareDoesNotOverwriteWhatWasRead)
{
    // A read left the controller's daughter-board parameters in the area.
    RespChargeur read = Response(79);
    read.set_zoneparamcf(std::string(459, '\x01'));
    ASSERT_EQ(Decode(79, 5, read), 0);

    auto local = std::make_unique<CarteFilleData>();
    std::memset(local.get(), 0, sizeof *local);
    std::memset(local->paramCF, 2, sizeof local->paramCF);
    dc49::EncodeInputs in;
    in.carteFille = local.get();
    RequestChargeur request;
    ASSERT_EQ(Encode(7, 5, in, request), 0);
    EXPECT_EQ(area().zoneParamCF[0], 1);

    dc49::DecodeOutputs out;
    out.carteFille = local.get();
    std::memcpy(local->contacts, area().zoneContact, sizeof area().zoneContact);
    std::memcpy(local->messages, area().zoneMessage, sizeof area().zoneMessage);
    EXPECT_EQ(dc49::DecodeResponse(area(), 7, 5, nullptr, 0, out), kDc49OtherParameters);
    std::memset(local->paramCF, 1, sizeof local->paramCF);
    EXPECT_EQ(dc49::DecodeResponse(area(), 7, 5, nullptr, 0, out), kDc49SameProgram);
}

// A read and compare is given the workshop's daughter-board settings and
// labels to compare with the controller's: it says they differ and leaves
// them as they are; what it read stays in the area.
TEST_F(ConverterTest, ReadAndCompareLeavesTheComparedSettingsAsTheyAre)
{
    auto image = SmallProgram();
    auto carteFille = std::make_unique<CarteFilleData>();
    std::memset(carteFille.get(), 0, sizeof *carteFille);
    std::memset(carteFille->paramCF, 2, sizeof carteFille->paramCF);
    std::vector<std::uint8_t> labels(kLabelTableBytes, 3);
    dc49::EncodeInputs in;
    in.programImage = reinterpret_cast<const std::uint8_t*>(image.get());
    in.modelLibrary = Models();
    in.carteFille = carteFille.get();
    in.labelTable = labels.data();
    RequestChargeur request;
    ASSERT_EQ(Encode(5, 5, in, request), 0);

    RespChargeur answer = Response(5);
    answer.set_zoneparamcf(std::string(459, '\x09'));
    answer.set_zonelabels(std::string(34338, '\x07'));
    dc49::DecodeOutputs out;
    out.carteFille = carteFille.get();
    out.labelTable = labels.data();
    out.modelLibrary = Models();
    EXPECT_EQ(Decode(5, 5, answer, out), kDc49OtherParameters);
    EXPECT_EQ(carteFille->paramCF[0], 2);
    EXPECT_EQ(labels[0], 3);
    EXPECT_EQ(area().zoneParamCF[0], 9);
    EXPECT_EQ(area().labelTable[0], 7);
}

TEST_F(ConverterTest, PlugInListAndVersions)
{
    area().converterBytes[dc49::layout::kByteOrderByte] = 2;  // big-endian directory
    const std::uint8_t directory[] = {0, 0, 0x01, 0xA6, 0xFF, 0xFF, 0, 0, 0x01, 0x9F, 0x01, 0xA5};
    RespChargeur listing = Response(10);
    listing.set_zonemetier(std::string(reinterpret_cast<const char*>(directory), sizeof directory));
    std::vector<std::uint8_t> list(2178, 0xCC);
    dc49::DecodeOutputs out;
    out.metierList = list.data();
    ASSERT_EQ(Decode(10, 5, listing, out), 0);
    ASSERT_EQ(list[0], 3);
    EXPECT_EQ(list[4] | list[5] << 8, 0x01A6);
    EXPECT_EQ(list[12] | list[13] << 8, 0x019F);
    EXPECT_EQ(list[20] | list[21] << 8, 0x01A5);
    EXPECT_EQ(list[6], 0) << "the rest of an entry is cleared";
    EXPECT_EQ(list[28], 0) << "no fourth entry";

    RespChargeur version = Response(11);
    std::string record(64, '\0');
    record[4] = 2;
    record[5] = 7;
    version.set_zonemetier(record);
    out.addressOffset = 1;
    ASSERT_EQ(Decode(11, 5, version, out), 0);
    EXPECT_EQ(list[12 + 4], 2);
    EXPECT_EQ(list[12 + 5], 7);
    out.addressOffset = 3;
    EXPECT_EQ(Decode(11, 5, version, out), kDc49Undecodable) << "no such entry";
}

// On the simulator the values and parameters are the simulated controller's
// memory: data bits, data bytes and the parameter zone at the controller's
// addresses; a parameter write lands in its parameter zone.
TEST_F(ConverterTest, SimulatorDataAndParametersAreItsMemory)
{
    std::uint8_t* record = K52dc37_Interface;
    std::memset(record + simu::kBitArea, 0, kTargetBitEntries / 8);
    record[simu::kBitArea + 1] = 0x04;                    // data bit 10
    std::memset(record + simu::kFirstDataArea, 0, simu::kDataAreaSize);
    record[simu::kFirstDataArea + 7] = 0x2A;              // data byte 7
    std::memset(record + simu::kParameterZone, 0, simu::kParameterZoneSize);
    record[simu::kParameterZone + 20] = 0x34;             // parameter 20: 0x1234
    record[simu::kParameterZone + 21] = 0x12;

    std::vector<std::uint8_t> target(kTargetDataBytes, 0);
    dc49::DecodeOutputs out;
    out.targetData = target.data();
    for (const std::uint32_t order : {16u, 19u}) {
        SCOPED_TRACE(order);
        std::fill(target.begin(), target.end(), 0);
        ASSERT_EQ(Decode(order, 3, Response(order), out), 0);
        const auto& tables = *reinterpret_cast<const TargetData*>(target.data());
        EXPECT_EQ(tables.Bit[10], 1u);
        EXPECT_EQ(tables.Bit[9], 0u);
        EXPECT_EQ(tables.ValBit[1023], 1);
        EXPECT_EQ(tables.Mot[7] & 0xFF, 0x2Au);
        EXPECT_EQ(tables.Param[20] & 0xFFFF, 0x1234u);
        EXPECT_EQ(tables.ValParam[16383], 1);
    }

    std::memset(area().zoneParam, 0, sizeof area().zoneParam);
    area().zoneParam[20] = 0x78;
    area().zoneParam[21] = 0x56;
    ASSERT_EQ(Decode(17, 3, Response(17), out), 0);
    EXPECT_EQ(record[simu::kParameterZone + 20], 0x78);
    EXPECT_EQ(record[simu::kParameterZone + 21], 0x56);
    EXPECT_EQ(reinterpret_cast<const TargetData*>(target.data())->Param[20] & 0xFFFF, 0x5678u);

    // A controller's answer without zones leaves the simulator alone.
    area().zoneParam[20] = 0;
    ASSERT_EQ(Decode(17, 5, Response(17), out), 0);
    EXPECT_EQ(record[simu::kParameterZone + 20], 0x78);
}

TEST_F(ConverterTest, TargetDataScreenAndClock)
{
    std::vector<std::uint8_t> target(kTargetDataBytes, 0);
    RespChargeur data = Response(19);
    data.set_zoneparam(std::string(16384, '\x03'));
    data.set_zonedata(std::string(100, '\x04'));
    dc49::DecodeOutputs out;
    out.targetData = target.data();
    ASSERT_EQ(Decode(19, 5, data, out), 0);
    // Tables by address: each entry the 32 bits that start there, and its valid byte.
    const auto& tables = *reinterpret_cast<const TargetData*>(target.data());
    EXPECT_EQ(tables.Param[0], 0x03030303u);
    EXPECT_EQ(tables.Param[16383], 0x03u);
    EXPECT_EQ(tables.ValParam[16383], 1);
    EXPECT_EQ(tables.ValBit[0], 0) << "no data bits described";
    EXPECT_EQ(tables.Mot[0], 0x04040404u);
    EXPECT_EQ(tables.Mot[99], 0x04u);
    EXPECT_EQ(tables.ValMot[99], 1);
    EXPECT_EQ(tables.ValMot[100], 0) << "not read";
    EXPECT_EQ(std::memcmp(area().targetData, target.data(), kTargetDataBytes), 0);
    data.set_zoneparam(std::string(16385, '\x03'));
    EXPECT_EQ(Decode(19, 5, data, out), kDc49Undecodable) << "longer than the parameter zone";

    std::uint8_t screen[153];
    RespChargeur ecran = Response(23);
    ecran.set_datacmdcrret(std::string(153, '\x41'));
    out = {};
    out.screen = screen;
    ASSERT_EQ(Decode(23, 3, ecran, out), 0);
    EXPECT_EQ(screen[152], 0x41);

    std::uint8_t clock[14] = {};
    RespChargeur heure = Response(29);
    heure.set_binairerecu(std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E", 14));
    out = {};
    out.clock = clock;
    out.targetData = target.data();
    const std::vector<std::uint8_t> tablesBefore = target;
    ASSERT_EQ(Decode(29, 5, heure, out), 0);
    EXPECT_EQ(clock[13], 0x0E);
    EXPECT_EQ(target, tablesBefore) << "the clock goes to the clock record, not over the bit table";
    EXPECT_EQ(std::memcmp(area().targetData, target.data(), kTargetDataBytes), 0);
    heure.set_binairerecu(std::string(15, '\0'));
    EXPECT_EQ(Decode(29, 5, heure, out), kDc49Undecodable);
}

// A monitored controller's refresh (order 72) tells when its parameters are
// no longer those last read whole (a full data read, the pages of order 73):
// a value changed on its own front panel. The monitoring then reads them
// whole, which gives the whole target data (90), and the next refresh finds
// them known again.
TEST_F(ConverterTest, ARefreshTellsParametersChangedOnTheController)
{
    std::string parameters(4096, '\x00');
    parameters[0] = '\x04';
    parameters[1] = '\xD2';  // 1234
    const auto refresh = [&](const std::string& zone) {
        RespChargeur answer = Response(72);
        answer.set_zoneparam(zone);
        return Decode(72, 1, answer);
    };
    const auto page = [&](std::uint32_t index, const std::string& zone) {
        area().pageIndex = index;
        RespChargeur answer = Response(73);
        answer.set_zoneparam(zone);
        return Decode(73, 1, answer);
    };
    ASSERT_EQ(Decode(14, 1, Response(14)), 0);
    EXPECT_EQ(refresh(parameters), 100) << "nothing read whole since the monitoring started";

    RespChargeur full = Response(19);
    full.set_zoneparam(parameters);
    full.set_zonedata(std::string(100, '\0'));
    ASSERT_EQ(Decode(19, 1, full), 0);
    EXPECT_EQ(refresh(parameters), 0);
    EXPECT_EQ(refresh(parameters.substr(0, 300)), 0) << "a refresh sized by the program's parameters";

    // The panel sets 24 in place of 1234.
    std::string changed = parameters;
    changed[0] = '\x00';
    changed[1] = '\x18';
    EXPECT_EQ(refresh(changed), 100);
    EXPECT_EQ(refresh(changed), 100) << "still not read whole";
    EXPECT_EQ(page(0, changed.substr(0, 2048)), 90);
    EXPECT_EQ(page(1, changed.substr(2048, 2048)), 90);
    const auto& tables = *reinterpret_cast<const TargetData*>(area().targetData);
    EXPECT_EQ(tables.ValParam[4095], 1) << "the second page's bytes in the target data";
    EXPECT_EQ(refresh(changed), 0);
    EXPECT_EQ(refresh(parameters), 100) << "back to 1234";

    // A page the controller refused is not known.
    ASSERT_EQ(Decode(14, 1, Response(14)), 0);
    RespChargeur refused = Response(73);
    refused.set_cr(11);
    refused.set_zoneparam(changed.substr(0, 2048));
    area().pageIndex = 0;
    EXPECT_EQ(Decode(73, 1, refused), 11);
    EXPECT_EQ(refresh(changed.substr(0, 2048)), 100);
}

TEST_F(ConverterTest, LabelsAndDaughterBoardReadBack)
{
    std::vector<std::uint8_t> labels(kLabelTableBytes, 0xEE);
    RespChargeur response = Response(78);
    response.set_zonelabels(std::string(34338, '\x07'));
    dc49::DecodeOutputs out;
    out.labelTable = labels.data();
    ASSERT_EQ(Decode(78, 5, response, out), 0);
    EXPECT_EQ(labels[34337], 7);
    EXPECT_EQ(labels[34338], 0xEE) << "the label file object after the records stays";
    EXPECT_EQ(area().labelTable[0], 7);

    auto carteFille = std::make_unique<CarteFilleData>();
    std::memset(carteFille.get(), 0, sizeof *carteFille);
    RespChargeur paramCF = Response(79);
    paramCF.set_zoneparamcf(std::string(459, '\x09'));
    out = {};
    out.carteFille = carteFille.get();
    ASSERT_EQ(Decode(79, 1, paramCF, out), 0);
    EXPECT_EQ(carteFille->paramCF[458], 9);
}

TEST_F(ConverterTest, ResultIsTheResponsesCode)
{
    RespChargeur response = Response(30);
    response.set_cr(12);
    EXPECT_EQ(Decode(30, 5, response), 12);
}

TEST_F(ConverterTest, ProgramReadGivesBackTheWrittenImage)
{
    auto image = SmallProgram();

    // Write: the packed zones are what the controller will hold.
    dc49::EncodeInputs in;
    in.programImage = reinterpret_cast<const std::uint8_t*>(image.get());
    in.modelLibrary = Models();
    RequestChargeur request;
    ASSERT_EQ(Encode(9, 5, in, request), 0);

    // Read back: the controller answers the same zones.
    RespChargeur answer = Response(6);
    answer.set_zonetabconf(request.zonetabconf().data());
    answer.set_zoneprog(request.zoneprog().data());
    answer.set_zoneinit(request.zoneinit().data());
    answer.set_zoneparam(request.zoneparam().data());
    std::memset(area().zoneProg, 0, sizeof area().zoneProg);
    std::vector<std::uint8_t> out(kProgramImageBytes, 0xEE);
    dc49::DecodeOutputs outputs;
    outputs.programImage = out.data();
    outputs.modelLibrary = Models();
    ASSERT_EQ(Decode(6, 5, answer, outputs), 0);
    // The written table says the controller holds a program; the rest comes back as written.
    constexpr std::size_t kProgramMark = 250;
    EXPECT_EQ(request.zonetabconf().data()[kProgramMark], '\x55');
    EXPECT_EQ(out[kProgramMark], 0x55);
    out[kProgramMark] = reinterpret_cast<const std::uint8_t*>(image.get())[kProgramMark];
    EXPECT_EQ(std::memcmp(out.data(), image.get(), kProgramImageBytes), 0);

    // Compare the workshop's image with what was read: same, other parameter, other code.
    EXPECT_EQ(dc49::DecodeResponse(area(), 7, 5, nullptr, 0, outputs), kDc49SameProgram);
    image->parameters[2].value = 1001;
    outputs.programImage = reinterpret_cast<std::uint8_t*>(image.get());
    EXPECT_EQ(dc49::DecodeResponse(area(), 7, 5, nullptr, 0, outputs), kDc49OtherParameters);
    image->cyclic[4] = 4;
    EXPECT_EQ(dc49::DecodeResponse(area(), 7, 5, nullptr, 0, outputs), kDc49OtherProgram);
}

TEST_F(ConverterTest, ProgramReadWithAnUnknownPlugInIs53)
{
    RespChargeur answer = Response(6);
    answer.set_zoneprog(std::string("\x05\x80\x01\x00", 4) + std::string(2, '\0'));
    std::vector<std::uint8_t> out(kProgramImageBytes, 0);
    dc49::DecodeOutputs outputs;
    outputs.programImage = out.data();
    outputs.modelLibrary = Models();
    EXPECT_EQ(Decode(6, 5, answer, outputs), kDc49UnknownMetier);
}


// A plug-in type of the block models, shaped like AND4, for the time of a
// case; and a program whose cyclic code starts with one of its blocks.
class PluginConverterTest : public ConverterTest {
protected:
    static constexpr std::uint16_t kPlugin = 422;
    static constexpr std::size_t kSlot = 5;

    void SetUp() override
    {
        k52::packer::ModLogModels models(Models());
        auto model = std::make_unique<BlockModelRecord>(*models.Find(2));
        model->typeCode = kPlugin;
        model->origin = kBlockModelOriginPlugin;
        ASSERT_TRUE(modLog_.Load(k52::platform::ProgramFolder() / "K7dc41_ModLog.so"));
        add_ = modLog_.EntryAs<int(std::uint32_t, void*, const std::uint16_t*, BlockModelRecord*)>(
            "K5DC41_MODELE_LOGIQUE");
        ASSERT_TRUE(add_);
        ASSERT_EQ(add_(2, nullptr, &kPlugin, model.get()), 0);
        image = SmallProgram();
        const std::uint32_t cyclic[] = {kPlugin, 4, 0, 1, 2, 3, 4};
        std::copy(std::begin(cyclic), std::end(cyclic), image->cyclic);
    }
    void TearDown() override
    {
        if (add_)
            add_(3, nullptr, &kPlugin, nullptr);
    }

    // The area's directory holds the library on its slot, or not (0).
    void HoldLibrary(std::uint16_t type)
    {
        area().zoneMetier[2 * kSlot] = static_cast<std::uint8_t>(type);
        area().zoneMetier[2 * kSlot + 1] = static_cast<std::uint8_t>(type >> 8);
    }
    const std::uint8_t* Image() const { return reinterpret_cast<const std::uint8_t*>(image.get()); }

    std::unique_ptr<CodeImage> image;

private:
    k52::platform::Module modLog_;
    int (*add_)(std::uint32_t, void*, const std::uint16_t*, BlockModelRecord*) = nullptr;
};

// The comparison packs the workshop's program against the plug-in directory
// the controller gave last: a plug-in block whose library the controller no
// longer holds makes the program another one, not a program that cannot be
// compared.
TEST_F(PluginConverterTest, APlugInTheLastReadDirectoryLacksMakesAnotherProgram)
{
    // Written while the controller held the library: the area holds what
    // the controller runs.
    HoldLibrary(kPlugin);
    dc49::EncodeInputs in;
    in.programImage = Image();
    in.modelLibrary = Models();
    RequestChargeur request;
    ASSERT_EQ(Encode(9, 5, in, request), 0);
    dc49::DecodeOutputs out;
    out.programImage = reinterpret_cast<std::uint8_t*>(image.get());
    out.modelLibrary = Models();
    EXPECT_EQ(dc49::DecodeResponse(area(), 7, 5, nullptr, 0, out), kDc49SameProgram);

    HoldLibrary(0);
    EXPECT_EQ(dc49::DecodeResponse(area(), 7, 5, nullptr, 0, out), kDc49OtherProgram);
}

// A read and compare packs the workshop's program against the directory the
// controller answers with its program, whatever directory the area held when
// it was asked: the program is the controller's when the controller holds
// the library, another one when it does not.
TEST_F(PluginConverterTest, ReadAndCompareTakesTheDirectoryTheControllerAnswersWith)
{
    // The zones of a controller that holds the library and runs the program.
    HoldLibrary(kPlugin);
    dc49::EncodeInputs in;
    in.programImage = Image();
    in.modelLibrary = Models();
    RequestChargeur written;
    ASSERT_EQ(Encode(9, 5, in, written), 0);
    const std::string holding(reinterpret_cast<const char*>(area().zoneMetier), sizeof area().zoneMetier);
    const std::string lacking(sizeof area().zoneMetier, '\0');
    const auto answer = [&written](const std::string& directory) {
        RespChargeur response = Response(5);
        response.set_zonemetier(directory);
        response.set_zoneprog(written.zoneprog().data());
        response.set_zoneinit(written.zoneinit().data());
        response.set_zoneparam(written.zoneparam().data());
        return response;
    };
    dc49::DecodeOutputs out;
    out.modelLibrary = Models();

    struct Case {
        const char* situation;
        bool areaHolds;        // the directory the area held when asked
        const std::string* answered;
        std::int32_t result;
    };
    const Case cases[] = {
        {"the area last saw a controller without the library", false, &holding, kDc49SameProgram},
        {"the area saw the library", true, &holding, kDc49SameProgram},
        {"the controller no longer holds it", true, &lacking, kDc49OtherProgram},
        {"neither holds it", false, &lacking, kDc49OtherProgram},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        HoldLibrary(c.areaHolds ? kPlugin : 0);
        RequestChargeur request;
        ASSERT_EQ(Encode(5, 5, in, request), 0);
        EXPECT_EQ(Decode(5, 5, answer(*c.answered), out), c.result);
    }
}

} // namespace
