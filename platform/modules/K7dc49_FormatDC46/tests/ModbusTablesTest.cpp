// The Modbus tables of the daughter-board configuration: carried by program
// writes, announced and spread back by program reads, compared, and refused
// when damaged.
#include "ConverterFixture.h"

#include "CodeImage.h"

namespace {

// A daughter-board image with its own Modbus maps.
struct BoardImage {
    // The image points at this object's own maps, so the board must stay alive and in place while
    // the converter uses the image.
    BoardImage()
    {
        std::memset(&image, 0, sizeof image);
        image.firstMap = &servers;
        image.secondMap = &clients;
    }
    void AddServer(std::uint32_t id, const char* label, std::uint32_t address)
    {
        auto record = std::make_unique<ModbusServerRecord>();
        // Zeroing first pads the label, since the copy below leaves out the terminating zero.
        // Labels must fit the record's 24 bytes.
        std::memset(record.get(), 0, sizeof *record);
        record->Id = static_cast<std::uint8_t>(id);
        std::memcpy(record->Label, label, std::strlen(label));
        record->Address = address;
        // The key and the record's id are the same number; adding an id again replaces its record.
        servers[id] = std::move(record);
    }
    void AddClient(std::uint32_t block, std::uint32_t server, std::uint32_t address, std::uint32_t quantity,
                   std::uint32_t function)
    {
        clients[block] = std::make_unique<ModbusClientRecord>(ModbusClientRecord{block, server, address, quantity, function});
    }

    CarteFilleServerMap servers;
    CarteFilleClientMap clients;
    CarteFilleData image;
};

// Two servers and three client requests, the second server unused.
void FillConfiguration(BoardImage& board)
{
    // The ids and block numbers leave gaps, so a key differs from its position in the table:
    // server 3 lands in entry 1, and block 40 in entry 2.
    board.AddServer(0, "Pompe", 0xC0A8010A);
    board.AddServer(3, "Vanne nord", 0x0A000001);
    board.AddClient(2, 0, 0x0100, 8, 3);
    board.AddClient(17, 0, 0x0200, 8, 16);
    board.AddClient(40, 3, 0x0010, 1, 15);
}

// Builds the expected bytes independently of the converter: 0x0100 gives 00 01 00 00 in
// little-endian and 00 00 01 00 in big-endian.
std::string Entry32(std::initializer_list<std::uint32_t> words, bool little)
{
    std::string bytes;
    for (std::uint32_t word : words)
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(word >> (8 * (little ? i : 3 - i)));
    return bytes;
}

// Adds maps to the exchange area and keeps an empty program and a device description, so that the
// tests vary only the board, the order and the byte order.
class ModbusTablesTest : public ConverterTest {
protected:
    ModbusTablesTest()
    {
        std::memset(image_.get(), 0, sizeof *image_);
        // The base fixture leaves these pointers null. Pointing them at members also lets the
        // tests seed and inspect the area's maps directly.
        area().carteFille.firstMap = &areaServers_;
        area().carteFille.secondMap = &areaClients_;
    }

    // A program write (or comparison) of an empty program with the board.
    std::int32_t EncodeWithBoard(std::uint32_t order, const CarteFilleData& board, RequestChargeur& request,
                                 std::uint32_t endian = 1)
    {
        // In these tests 1 selects little-endian and 0 big-endian.
        device_.Memoire.Endian = endian;
        dc49::EncodeInputs in;
        in.programImage = reinterpret_cast<const std::uint8_t*>(image_.get());
        in.modelLibrary = Models();
        in.device = &device_;
        in.carteFille = &board;
        return Encode(order, 5, in, request);
    }

    // The answer of a program read that brings back the two tables.
    static RespChargeur ReadAnswer(std::uint32_t order, const std::string& servers, const std::string& clients)
    {
        RespChargeur answer = Response(order);
        answer.set_zoneservermodbustable(servers);
        answer.set_zoneclientmodbustable(clients);
        return answer;
    }

