// Loader requests built by the converter.
#include "ConverterFixture.h"
#include "PluginTable.h"

#include "CodeImage.h"

namespace {

// The name is cut to the size of the field, and strncpy fills the rest of the field with zeros
// when the name is shorter.
CommLinkContext SerialLink(const char* port)
{
    CommLinkContext link{};
    std::strncpy(link.PortCom, port, sizeof link.PortCom);
    link.LinkKind = kCommLinkSerial;
    link.ConditionComSouhaitees = 1;
    return link;
}

CommLinkContext TcpLink(const char* peer, std::uint8_t tls)
{
    CommLinkContext link{};
    link.LinkKind = kCommLinkTcp;
    link.IpAddress = 0x0A01A8C0;
    link.TcpPort = 502;
    link.TlsFlag = tls;
    link.PeerName = peer;
    return link;
}

// Encode takes the order first and the destination second. Destinations 5 and 1 get the link
// parameters; 3, 6 and 7 get none even though a link is passed.
TEST_F(ConverterTest, LinkParametersGoOnlyToControllerDestinations)
{
    const std::uint8_t digits[2] = {0x12, 0x34};
    dc49::EncodeInputs in;
    in.data = digits;
    in.dataLength = 2;

    // A port name is bounded to the loader's 8 characters.
    CommLinkContext serial = SerialLink("ttyUSB0123456");
    serial.PortCom[15] = 'x';  // no terminator inside the field
    RequestChargeur request;
    ASSERT_EQ(Encode(4, 5, in, request, &serial), 0);
    EXPECT_EQ(request.destinataire(), 5u);
    EXPECT_EQ(request.ordre(), 4u);
    EXPECT_EQ(request.commparam().portcom(), "ttyUSB01");
    EXPECT_FALSE(request.commparam().has_ipadress());
    EXPECT_EQ(request.commparam().conditioncomsouhaitees(), 1u);
    EXPECT_EQ(request.datacmdcr().len(), 2u);
    // The explicit length makes the comparison cover exactly the two bytes passed in.
    EXPECT_EQ(request.datacmdcr().data(), std::string("\x12\x34", 2));

    const char peer[] = "K52CONTROLLER-000001";
    const CommLinkContext secured = TcpLink(peer, 1);
    // Cleared before reuse, so that the has_ checks cannot see a field of the previous request.
    request.Clear();
    ASSERT_EQ(Encode(4, 1, in, request, &secured), 0);
    EXPECT_FALSE(request.commparam().has_portcom());
    EXPECT_EQ(request.commparam().ipadress(), 0x0A01A8C0u);
    EXPECT_EQ(request.commparam().tcpport(), 502u);
    // The peer name is cut to its first 14 characters.
    EXPECT_EQ(request.commparam().sslpeername(), "K52CONTROLLER-");

    const CommLinkContext plain = TcpLink(peer, 0);
    request.Clear();
    // The link still has a peer name, but with the TLS flag at 0 it is left out of the request.
    ASSERT_EQ(Encode(4, 1, in, request, &plain), 0);
    EXPECT_FALSE(request.commparam().has_sslpeername());

    for (std::uint32_t destination : {3u, 6u, 7u}) {
        request.Clear();
        ASSERT_EQ(Encode(4, destination, in, request, &plain), 0);
        EXPECT_FALSE(request.has_commparam()) << destination;
    }
}

TEST_F(ConverterTest, ProgramReadAnnouncesItsZones)
{
    // The table's presence is what asks for the label zone. Its content is not sent, as a read
    // carries the length of each zone and no data.
    std::vector<std::uint8_t> labels(kLabelTableBytes, 0x11);
    dc49::EncodeInputs in;
    in.labelTable = labels.data();
    RequestChargeur request;
    ASSERT_EQ(Encode(6, 5, in, request), 0);
    EXPECT_EQ(request.zonetabconf().len(), 847u);
    EXPECT_EQ(request.zoneprog().len(), 20480u);
    EXPECT_EQ(request.zoneinit().len(), 20480u);
    EXPECT_EQ(request.zoneparam().len(), 16384u);
    EXPECT_EQ(request.zonemetier().len(), 544u);
    EXPECT_EQ(request.zonelabels().len(), 34338u);
    EXPECT_FALSE(request.zoneprog().has_data());
    EXPECT_FALSE(request.zonelabels().has_data());
    EXPECT_FALSE(request.has_datacmdcr());
    EXPECT_EQ(area().metierFactor, 1);
    // Labels given, no daughter board: its zones are not asked for.
    EXPECT_FALSE(request.has_zonecontact());
    EXPECT_FALSE(request.has_zonemessage());
    EXPECT_FALSE(request.has_zoneparamcf());

    // A daughter board given and no labels: the opposite.
    CarteFilleData board{};
    dc49::EncodeInputs withBoard;
    withBoard.carteFille = &board;
    RequestChargeur boardRequest;
    ASSERT_EQ(Encode(6, 5, withBoard, boardRequest), 0);
    EXPECT_TRUE(boardRequest.has_zonecontact() && boardRequest.has_zonemessage() && boardRequest.has_zoneparamcf());
    EXPECT_FALSE(boardRequest.has_zonelabels());
}

TEST_F(ConverterTest, ProgramWriteCarriesThePackedZones)
{
    auto image = std::make_unique<CodeImage>();
    std::memset(image.get(), 0, sizeof *image);
    image->header[0] = 0x42;
    // The same multiple has to reach a controller as 5 and the simulator as 5 * 10 = 50
    // milliseconds, with the base cycle taken from the device.
    image->header[216] = 5;  // cycle: five base cycles
    const std::uint32_t cyclic[] = {2, 1, 0, 1, 2, 3, 4};
    std::copy(std::begin(cyclic), std::end(cyclic), image->cyclic);
    image->parameterCount = 1;
    // Kind 5 is a word, so 0x0102 has to appear as the bytes 02 01 at addresses 6 and 7 of the
    // parameter zone.
    image->parameters[0] = {5, 6, {}, 0x0102};
    DES_K7 device{};
    device.Memoire.Endian = 1;
    device.Temps.IncrementCycleBaseK7 = 10;

    dc49::EncodeInputs in;
    in.programImage = reinterpret_cast<const std::uint8_t*>(image.get());
    in.device = &device;
    RequestChargeur request;
    // Neither a program nor a model library is given here, and the result shows that the program
    // is checked first. The next call has a program and gets the other refusal.
    EXPECT_EQ(Encode(9, 5, {}, request), kDc49BadArgument) << "no program";
    EXPECT_EQ(Encode(9, 5, in, request), kDc49NoModels) << "no block models to walk the code";

    in.modelLibrary = Models();
    ASSERT_EQ(Encode(9, 5, in, request), 0);
    EXPECT_EQ(request.zoneprog().len(), 20480u);
    // The seven words of the block take 14 bytes, and the last two zeros are the end of the
    // segment.
    EXPECT_EQ(request.zoneprog().data().substr(0, 16), std::string("\x02\0\x01\0\0\0\x01\0\x02\0\x03\0\x04\0\0\0", 16));
    EXPECT_EQ(request.zoneinit().data().substr(0, 2), std::string(2, '\0'));
    EXPECT_EQ(request.zoneparam().data().substr(6, 2), "\x02\x01");
    EXPECT_EQ(request.zonetabconf().data()[0], 0x42);
    EXPECT_EQ(request.zonetabconf().data()[216], 5) << "the controller keeps the multiple";
    EXPECT_EQ(request.endians(), ENDIAN_LITTLE);
    EXPECT_FALSE(request.has_zonelabels()) << "no label table given";
    // The area keeps the image as it was given, not its packed form.
    EXPECT_EQ(std::memcmp(area().programImage, image.get(), kProgramImageBytes), 0);

    request.Clear();
    ASSERT_EQ(Encode(9, 3, in, request), 0);
    EXPECT_EQ(request.zonetabconf().data()[216], 50) << "the simulator reads milliseconds";
}

TEST_F(ConverterTest, ConfigurationWriteCarriesTheTable)
{
    std::vector<std::uint8_t> table(kConfigurationTableBytes);
    // Steps by 7 and wraps at 256, so the pattern repeats only after 256 bytes and a shifted or
    // shortened copy is noticed.
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint8_t>(i * 7);
    dc49::EncodeInputs in;
    in.programImage = table.data();
    RequestChargeur request;
    ASSERT_EQ(Encode(70, 5, in, request), 0);
    EXPECT_EQ(request.zonetabconf().len(), 847u);
    EXPECT_EQ(request.zonetabconf().data(), std::string(table.begin(), table.end()));
    EXPECT_FALSE(request.has_zoneprog());
}

TEST_F(ConverterTest, FileExportCarriesTheTwelveZonesAndThePath)
{
    // The export takes its zones from the area, not from the inputs, so marks put there have to
    // turn up in the request.
    std::memset(area().zoneInit, 1, sizeof area().zoneInit);
    area().zoneLangues[0] = 3;
    const char path[] = "/tmp/out/app.bin";
    dc49::EncodeInputs in;
    in.data = reinterpret_cast<const std::uint8_t*>(path);
    // Leaves out the terminating zero, which would otherwise become part of the file name.
    in.dataLength = sizeof path - 1;
    RequestChargeur request;
    ASSERT_EQ(Encode(62, 6, in, request), 0);
    EXPECT_EQ(request.nomdefichier(), path);
    EXPECT_FALSE(request.has_datacmdcr());
    EXPECT_EQ(request.zoneinit().data(), std::string(20480, '\1'));
    EXPECT_EQ(request.zonelangues().data()[0], 3);
    EXPECT_EQ(request.zonemetierslot().len(), 69632u);
    EXPECT_EQ(request.zonelabels().len(), 34338u);
    // With the initialisation, language, slot and label zones checked above, these eight make up
    // the twelve.
    for (const auto* zone : {&request.zoneprog(), &request.zoneparam(), &request.zonemetier(),
                             &request.zonetabconf(), &request.zoneheure(), &request.zonemessage(),
                             &request.zonecontact(), &request.zoneparamcf()})
        EXPECT_TRUE(zone->has_data());
}

TEST_F(ConverterTest, RequestLongerThanItsBufferIsRefused)
{
    const char path[] = "/tmp/app.bin";
    dc49::EncodeInputs in;
    in.data = reinterpret_cast<const std::uint8_t*>(path);
    in.dataLength = sizeof path - 1;
    RequestChargeur request;
    // The plug-in slots alone take 69632 bytes, so the export cannot fit in 40000.
    EXPECT_EQ(Encode(62, 6, in, request, nullptr, 40000), kDc49BadArgument);
    // The shortest request takes 4 bytes, so a buffer of exactly that size is enough and one byte
    // less is refused.
    EXPECT_EQ(Encode(1, 5, {}, request, nullptr, 4), 0);
    EXPECT_EQ(Encode(1, 5, {}, request, nullptr, 3), kDc49BadArgument);
}

TEST_F(ConverterTest, PlugInVersionReadNamesTheSlotRecord)
{
    // Directory: library 0x0102 in slots 3 and 4, library 0x0200 in slot 7.
    area().converterBytes[dc49::layout::kByteOrderByte] = 1;
    // A number stands in the first slot of its library, 0xFFFF in each further slot, and 0 in a
    // free one.
    const std::uint16_t directory[8] = {0, 0, 0, 0x0102, 0xFFFF, 0, 0, 0x0200};
    std::memcpy(area().zoneMetier, directory, sizeof directory);
    dc49::EncodeInputs in;
    // For this order the length field carries the number of the library looked for, not a count of
    // bytes.
    in.dataLength = 0x0200 * 1;  // number x factor
    RequestChargeur request;
    ASSERT_EQ(Encode(11, 5, in, request), 0);
    // The length sent is the byte offset of the slot record, slot 7 times 256 bytes.
    EXPECT_EQ(request.zonemetier().len(), 7u * 256);
    EXPECT_FALSE(request.zonemetier().has_data());
    in.dataLength = 0x0300;
    request.Clear();
    EXPECT_EQ(Encode(11, 5, in, request), kDc49BadArgument);
}

// A plug-in table of the given (number, binary length) entries, each binary
// filled with its entry's index + 1.
std::vector<std::uint8_t> PluginTableOf(std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> entries)
{
    // Starts with 0xFF everywhere, so bytes that belong to no binary can be told from the zeros
    // expected as slot padding. The first byte counts the entries and also serves as the index of
    // the one being filled, so it is raised after the entry is complete.
    std::vector<std::uint8_t> table(kPluginTableBytes, 0xFF);
    table[0] = 0;
    for (const auto& [number, length] : entries) {
        std::uint8_t* entry = table.data() + kPluginTableHeader + table[0] * kPluginEntryBytes;
        entry[kPluginEntryType] = static_cast<std::uint8_t>(number);
        entry[kPluginEntryType + 1] = static_cast<std::uint8_t>(number >> 8);
        entry[kPluginEntryLength] = static_cast<std::uint8_t>(length);
        entry[kPluginEntryLength + 1] = static_cast<std::uint8_t>(length >> 8);
        std::memset(entry + kPluginEntryBinary, table[0] + 1, length);
        ++table[0];
    }
    return table;
}

TEST_F(ConverterTest, PlugInLoadLaysTheBinariesOverConsecutiveSlotsWithTheirDirectory)
{
    DES_K7 device{};
    // Makes the directory big-endian, so 0x0102 is sent as 01 02.
    device.Memoire.Endian = 0;  // big-endian controller
    dc49::EncodeInputs in;
    in.device = &device;
    // 600 bytes need three slots of 256, the first holding the number and two holding 0xFFFF. The
    // empty binary still takes slot 3, which puts 0x0305 in slot 4.
    const std::vector<std::uint8_t> table = PluginTableOf({{0x0102, 600}, {0x0200, 0}, {0x0305, 256}});
    in.metierTable = table.data();
    RequestChargeur request;
    ASSERT_EQ(Encode(13, 5, in, request), 0);

    ASSERT_EQ(request.zonemetier().data().size(), 544u);
    const std::string& directory = request.zonemetier().data();
    const std::string expected("\x01\x02\xFF\xFF\xFF\xFF\x02\x00\x03\x05\x00\x00", 12);
    EXPECT_EQ(directory.substr(0, 12), expected) << "600 bytes take three slots, an empty binary one";
    EXPECT_EQ(directory.find_first_not_of('\0', 12), std::string::npos);

    const std::string& slots = request.zonemetierslot().data();
    // 272 slots, matching the 544 directory bytes at two per slot.
    ASSERT_EQ(slots.size(), 272u * 256);
    EXPECT_EQ(slots.substr(0, 600), std::string(600, '\x01'));
    // Three slots hold 768 bytes, so 168 are left behind the binary. They are zero and not the
    // 0xFF that follows it in the table.
    EXPECT_EQ(slots.substr(600, 168), std::string(168, '\0'));
    EXPECT_EQ(slots.substr(4 * 256, 256), std::string(256, '\x03'));
    EXPECT_EQ(slots[5 * 256], '\0');

    // The next version read finds the loaded library's first slot.
    in = {};
    // No device is given this time, so the big-endian directory has to be read by the byte order
    // the load left in the area.
    in.dataLength = 0x0305;
    request.Clear();
    ASSERT_EQ(Encode(11, 5, in, request), 0);
    EXPECT_EQ(request.zonemetier().len(), 4u * 256);
}

TEST_F(ConverterTest, ASimulationEntryGivesItsRecordTheRoutineIndexAndDescriptor)
{
    // The binary is empty, so the entry takes one slot, and its record is made from the handle and
    // the descriptor: four bytes of handle, then three of descriptor, then zero.
    std::vector<std::uint8_t> table = PluginTableOf({{40422, 0}});
    std::uint8_t* entry = table.data() + kPluginTableHeader;
    const std::uint8_t handle[4] = {7, 0, 0, 0};
    std::memcpy(entry + kPluginEntryHandle, handle, 4);
    const std::uint8_t descriptor[3] = {0x36, 0x01, 2};
    std::memcpy(entry + kPluginEntrySimuDescriptor, descriptor, 3);
    dc49::EncodeInputs in;
    in.metierTable = table.data();
    RequestChargeur request;
    ASSERT_EQ(Encode(13, 5, in, request), 0);
    const std::string& slots = request.zonemetierslot().data();
    EXPECT_EQ(slots.substr(0, 8), std::string("\x07\x00\x00\x00\x36\x01\x02\x00", 8));
}

TEST_F(ConverterTest, PlugInTablesThatDoNotFitAreRefusedAndChangeNothing)
{
    // A mark in the directory kept by the area. Each refused table has to leave it in place, so
    // the checks have to come before the directory is written.
    area().zoneMetier[0] = 0x42;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> table;
    };
    std::vector<Case> cases;
    // 0 and 0xFFFF mean a free slot and a continued one in the directory, so neither can be the
    // number of a library.
    cases.push_back({"number 0", PluginTableOf({{0, 10}})});
    cases.push_back({"number 0xFFFF", PluginTableOf({{0xFFFF, 10}})});
    // One byte more than the 19456 an entry can hold.
    cases.push_back({"binary past its entry", PluginTableOf({{7, 19457}})});
    cases.push_back(
        {"more slots than the controller has", PluginTableOf({{1, 19456}, {2, 19456}, {3, 19456}, {4, 19456}})});
    cases.push_back({"no table", {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dc49::EncodeInputs in;
        // The empty vector stands for a missing table and is passed as null.
        in.metierTable = c.table.empty() ? nullptr : c.table.data();
        RequestChargeur request;
        EXPECT_EQ(Encode(13, 5, in, request), kDc49BadArgument);
        EXPECT_EQ(area().zoneMetier[0], 0x42);
    }
}

TEST_F(ConverterTest, PagedParameterReadSetsItsPageCount)
{
    DES_K7 device{};
    // 5000 bytes make three pages of 2048, the last with 904 bytes in use. Page index 2 starts at
    // 4096, and the request still asks for a full page.
    device.Memoire.TailleZoneParam = 5000;
    device.Memoire.VolAdrZoneParam = 1;
    device.Memoire.Endian = 1;
    dc49::EncodeInputs in;
    in.device = &device;
    area().pageIndex = 2;
    RequestChargeur request;
    ASSERT_EQ(Encode(73, 5, in, request), 0);
    EXPECT_EQ(area().pageCount, 3u);
    EXPECT_EQ(request.adressedeplacement(), 2u * 2048);
    EXPECT_EQ(request.zoneparam().len(), 2048u);
    EXPECT_EQ(request.endians(), ENDIAN_LITTLE);
}

TEST_F(ConverterTest, ClockWritesSendTheirPartOfTheClockRecord)
{
    // The record order 29 reads: time 0..6, summer-time rules 7..12, drift 13.
    std::uint8_t clock[14];
    // Each byte shows its own place in the record, 0x17 being byte 7, so the expected strings
    // prove which part an order sends.
    for (std::uint8_t i = 0; i < 14; ++i)
        clock[i] = static_cast<std::uint8_t>(0x10 + i);
    struct Case {
        std::uint32_t order;
        std::string bytes;
    } cases[] = {
        {30, std::string("\x10\x11\x12\x13\x14\x15\x16", 7)},
        {48, std::string("\x17\x18\x19\x1A\x1B\x1C", 6)},
        {49, std::string("\x1D", 1)},
    };
    for (const Case& c : cases) {
        dc49::EncodeInputs in;
        in.clock = clock;
        RequestChargeur request;
        ASSERT_EQ(Encode(c.order, 5, in, request), 0) << c.order;
        EXPECT_EQ(request.binaire2send().len(), c.bytes.size()) << c.order;
        EXPECT_EQ(request.binaire2send().data(), c.bytes) << c.order;
        EXPECT_FALSE(request.has_zoneheure()) << c.order;
        request.Clear();
        // The same order without a clock record is refused, so the pointer has to be set for each
        // of the three writes.
        EXPECT_EQ(Encode(c.order, 5, {}, request), kDc49BadArgument) << "no clock record";
    }
}

} // namespace
