// The daughter-board configuration's stored form.
#include "base/BaseException.h"
#include "base/BaseFile.h"
#include "base/ProgCarteFille.h"

#include "LoaderExchangeArea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Serialises the image into a growing memory file and hands back the raw bytes, which the tests
// compare or patch into older layouts. Whatever the optional callback writes precedes the record,
// because it runs on the open stream before Serialize.
QByteArray Store(CProgCarteFille& image, const std::function<void(CBaseBuffer&)>& before = {})
{
    CBaseFile stream(true, true);
    stream.CreateFileObject(CBaseFile::kDefaultGrowth);
    if (before)
        before(stream);
    image.Serialize(stream);
    return stream.GetMemFile()->GetBytes();
}

// The end check turns each load into a length check as well: a reader that misses a field or stops
// early leaves bytes over and fails here, even if the values look right. An exception from
// Serialize leaves before that check.
void Load(CProgCarteFille& image, const QByteArray& bytes)
{
    CBaseFile stream(false, true);
    stream.CreateFileObject(CBaseFile::kDefaultGrowth);
    stream.GetMemFile()->SetBytes(bytes);
    image.Serialize(stream);
    EXPECT_TRUE(stream.IsEnd());
}

// Puts recognisable values into the recipients, the messages, the settings and both Modbus maps.
// The texts are copied without a terminator, so the bytes behind them keep what the image held
// before.
void Fill(CProgCarteFille& image)
{
    // With 1 and 0 the two flags can be told apart in the stored bytes; equal values would hide a
    // swapped order.
    image.datalogToFile = 1;
    image.datalogPeriodic = 0;
    RecipientZone& r = image.Recipients();
    r.RecipientCount = 2;
    std::memcpy(r.Recipients[0].Name, "Martin", 6);
    std::memcpy(r.Recipients[1].Email, "b@example.org", 13);
    r.Recipients[1].Status = 2;
    MessageZone& m = image.Messages();
    m.MessageSlots[3] = 3;
    m.Messages[3].Kind = 1;
    m.Messages[3].BlockNumber = 12;
    std::memcpy(m.Messages[3].Body, "Niveau haut <plab/>", 19);
    // Index 1 is the recipient given an e-mail address above. After a load the same 1 is expected
    // in the SenderId of message 3, a field not assigned directly here.
    image.SetSmtpRecipient(1);
    std::memcpy(image.Settings().Smtp.Server, "smtp.example.org", 16);
    std::memcpy(image.Settings().Ftp.Password, "secret", 6);
    std::memcpy(image.Settings().Ftp.Port, "2121", 4);
    image.Settings().Datalog.Period = 60;
    image.ModbusClients()[7] = std::make_unique<ModbusClientRecord>(ModbusClientRecord{7, 2, 100, 4, 3});
    auto server = std::make_unique<ModbusServerRecord>();
    // The zeroed bytes also terminate the label: the reload test builds a std::string from it,
    // which has to stop after Pompe.
    std::memset(server.get(), 0, sizeof *server);
    server->Id = 2;
    std::memcpy(server->Label, "Pompe", 5);
    server->Address = 0xC0A80001;
    image.ModbusServers()[2] = std::move(server);
}

}  // namespace

TEST(ProgCarteFilleTest, NewImageDefaults)
{
    CProgCarteFille image;
    EXPECT_EQ(image.Recipients().RecipientCount, 0);
    // EXPECT_EQ binds its arguments by reference; a local copy gives it something to bind to even
    // if the field is unaligned in its record.
    const std::uint32_t status = image.Recipients().Recipients[0].Status;
    EXPECT_EQ(status, 255u);
    EXPECT_EQ(image.Messages().MessageSlots[0], 255);
    const std::uint32_t free = image.Messages().Messages[0].Kind;
    EXPECT_EQ(free, 255u);
    // Record 24 starts with kind 2 while record 0 carries the free marker 255, so a new image is
    // not uniformly free.
    const std::uint32_t datalog = image.Messages().Messages[24].Kind;
    EXPECT_EQ(datalog, 2u);
    EXPECT_EQ(image.Settings().Smtp.Server[0], 0xFF);
    EXPECT_STREQ(reinterpret_cast<const char*>(image.Settings().Ftp.Timeout), "30");
    EXPECT_STREQ(reinterpret_cast<const char*>(image.Settings().Ftp.Port), "21");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.Settings().Datalog.FileName), 15), "vexaDataLogFile");
    EXPECT_EQ(image.Settings().Datalog.ColumnSeparator, ';');
    const std::uint16_t check = image.Settings().Datalog.Check;
    EXPECT_EQ(check, 0x00FF);
    EXPECT_EQ(image.GetSmtpRecipient(), 255);
}

