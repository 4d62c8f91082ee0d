// The daughter-board configuration's stored form.
#include "base/BaseException.h"
#include "base/BaseFile.h"
#include "base/ProgCarteFille.h"

#include "LoaderExchangeArea.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

QByteArray Store(CProgCarteFille& image, const std::function<void(CBaseBuffer&)>& before = {})
{
    CBaseFile stream(true, true);
    stream.CreateFileObject(CBaseFile::kDefaultGrowth);
    if (before)
        before(stream);
    image.Serialize(stream);
    return stream.GetMemFile()->GetBytes();
}

void Load(CProgCarteFille& image, const QByteArray& bytes)
{
    CBaseFile stream(false, true);
    stream.CreateFileObject(CBaseFile::kDefaultGrowth);
    stream.GetMemFile()->SetBytes(bytes);
    image.Serialize(stream);
    EXPECT_TRUE(stream.IsEnd());
}

void Fill(CProgCarteFille& image)
{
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
    image.SetSmtpRecipient(1);
    std::memcpy(image.Settings().Smtp.Server, "smtp.example.org", 16);
    std::memcpy(image.Settings().Ftp.Password, "secret", 6);
    std::memcpy(image.Settings().Ftp.Port, "2121", 4);
    image.Settings().Datalog.Period = 60;
    image.ModbusClients()[7] = std::make_unique<ModbusClientRecord>(ModbusClientRecord{7, 2, 100, 4, 3});
    auto server = std::make_unique<ModbusServerRecord>();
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
    EXPECT_EQ(image.Recipients().Recipients[0].Status, 255u);
    EXPECT_EQ(image.Messages().MessageSlots[0], 255);
    EXPECT_EQ(image.Messages().Messages[0].Kind, 255u);
    EXPECT_EQ(image.Messages().Messages[24].Kind, 2u);
    EXPECT_EQ(image.Settings().Smtp.Server[0], 0xFF);
    EXPECT_STREQ(reinterpret_cast<const char*>(image.Settings().Ftp.Timeout), "30");
    EXPECT_STREQ(reinterpret_cast<const char*>(image.Settings().Ftp.Port), "21");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.Settings().Datalog.FileName), 15), "vexaDataLogFile");
    EXPECT_EQ(image.Settings().Datalog.ColumnSeparator, ';');
    EXPECT_EQ(image.Settings().Datalog.Check, 0x00FF);
    EXPECT_EQ(image.GetSmtpRecipient(), 255);
}

TEST(ProgCarteFilleTest, StoredImageReadsBackButForTheFtpPort)
{
    CProgCarteFille image;
    Fill(image);
    const QByteArray bytes = Store(image);
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("66000100"));

    CProgCarteFille read;
    Load(read, bytes);
    EXPECT_EQ(read.datalogToFile, 1);
    EXPECT_EQ(read.datalogPeriodic, 0);
    EXPECT_EQ(0, std::memcmp(&read.Recipients().Recipients, &image.Recipients().Recipients,
                             sizeof image.Recipients().Recipients));
    EXPECT_EQ(read.Messages().Messages[3].SenderId, 1);
    EXPECT_EQ(0, std::memcmp(&read.Messages(), &image.Messages(), sizeof(MessageZone) - 2));
    EXPECT_EQ(read.GetSmtpRecipient(), 1);
    EXPECT_EQ(0, std::memcmp(read.Settings().Smtp.Server, image.Settings().Smtp.Server, 128));
    EXPECT_EQ(0, std::memcmp(&read.Settings().Datalog, &image.Settings().Datalog, sizeof(DatalogSettings)));
    // The port is not stored: the reading image keeps its own.
    EXPECT_STREQ(reinterpret_cast<const char*>(read.Settings().Ftp.Port), "21");
    ASSERT_EQ(read.ModbusClients().count(7), 1u);
    EXPECT_EQ(read.ModbusClients()[7]->Quantity, 4u);
    ASSERT_EQ(read.ModbusServers().count(2), 1u);
    EXPECT_EQ(read.ModbusServers()[2]->Address, 0xC0A80001u);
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
    v101[0] = 101;
    v101.remove(3, 1);
    CProgCarteFille read101;
    read101.datalogPeriodic = 1;
    Load(read101, v101);
    EXPECT_EQ(read101.datalogPeriodic, 1);
    EXPECT_EQ(read101.Settings().Datalog.Period, 60u);

    // Below schema 100 the record starts with the recipients: recipients,
    // messages and the e-mail settings, and nothing more.
    QByteArray old = bytes.mid(4);
    const qsizetype settings = 3 + 2 * 100 + 2 + 27 + 27 * 592;
    old.remove(settings, 3);  // the settings' word and flag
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
    bad[6] = 41;
    CProgCarteFille damaged;
    EXPECT_THROW(Load(damaged, bad), CBaseException);
}

TEST(ProgCarteFilleTest, FlatImageBothWays)
{
    CProgCarteFille image;
    Fill(image);
    image.Messages().Messages[3].SenderId = 0;  // the first sender in record order
    CarteFilleData flat{};
    image.CopyZonesTo(flat);
    EXPECT_EQ(flat.contacts[0], 2);
    EXPECT_EQ(0, std::memcmp(flat.messages + 27 + 3 * 593 + 81, "Niveau haut", 11));

    CProgCarteFille read;
    read.Settings().Smtp.Reserved = 0x42;
    read.SetFromImage(flat);
    EXPECT_EQ(read.Recipients().RecipientCount, 2);
    EXPECT_EQ(read.GetSmtpRecipient(), 0);
    EXPECT_EQ(read.Messages().Messages[3].ReplyId, 0);
    EXPECT_EQ(read.Settings().Smtp.Reserved, 0x42);
    EXPECT_EQ(0, std::memcmp(read.Settings().Smtp.Server, "smtp.example.org", 16));
    EXPECT_STREQ(reinterpret_cast<const char*>(read.Settings().Ftp.Port), "2121");
    EXPECT_EQ(read.Settings().Datalog.Period, 60u);
    EXPECT_EQ(read.Settings().Datalog.FileName[0], 0);  // the name is never taken
}