    // What the area holds after a decode, apart from the maps of the caller's board.
    CarteFilleServerMap areaServers_;
    CarteFilleClientMap areaClients_;

private:
    std::unique_ptr<CodeImage> image_ = std::make_unique<CodeImage>();
    DES_K7 device_{};
};

TEST_F(ModbusTablesTest, WriteCarriesTheTablesOfTheConfigurationInTheControllersByteOrder)
{
    BoardImage board;
    FillConfiguration(board);
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        RequestChargeur request;
        ASSERT_EQ(EncodeWithBoard(9, board.image, request, little ? 1 : 0), 0);
        const std::string& servers = request.zoneservermodbustable().data();
        const std::string& clients = request.zoneclientmodbustable().data();
        // 16 servers of 32 bytes and 64 client requests of 20 bytes: the tables travel at full
        // size however few entries are used.
        ASSERT_EQ(request.zoneservermodbustable().len(), 512u);
        ASSERT_EQ(request.zoneclientmodbustable().len(), 1280u);
        ASSERT_EQ(servers.size(), 512u);
        ASSERT_EQ(clients.size(), 1280u);

        // Servers in id order: id, 24-byte label, address.
        EXPECT_EQ(servers.substr(0, 4), Entry32({0}, little));
        // The label is text, so its bytes keep their order in both passes; 5 letters and 19 zeros
        // fill the 24 bytes.
        EXPECT_EQ(servers.substr(4, 24), std::string("Pompe") + std::string(19, '\0'));
        EXPECT_EQ(servers.substr(28, 4), Entry32({0xC0A8010A}, little));
        EXPECT_EQ(servers.substr(32, 4), Entry32({3}, little));
        // Two servers take 64 bytes, which leaves 14 free entries.
        EXPECT_EQ(servers.substr(64), std::string(512 - 64, '\xFF')) << "free entries read as erased memory";

        // Client requests in block order: the five words of each.
        EXPECT_EQ(clients.substr(0, 20), Entry32({2, 0, 0x0100, 8, 3}, little));
        EXPECT_EQ(clients.substr(20, 20), Entry32({17, 0, 0x0200, 8, 16}, little));
        EXPECT_EQ(clients.substr(40, 20), Entry32({40, 3, 0x0010, 1, 15}, little));
        // Three requests take 60 bytes, which leaves 61 free entries.
        EXPECT_EQ(clients.substr(60), std::string(1280 - 60, '\xFF'));
    }

    // A configuration without Modbus entries clears the controller's tables.
    BoardImage empty;
    // Maps that are present but empty still send both tables, filled with 0xFF; this differs from
    // the null maps tested further down.
    RequestChargeur request;
    ASSERT_EQ(EncodeWithBoard(9, empty.image, request), 0);
    EXPECT_EQ(request.zoneservermodbustable().data(), std::string(512, '\xFF'));
    EXPECT_EQ(request.zoneclientmodbustable().data(), std::string(1280, '\xFF'));

    // An image without its maps carries no table; the daughter-board zones still go.
    empty.image.firstMap = nullptr;
    empty.image.secondMap = nullptr;
    request.Clear();
    ASSERT_EQ(EncodeWithBoard(9, empty.image, request), 0);
    EXPECT_FALSE(request.has_zoneservermodbustable());
    EXPECT_FALSE(request.has_zoneclientmodbustable());
    EXPECT_TRUE(request.has_zoneparamcf());
}

// Checks both sides of each limit: 16 servers and 64 requests pass together, and one more of
// either kind is refused even when the other table is empty.
TEST_F(ModbusTablesTest, MoreEntriesThanATableHoldsAreRefused)
{
    struct Case {
        const char* name;
        int servers;
        int clients;
        std::int32_t result;
    } cases[] = {
        {"full tables", 16, 64, kDc49Ok},
        {"a 17th server", 17, 0, kDc49BadArgument},
        {"a 65th client request", 0, 65, kDc49BadArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardImage board;
        for (int s = 0; s < c.servers; ++s)
            board.AddServer(static_cast<std::uint32_t>(s), "S", static_cast<std::uint32_t>(s));
        for (int b = 0; b < c.clients; ++b)
            board.AddClient(static_cast<std::uint32_t>(b), 0, 0, 1, 3);
        RequestChargeur request;
        EXPECT_EQ(EncodeWithBoard(9, board.image, request), c.result);
    }
}

TEST_F(ModbusTablesTest, ReadAnnouncesTheTablesAndSpreadsThemBackIntoTheMapsEqual)
{
    BoardImage written;
    FillConfiguration(written);
    RequestChargeur write;
    ASSERT_EQ(EncodeWithBoard(9, written.image, write), 0);

    // The read order needs neither a program, a board nor a device, so the inputs stay at their
    // defaults.
    dc49::EncodeInputs readInputs;
    RequestChargeur read;
    ASSERT_EQ(Encode(6, 5, readInputs, read), 0);
    EXPECT_EQ(read.zoneservermodbustable().len(), 512u);
    EXPECT_EQ(read.zoneclientmodbustable().len(), 1280u);
    EXPECT_FALSE(read.zoneclientmodbustable().has_data()) << "a read only announces the length";

    // The controller answers what was written; what the area held before goes.
    areaClients_[99] = std::make_unique<ModbusClientRecord>(ModbusClientRecord{99, 1, 1, 1, 1});
    BoardImage readBack;
    readBack.AddServer(7, "old", 1);
    dc49::DecodeOutputs out;
    out.carteFille = &readBack.image;
    out.modelLibrary = Models();
    const RespChargeur answer =
        ReadAnswer(6, write.zoneservermodbustable().data(), write.zoneclientmodbustable().data());
    ASSERT_EQ(Decode(6, 5, answer, out), 0);

    // One decode fills two sets of maps, the caller's and the area's, and both must match what was
    // written.
    for (const CarteFilleData* maps : {&readBack.image, &area().carteFille}) {
        EXPECT_TRUE(dc49::SameServers(*maps->firstMap, written.servers));
        EXPECT_TRUE(dc49::SameClients(*maps->secondMap, written.clients));
    }
    // Stops the test here if the server is missing, because at(3) below would throw.
    ASSERT_EQ(readBack.servers.count(3), 1u);
    EXPECT_EQ(readBack.servers.at(3)->Id, 3) << "the record's id is its key";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(readBack.servers.at(3)->Label)), "Vanne nord");

    // A controller that answers no table leaves the area's maps empty.
    ASSERT_EQ(Decode(6, 5, Response(6), out), 0);
    EXPECT_TRUE(areaServers_.empty());
    EXPECT_TRUE(areaClients_.empty());
}