TEST(ProgCarteFilleTest, StoredImageReadsBackButForTheFtpPort)
{
    CProgCarteFille image;
    Fill(image);
    const QByteArray bytes = Store(image);
    // 66 00 is schema 102 as a little-endian word, 01 is datalogToFile and 00 is datalogPeriodic.
    // The test of the older schemas edits these same offsets.
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("66000100"));

    CProgCarteFille read;
    Load(read, bytes);
    EXPECT_EQ(read.datalogToFile, 1);
    EXPECT_EQ(read.datalogPeriodic, 0);
    // The whole table is compared although just the two counted recipients are stored, at 100
    // bytes each. The records behind them agree because both images started from the same
    // defaults.
    EXPECT_EQ(0, std::memcmp(&read.Recipients().Recipients, &image.Recipients().Recipients,
                             sizeof image.Recipients().Recipients));
    EXPECT_EQ(read.Messages().Messages[3].SenderId, 1);
    EXPECT_EQ(0, std::memcmp(&read.Messages(), &image.Messages(), sizeof(MessageZone) - 2));
    EXPECT_EQ(read.GetSmtpRecipient(), 1);
    EXPECT_EQ(0, std::memcmp(read.Settings().Smtp.Server, image.Settings().Smtp.Server, 128));
    EXPECT_EQ(0, std::memcmp(&read.Settings().Datalog, &image.Settings().Datalog, sizeof(DatalogSettings)));
    // The port is not stored: the reading image keeps its own.
    EXPECT_STREQ(reinterpret_cast<const char*>(read.Settings().Ftp.Port), "21");
    // Must stop the test on failure: operator[] below would insert a null pointer for a missing
    // key, and the dereference would crash.
    ASSERT_EQ(read.ModbusClients().count(7), 1u);
    const std::uint32_t quantity = read.ModbusClients()[7]->Quantity;
    EXPECT_EQ(quantity, 4u);
    ASSERT_EQ(read.ModbusServers().count(2), 1u);
    const std::uint32_t address = read.ModbusServers()[2]->Address;
    EXPECT_EQ(address, 0xC0A80001u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.ModbusServers()[2]->Label)), "Pompe");
    EXPECT_EQ(Store(read).size(), bytes.size());
}

TEST(ProgCarteFilleTest, OlderSchemas)
{
    CProgCarteFille image;
    Fill(image);
    QByteArray bytes = Store(image);

    // Schema 101 has no periodic flag.
    QByteArray v101 = bytes;
    // Byte 0 is the low byte of the schema word. Removing byte 3, the periodic flag, moves the
    // rest up by one, and the period read below shows that the reader follows.
    v101[0] = 101;
    v101.remove(3, 1);
    CProgCarteFille read101;
    // The stored flag was 0, so starting from 1 shows that the load leaves the member alone when
    // the record has no such flag.
    read101.datalogPeriodic = 1;
    Load(read101, v101);
    EXPECT_EQ(read101.datalogPeriodic, 1);
    const std::uint32_t period101 = read101.Settings().Datalog.Period;
    EXPECT_EQ(period101, 60u);

    // Schema 100 has neither the periodic flag nor the Modbus maps: the
    // record ends after the data-log block, and the next record of the
    // project is read as such.
    CProgCarteFille noMaps;
    Fill(noMaps);
    noMaps.ModbusClients().clear();
    noMaps.ModbusServers().clear();
    QByteArray v100 = Store(noMaps);
    v100.chop(8);  // the two empty map counts
    v100[0] = 100;
    v100.remove(3, 1);
    // Two little-endian dwords, 3 and 7. A reader that still looked for the maps would take the 3
    // as a count of clients.
    const QByteArray nextRecord = QByteArray::fromHex("0300000007000000");
    CProgCarteFille read100;
    // Filled beforehand so that each map holds one entry: the sizes checked below show that a
    // record without maps does not clear them.
    Fill(read100);
    {
        // Load cannot serve here, since it expects the stream to end with the record.
        CBaseFile stream(false, true);
        stream.CreateFileObject(CBaseFile::kDefaultGrowth);
        stream.GetMemFile()->SetBytes(v100 + nextRecord);
        read100.Serialize(stream);
        std::uint32_t next = 0;
        stream.ReadDword(next);
        EXPECT_EQ(next, 3u);
        stream.ReadDword(next);
        EXPECT_EQ(next, 7u);
        EXPECT_TRUE(stream.IsEnd());
    }
    const std::uint32_t period100 = read100.Settings().Datalog.Period;
    EXPECT_EQ(period100, 60u);
    EXPECT_EQ(read100.ModbusClients().size(), 1u);
    EXPECT_EQ(read100.ModbusServers().size(), 1u);

    // Below schema 100 the record starts with the recipients: recipients,
    // messages and the e-mail settings, and nothing more.
    QByteArray old = bytes.mid(4);
    // Offset of the settings once the four header bytes are gone: 3 + 200 + 2 + 27 + 15984 =
    // 16216. The factor 2 is the recipient count from Fill and has to change with it.
    const qsizetype settings = 3 + 2 * 100 + 2 + 27 + 27 * 592;
    old.remove(settings, 3);  // the settings' word and flag
    // The e-mail settings take 196 bytes, so the old record is cut at 16412.
    const qsizetype smtpEnd = settings + 2 + 128 + 1 + 30 + 30 + 1 + 4;
    old.truncate(smtpEnd);
    CProgCarteFille readOld;
    Load(readOld, old);
    EXPECT_EQ(readOld.Recipients().RecipientCount, 2);
    EXPECT_EQ(readOld.GetSmtpRecipient(), 1);
    EXPECT_EQ(readOld.datalogToFile, 0);
    EXPECT_TRUE(readOld.ModbusClients().empty());

    // A recipient count above 40 is a damaged file.
    QByteArray bad = bytes;
    // Four header bytes and two more stand before the recipient count.
    bad[6] = 41;
    CProgCarteFille damaged;
    EXPECT_THROW(Load(damaged, bad), CBaseException);
}