TEST_F(ModbusTablesTest, ComparisonsTellOtherModbusTablesAsOtherParameters)
{
    BoardImage board;
    FillConfiguration(board);
    RequestChargeur request;
    ASSERT_EQ(EncodeWithBoard(9, board.image, request), 0);
    const std::string servers = request.zoneservermodbustable().data();
    // Not const, because one byte is altered below to make the answer differ.
    std::string clients = request.zoneclientmodbustable().data();

    // Read and compare: the tables read back against those sent.
    ASSERT_EQ(EncodeWithBoard(5, board.image, request), 0);
    EXPECT_EQ(Decode(5, 5, ReadAnswer(5, servers, clients)), kDc49SameProgram);
    ASSERT_EQ(EncodeWithBoard(5, board.image, request), 0);
    // Offset 20 skips the first request and 12 the block, server and address words. The table is
    // little-endian, so this low byte turns the quantity from 8 into 9.
    clients[20 + 12] = 9;  // the second request's quantity
    EXPECT_EQ(Decode(5, 5, ReadAnswer(5, servers, clients)), kDc49OtherParameters);

    // Compare without a call: the workshop's maps against the last read.
    dc49::DecodeOutputs out;
    out.carteFille = &board.image;
    EXPECT_EQ(dc49::DecodeResponse(area(), 7, 5, nullptr, 0, out), kDc49OtherParameters);
    board.clients.at(17)->Quantity = 9;
    EXPECT_EQ(dc49::DecodeResponse(area(), 7, 5, nullptr, 0, out), kDc49SameProgram);
}

// Each case damages one table and leaves the other valid, so a refusal can come only from the
// damaged one. Maps and zones are seeded beforehand to show that the refusal comes before any
// write.
TEST_F(ModbusTablesTest, DamagedOrOversizedTablesAreRefusedWithoutWritingAnything)
{
    // One valid entry of 32 bytes: id 1, a label without a terminating zero, and address 5.
    const std::string server = Entry32({1}, true) + std::string(24, 'L') + Entry32({5}, true);
    // One valid entry of 20 bytes: block 4 asking server 1.
    const std::string client = Entry32({4, 1, 2, 3, 3}, true);
    struct Case {
        const char* name;
        std::string servers;
        std::string clients;
    } cases[] = {
        {"server table longer than 16 entries", std::string(17 * 32, '\xFF'), client},
        {"server table of a partial entry", server + std::string(31, '\xFF'), client},
        {"one server twice", server + server, client},
        {"client table longer than 64 entries", server, std::string(65 * 20, '\xFF')},
        {"client table of a partial entry", server, client + "\x01"},
        {"one client request twice", server, client + client},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one area, so its maps are reset each time.
        areaServers_.clear();
        areaClients_.clear();
        areaClients_[8] = std::make_unique<ModbusClientRecord>(ModbusClientRecord{8, 0, 0, 1, 3});
        BoardImage caller;
        caller.AddServer(2, "kept", 2);
        // The answer also brings 16 program bytes of 0x01. Were zones copied before the tables are
        // checked, the first 0x5A would be lost.
        std::memset(area().zoneProg, 0x5A, sizeof area().zoneProg);
        RespChargeur answer = ReadAnswer(6, c.servers, c.clients);
        answer.set_zoneprog(std::string(16, '\x01'));
        dc49::DecodeOutputs out;
        out.carteFille = &caller.image;
        EXPECT_EQ(Decode(6, 5, answer, out), kDc49Undecodable);
        EXPECT_EQ(area().zoneProg[0], 0x5A) << "no zone written";
        // In the cases with a damaged client table the server table is valid, yet it must not be
        // stored either: both are accepted or neither.
        EXPECT_TRUE(areaServers_.empty());
        ASSERT_EQ(areaClients_.size(), 1u);
        EXPECT_EQ(areaClients_.count(8), 1u);
        // The caller's board keeps its own server 2 and gains no server 1 from the answer.
        ASSERT_EQ(caller.servers.size(), 1u);
        EXPECT_EQ(caller.servers.count(2), 1u);
    }
}

} // namespace