TEST(ProgCarteFilleTest, FlatImageBothWays)
{
    CProgCarteFille image;
    Fill(image);
    // Differs from the 1 chosen in Fill, so the 0 expected from GetSmtpRecipient below must come
    // from this message.
    image.Messages().Messages[3].SenderId = 0;  // the first sender in record order
    CarteFilleData flat{};
    image.CopyZonesTo(flat);
    EXPECT_EQ(flat.contacts[0], 2);
    // 27 slot bytes, three records of 593 bytes and 81 bytes into the fourth: 27 + 1779 + 81 =
    // 1887. A flat record is one byte longer than the 592 of the stored form.
    EXPECT_EQ(0, std::memcmp(flat.messages + 27 + 3 * 593 + 81, "Niveau haut", 11));

    CProgCarteFille read;
    // Set before the read to show that SetFromImage keeps this field instead of taking the image's
    // value.
    read.Settings().Smtp.Reserved = 0x42;
    read.SetFromImage(flat);
    EXPECT_EQ(read.Recipients().RecipientCount, 2);
    EXPECT_EQ(read.GetSmtpRecipient(), 0);
    EXPECT_EQ(read.Messages().Messages[3].ReplyId, 0);
    EXPECT_EQ(read.Settings().Smtp.Reserved, 0x42);
    EXPECT_EQ(0, std::memcmp(read.Settings().Smtp.Server, "smtp.example.org", 16));
    // Unlike the stored form, the flat image does carry the port.
    EXPECT_STREQ(reinterpret_cast<const char*>(read.Settings().Ftp.Port), "2121");
    const std::uint32_t period = read.Settings().Datalog.Period;
    EXPECT_EQ(period, 60u);
    // A read takes the controller's name with the rest: the program read
    // compares equal to the controller's.
    EXPECT_EQ(0, std::memcmp(read.Settings().Datalog.FileName, image.Settings().Datalog.FileName,
                             sizeof read.Settings().Datalog.FileName));
}

TEST(ProgCarteFilleTest, FlatImageBringsTheModbusMapsItHoldsEntriesIn)
{
    CProgCarteFille read;
    read.AddModbusBlock(std::make_unique<ModbusClientRecord>(ModbusClientRecord{9, 0, 1, 1, 3}));
    auto kept = std::make_unique<ModbusServerRecord>();
    std::memset(kept.get(), 0, sizeof *kept);
    // The zeroed record has Id 0, which is looked up again below to see that it is gone.
    read.AddModbusServer(std::move(kept));

    // Servers read back, no client request: the servers are replaced, the
    // requests stay; an image without maps changes neither.
    CarteFilleServerMap servers;
    CarteFilleClientMap clients;
    auto server = std::make_unique<ModbusServerRecord>();
    std::memset(server.get(), 0, sizeof *server);
    server->Id = 4;
    server->Address = 0x0A000001;
    servers[4] = std::move(server);
    CarteFilleData flat{};
    // The zones come from the configuration itself, so reading them back leaves the maps as the
    // difference under test. The map pointers are set after this call.
    read.CopyZonesTo(flat);
    flat.firstMap = &servers;
    // An empty map, as opposed to the null pointer used further down; neither removes the entries
    // already held.
    flat.secondMap = &clients;
    read.SetFromImage(flat);
    ASSERT_NE(read.FindModbusServer(4), nullptr);
    EXPECT_EQ(std::uint32_t{read.FindModbusServer(4)->Address}, 0x0A000001u);
    EXPECT_NE(read.FindModbusServer(4), servers[4].get()) << "a copy, owned by the configuration";
    EXPECT_EQ(read.FindModbusServer(0), nullptr);
    EXPECT_TRUE(read.HasModbusBlock(9));

    flat.firstMap = nullptr;
    flat.secondMap = nullptr;
    read.SetFromImage(flat);
    EXPECT_EQ(read.GetModbusServerCount(), 1);
}
