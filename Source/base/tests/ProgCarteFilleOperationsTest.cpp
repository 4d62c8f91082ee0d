// The daughter-board configuration as the directory, the communication
// pages and the read-from-controller operation use it: recipients and the
// directory, references to a recipient, message kinds and label tags, the
// settings blocks and the Modbus maps.
#include "BaseTestSupport.h"

#include "base/BaseDestinataire.h"
#include "base/BaseFile.h"
#include "base/ProgCarteFille.h"

#include "LoaderExchangeArea.h"

#include <cstring>
#include <functional>

namespace {

// Runs the configuration image through what the directory, the communication pages and a read from
// the controller do with it. The helpers fill a recipient directory, load it into an image and
// define messages; the tests then change the image and look at its raw records. A recipient number
// of 255 stands for no recipient, and the image's own comparisons answer 0 when both sides agree.
// Blocks of settings are checked against patterned records, because some fields do not count and
// others are not copied. The last tests cover recipient limits and copying a whole image.
void AddRecipient(CBaseAnnuaireDestinataire& directory, const QString& name, std::uint8_t status,
                  const QString& phone = QString(), const QString& email = QString())
{
    auto* recipient = new CBaseDestinataire;
    recipient->SetIndex(static_cast<std::uint8_t>(directory.GetCount()));
    recipient->SetName(name);
    recipient->SetPhone(phone);
    recipient->SetEmail(email);
    recipient->SetStatus(status);
    directory.Add(recipient);
}

// Slots from kCarteFilleFirstDatalogSlot on ask InitMessageRecord for a different start.
// SetMessage stores the record and marks the slot as defined, which writing Kind into a record
// directly does not do.
void DefineMessage(CProgCarteFille& image, int slot, std::uint32_t kind, std::uint8_t sender = 255)
{
    MessageRecord record;
    InitMessageRecord(record, slot >= kCarteFilleFirstDatalogSlot, false);
    record.Kind = kind;
    record.SenderId = record.ReplyId = sender;
    image.SetMessage(record, slot);
}

void WithRecipients(CProgCarteFille& image, int count)
{
    CBaseAnnuaireDestinataire directory;
    for (int i = 0; i < count; ++i)
        AddRecipient(directory, QStringLiteral("R%1").arg(i), i == 0 ? 2 : 0);
    image.RecipientsFromDirectory(directory);
}

QByteArray BodyOf(const CProgCarteFille& image, int slot)
{
    const auto* body = reinterpret_cast<const char*>(image.Messages().Messages[slot].Body);
    return QByteArray(body, sizeof image.Messages().Messages[slot].Body);
}

using ProgCarteFilleOperationsTest = BaseTest;

TEST_F(ProgCarteFilleOperationsTest, SenderAndReferencesToARecipient)
{
    CProgCarteFille image;
    WithRecipients(image, 6);
    DefineMessage(image, 0, 2);
    DefineMessage(image, 1, 1);
    image.Messages().Messages[0].Destinations[0] = 5;
    image.Messages().Messages[0].Destinations[1] = 3;
    image.Messages().Messages[1].Destinations[9] = 5;
    // Message 1 has kind 1 and was defined with sender 255; this recipient is what later shows up
    // as its sender, shifted from 5 to 4.
    image.SetSmtpRecipient(5);
    EXPECT_EQ(image.IsRecipientUsed(5), 1);
    EXPECT_EQ(image.IsRecipientUsed(4), 0);

    // Moves each reference that equals 5 by -1 and answers 1 if there was one. The 3 stays, and
    // the second call finds no 5 left and answers 0.
    EXPECT_EQ(image.ShiftRecipientIndex(5, -1), 1);
    EXPECT_EQ(image.Messages().Messages[0].Destinations[0], 4);
    EXPECT_EQ(image.Messages().Messages[0].Destinations[1], 3);
    EXPECT_EQ(image.Messages().Messages[1].Destinations[9], 4);
    EXPECT_EQ(image.GetSmtpRecipient(), 4);
    EXPECT_EQ(image.Messages().Messages[1].SenderId, 4);
    EXPECT_EQ(image.ShiftRecipientIndex(5, -1), 0);
    // 8-bit arithmetic: 0 - 1 is 255, "no recipient".
    image.Messages().Messages[0].Destinations[2] = 0;
    EXPECT_EQ(image.ShiftRecipientIndex(0, -1), 1);
    EXPECT_EQ(image.Messages().Messages[0].Destinations[2], 255);
}

TEST_F(ProgCarteFilleOperationsTest, SetMessagesWithAndWithoutTakingTheSender)
{
    CProgCarteFille source;
    WithRecipients(source, 4);
    DefineMessage(source, 2, 2, 255);
    DefineMessage(source, 5, 1, 3);
    DefineMessage(source, 7, 1, 1);
    source.Messages().Messages[5].SenderId = 3;
    source.Messages().Messages[7].SenderId = 1;

    // When taking, record 2 has 255 and is passed over, record 5 gives 3, and record 7 changes its
    // sender from 1 to 3 as well. Otherwise the recipient stays 255 and record 7 keeps 1.
    for (const bool take : {false, true}) {
        CProgCarteFille image;
        WithRecipients(image, 4);
        image.SetMessages(source.Messages(), take);
        EXPECT_EQ(std::memcmp(image.Messages().MessageSlots, source.Messages().MessageSlots, 27), 0);
        // The first sender that is set, in record order, is applied.
        EXPECT_EQ(image.GetSmtpRecipient(), take ? 3 : 255);
        EXPECT_EQ(image.Messages().Messages[7].SenderId, take ? 3 : 1);
    }
}

TEST_F(ProgCarteFilleOperationsTest, ComputeMessageModes)
{
    // Kinds 1 and 2 do not go to a file, 3 to 6 do, and 5 and 6 are the ones that are not
    // periodic. Mixed tables such as 2 with 3 answer 0 and fall back to 0 and 1; 3 with 5 agree on
    // the file and give 1, 1, 0. Free slots do not count, and with all three free the answer is 1.
    const struct {
        std::uint32_t kinds[3];  // 0: slot free
        int answer, toFile, periodic;
    } cases[] = {
        {{2, 3, 0}, 0, 0, 1}, {{3, 4, 0}, 1, 1, 1}, {{3, 5, 0}, 1, 1, 0}, {{0, 0, 0}, 1, 0, 1},
        {{1, 2, 2}, 1, 0, 1}, {{6, 6, 6}, 1, 1, 0}, {{4, 0, 1}, 0, 0, 1},
    };
    for (const auto& c : cases) {
        CProgCarteFille image;
        image.datalogToFile = 7;
        image.datalogPeriodic = 7;
        for (int i = 0; i < 3; ++i)
            if (c.kinds[i])
                DefineMessage(image, 24 + i, c.kinds[i]);
        EXPECT_EQ(image.ComputeMessageModes(), c.answer) << c.kinds[0] << c.kinds[1] << c.kinds[2];
        EXPECT_EQ(image.datalogToFile, c.toFile);
        EXPECT_EQ(image.datalogPeriodic, c.periodic);
    }
}

TEST_F(ProgCarteFilleOperationsTest, UpdateMessageModes)
{
    // Kinds 1..6 and 255 after the update, for each pair of modes.
    const std::uint32_t before[] = {1, 2, 3, 4, 5, 6, 255};
    // Kinds 2, 3 and 5 turn into each other, and so do 1, 4 and 6, which 255 joins. Without a file
    // the periodic mode makes no difference: 5 becomes 2 in both of the first rows, 3 with a file
    // and periodic, and stays 5 in the last row.
    const struct {
        int toFile, periodic;
        std::uint32_t after[7];
    } cases[] = {
        {0, 1, {1, 2, 2, 1, 2, 1, 1}},
        {0, 0, {1, 2, 2, 1, 2, 1, 1}},
        {1, 1, {4, 3, 3, 4, 3, 4, 4}},
        {1, 0, {6, 5, 5, 6, 5, 6, 6}},
    };
    for (const auto& c : cases) {
        for (int k = 0; k < 7; ++k) {
            CProgCarteFille image;
            image.datalogToFile = c.toFile;
            image.datalogPeriodic = c.periodic;
            // Defined or not, each of the three records follows the modes.
            DefineMessage(image, 24, before[k]);
            image.Messages().Messages[26].Kind = before[k];
            image.Messages().Messages[3].Kind = before[k];
            image.UpdateMessageModes();
            EXPECT_EQ(std::uint32_t{image.Messages().Messages[24].Kind}, c.after[k])
                << c.toFile << c.periodic << " kind " << before[k];
            EXPECT_EQ(std::uint32_t{image.Messages().Messages[26].Kind}, c.after[k]);
            EXPECT_EQ(std::uint32_t{image.Messages().Messages[3].Kind}, before[k]);
        }
    }
}

TEST_F(ProgCarteFilleOperationsTest, CountMessagesOfKind)
{
    CProgCarteFille image;
    DefineMessage(image, 0, 1);
    DefineMessage(image, 1, 2);
    DefineMessage(image, 24, 4);
    image.Messages().Messages[5].Kind = 1;  // not defined
    EXPECT_EQ(image.CountMessagesOfKind(1), 1);
    EXPECT_EQ(image.CountMessagesOfKind(4), 1);
    // Kinds 0 and 255 count all defined messages, here three; record 5 has a kind but no defined
    // slot and is left out.
    EXPECT_EQ(image.CountMessagesOfKind(0), 3);
    EXPECT_EQ(image.CountMessagesOfKind(255), 3);
}

TEST_F(ProgCarteFilleOperationsTest, ReplaceLabelTags)
{
    // The field is cleared first. A text of 512 bytes or more fills it and leaves no zero at the
    // end, which the last case relies on.
    const auto setBody = [](CProgCarteFille& image, int slot, const QByteArray& text) {
        std::uint8_t* body = image.Messages().Messages[slot].Body;
        std::memset(body, 0, 512);
        std::memcpy(body, text.constData(), std::min<qsizetype>(text.size(), 512));
    };
    CProgCarteFille image;
    DefineMessage(image, 0, 1);
    DefineMessage(image, 1, 2);
    setBody(image, 0, "A<plab/>B");
    setBody(image, 1, "valeur <plab/>  \r\n");
    EXPECT_EQ(image.ReplaceLabelTags(nullptr), 0);

    CProgCarteFille plain;
    plain.Copy(image, true);
    const CarteFilleController other{false};
    // With this controller the text keeps its tag but kind 1 becomes 2; with the other one the
    // kind stays and the tag goes. The change of kind alone still answers 0.
    EXPECT_EQ(plain.ReplaceLabelTags(&other), 0);
    EXPECT_EQ(std::uint32_t{plain.Messages().Messages[0].Kind}, 2u);
    EXPECT_EQ(BodyOf(plain, 0).left(10), QByteArray("A<plab/>B", 10));

    const CarteFilleController gprs{true};
    EXPECT_EQ(image.ReplaceLabelTags(&gprs), 1);
    EXPECT_EQ(std::uint32_t{image.Messages().Messages[0].Kind}, 1u);
    // Each 7-character tag becomes 18 blanks, so the letters and the final zero make 1 + 18 + 1 +
    // 1 = 21 bytes.
    EXPECT_EQ(BodyOf(image, 0).left(21), QByteArray("A" + QByteArray(18, ' ') + "B" + '\0'));
    // The blanks and white space at the end go.
    EXPECT_EQ(BodyOf(image, 1).left(7), QByteArray("valeur\0", 7));
    EXPECT_EQ(image.ReplaceLabelTags(&gprs), 0);

    // A full body without terminator: 511 characters and a zero.
    CProgCarteFille full;
    DefineMessage(full, 3, 2);
    // Each 8-character piece grows to 19, and 64 of them would need 1216 bytes, so the result is
    // cut after 511 and closed with a zero.
    setBody(full, 3, QByteArray("x<plab/>").repeated(64));
    EXPECT_EQ(full.ReplaceLabelTags(&gprs), 1);
    const QByteArray body = BodyOf(full, 3);
    EXPECT_EQ(body.indexOf('\0'), 511);
    EXPECT_EQ(body.left(20), QByteArray("x" + QByteArray(18, ' ') + "x"));
}

// A block record with each byte set to its offset's low byte.
template <class Record>
Record Patterned()
{
    Record record;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
    // Byte i holds i * 7 + 1 modulo 256. Byte 73 is therefore 0 (from 512), and differences beyond
    // it, such as at 127, must still count.
    for (std::size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return record;
}

// Stores the patterned record, changes one byte of a copy and asks the comparison about it: 1 is
// expected where the byte counts, 0 where it is ignored. XOR with 0x5A changes any byte value, so
// each case really has a difference. The unchanged record must compare equal each time.
template <class Record>
void ExpectFieldsCount(const char* name, const std::function<void(CProgCarteFille&, const Record&)>& set,
                       const std::function<int(const CProgCarteFille&, const Record&)>& compare,
                       const std::vector<std::pair<std::size_t, bool>>& offsets)
{
    const Record base = Patterned<Record>();
    for (const auto& [offset, counts] : offsets) {
        CProgCarteFille image;
        set(image, base);
        Record changed = base;
        reinterpret_cast<std::uint8_t*>(&changed)[offset] ^= 0x5A;
        EXPECT_EQ(compare(image, changed), counts ? 1 : 0) << name << " byte " << offset;
        EXPECT_EQ(compare(image, base), 0) << name;
    }
}

TEST_F(ProgCarteFilleOperationsTest, SettingsCompareExactlyTheirFields)
{
    // Of the bytes tried, those up to 188 count and those from 189 on are ignored; the port
    // variant below adds 190 and 191.
    ExpectFieldsCount<SmtpSettings>(
        "SMTP", [](CProgCarteFille& i, const SmtpSettings& r) { i.SetSmtpSettings(r); },
        [](const CProgCarteFille& i, const SmtpSettings& r) { return i.CompareSmtpSettings(r); },
        {{0, true}, {127, true}, {128, true}, {129, true}, {158, true}, {159, true}, {188, true}, {189, false},
         {190, false}, {192, false}, {194, false}});
    ExpectFieldsCount<SmtpSettings>(
        "SMTP port", [](CProgCarteFille& i, const SmtpSettings& r) { i.SetSmtpSettings(r); },
        [](const CProgCarteFille& i, const SmtpSettings& r) { return i.CompareSmtpSettingsPort(r); },
        {{128, true}, {189, false}, {190, true}, {191, true}, {192, false}, {193, false}, {195, false}});
    ExpectFieldsCount<FtpSettings>(
        "FTP", [](CProgCarteFille& i, const FtpSettings& r) { i.SetFtpSettings(r); },
        [](const CProgCarteFille& i, const FtpSettings& r) { return i.CompareFtpSettings(r); },
        {{0, true}, {128, true}, {158, true}, {188, false}, {217, false}, {218, true}, {223, true}, {224, true},
         {228, true}, {229, true}, {230, false}, {231, false}});
    // The data-log file name is not taken: compare against a record without one.
    ExpectFieldsCount<DatalogSettings>(
        "data log",
        [](CProgCarteFille& i, const DatalogSettings& r) {
            i.SetDatalogSettings(r);
            // SetDatalogSettings leaves the name out, so without this copy the unchanged record
            // would already differ.
            std::memcpy(i.Settings().Datalog.FileName, r.FileName, sizeof r.FileName);
        },
        [](const CProgCarteFille& i, const DatalogSettings& r) { return i.CompareDatalogSettings(r); },
        {{0, true}, {19, true}, {20, true}, {21, true}, {22, true}, {23, true}, {26, true}, {27, true},
         {28, true}, {29, false}, {30, false}});
}

TEST_F(ProgCarteFilleOperationsTest, SettingsCopiesInAndOut)
{
    CProgCarteFille image;
    const std::uint8_t reserved = image.Settings().Smtp.Reserved;
    SmtpSettings smtp = Patterned<SmtpSettings>();
    image.SetSmtpSettings(smtp);
    EXPECT_EQ(image.Settings().Smtp.Reserved, reserved);
    SmtpSettings out{};
    // A value of the caller's that GetSmtpSettings must leave alone, just as SetSmtpSettings
    // leaves the image's Reserved. Setting it equal afterwards lets one comparison cover all the
    // other bytes.
    out.Reserved = 0x42;
    image.GetSmtpSettings(out);
    EXPECT_EQ(out.Reserved, 0x42);
    out.Reserved = smtp.Reserved;
    EXPECT_EQ(std::memcmp(&out, &smtp, sizeof smtp), 0);

    image.SetSmtpSettingsExtended(smtp, 587, 30);
    // 587 is 0x024B and 30 is 0x1E, each stored in two bytes with the low one first.
    const std::uint8_t expected[] = {0x4B, 0x02, 0x1E, 0x00};
    EXPECT_EQ(std::memcmp(image.Settings().Smtp.TimeoutOrPort, expected, 4), 0);
    EXPECT_EQ(std::memcmp(image.Settings().Smtp.Server, smtp.Server, sizeof smtp.Server), 0);

    const FtpSettings ftp = Patterned<FtpSettings>();
    image.SetFtpSettings(ftp);
    FtpSettings ftpOut{};
    image.GetFtpSettings(ftpOut);
    EXPECT_EQ(std::memcmp(&ftpOut, &ftp, sizeof ftp), 0);

    const DatalogSettings datalog = Patterned<DatalogSettings>();
    image.SetDatalogSettings(datalog);
    DatalogSettings datalogOut = Patterned<DatalogSettings>();
    image.GetDatalogSettings(datalogOut);
    // All 31 bytes out; the name came in empty.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(datalogOut.FileName), 20), QByteArray(20, '\0'));
    EXPECT_EQ(std::memcmp(&datalogOut.Channels1to8, &datalog.Channels1to8, 11), 0);
}

TEST_F(ProgCarteFilleOperationsTest, MapsAndServerLabels)
{
    CProgCarteFille image;
    ModbusServerRecord server{};
    SetServerLabel(server, QStringLiteral("Pompe"));
    image.AddModbusServer(std::make_unique<ModbusServerRecord>(server));
    image.AddModbusBlock(std::make_unique<ModbusClientRecord>(ModbusClientRecord{4, 0, 1, 2, 3}));

    CProgCarteFille empty;
    // Empty maps are not taken over: the server and the block stay. Emptying needs the Clear
    // methods used further down.
    image.SetModbusServers(empty.ModbusServers());
    image.SetModbusBlocks(empty.ModbusClients());
    EXPECT_EQ(image.GetModbusServerCount(), 1);
    EXPECT_TRUE(image.HasModbusBlock(4));

    CProgCarteFille copy;
    // The copy already has servers 0 and 1. Copy replaces them with one record of its own, so id 0
    // now carries the label Pompe and the pointers differ.
    copy.AddModbusServer(std::make_unique<ModbusServerRecord>(ModbusServerRecord{}));
    copy.AddModbusServer(std::make_unique<ModbusServerRecord>(server));
    copy.Copy(image, true);
    ASSERT_EQ(copy.GetModbusServerCount(), 1);
    EXPECT_EQ(GetServerLabel(*copy.FindModbusServer(0)), QStringLiteral("Pompe"));
    EXPECT_NE(copy.FindModbusServer(0), image.FindModbusServer(0));
    EXPECT_TRUE(CompareModbusBlock(copy.FindModbusBlock(4), image.FindModbusBlock(4)));
    copy.ClearModbusServers();
    copy.ClearModbusBlocks();
    EXPECT_EQ(copy.GetModbusServerCount(), 0);
    EXPECT_FALSE(copy.HasModbusBlock(4));

    // 24 bytes, no terminator when full; caller's spaces kept; Windows-1252.
    ModbusServerRecord label{};
    // The text has 30 characters and is cut to 24. With no zero left, GetServerLabel must stop at
    // the end of the field.
    SetServerLabel(label, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(label.Label), 24), QByteArray("abcdefghijklmnopqrstuvwx"));
    EXPECT_EQ(GetServerLabel(label), QStringLiteral("abcdefghijklmnopqrstuvwx"));
    SetServerLabel(label, QStringLiteral("Pompe €  "));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(label.Label), 10), QByteArray("Pompe \x80  \0", 10));
    EXPECT_EQ(GetServerLabel(label), QStringLiteral("Pompe €  "));
}

TEST_F(ProgCarteFilleOperationsTest, RecipientsFromAndAgainstTheDirectory)
{
    CBaseAnnuaireDestinataire directory;
    for (int i = 0; i < 41; ++i)
        AddRecipient(directory, QStringLiteral("R%1").arg(i), 0);
    CProgCarteFille image;
    // 41 recipients go in and 40 are kept. The answer looks at the whole directory: status 2 on
    // the last one, which is not stored, is enough to make it 1.
    EXPECT_EQ(image.RecipientsFromDirectory(directory), 0);
    EXPECT_EQ(image.Recipients().RecipientCount, 40);
    directory.GetAt(40)->SetStatus(2);
    EXPECT_EQ(image.RecipientsFromDirectory(directory), 1);

    CBaseAnnuaireDestinataire accented;
    AddRecipient(accented, QStringLiteral("Élodie"), 2, QStringLiteral("06 12"), QStringLiteral("e@b.fr"));
    image.RecipientsFromDirectory(accented);
    EXPECT_EQ(static_cast<std::uint8_t>(image.Recipients().Recipients[0].Name[0]), 0xC9);
    EXPECT_EQ(std::uint32_t{image.Recipients().Recipients[0].Status}, 2u);
    EXPECT_EQ(std::uint32_t{image.Recipients().Recipients[1].Status}, 255u);
    EXPECT_EQ(image.CompareWithDirectory(accented), 0);
    // Names compare without regard to case, accented letters included; the e-mail texts further
    // down do not.
    accented.GetAt(0)->SetName(QStringLiteral("élodie"));
    EXPECT_EQ(image.CompareWithDirectory(accented), 0);
    accented.GetAt(0)->SetEmail(QStringLiteral("E@b.fr"));
    EXPECT_EQ(image.CompareWithDirectory(accented), 1);
    CBaseAnnuaireDestinataire none;
    EXPECT_EQ(image.CompareWithDirectory(none), 1);
    EXPECT_EQ(CProgCarteFille().CompareWithDirectory(none), 0);

    // Back into a directory: same recipients, numbered by position.
    CBaseAnnuaireDestinataire back;
    image.RecipientsToDirectory(back);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetAt(0)->GetName(), QStringLiteral("Élodie"));
    EXPECT_EQ(back.GetAt(0)->GetPhone(), QStringLiteral("0612"));

    // Texts are cut to leave their terminator in the field.
    CBaseAnnuaireDestinataire longNames;
    // At most 19, 14 and 63 characters are kept, which leaves room for the zero after them.
    AddRecipient(longNames, QString(25, u'n'), 2, QString(20, u'1'), QString(70, u'e'));
    image.RecipientsFromDirectory(longNames);
    const RecipientRecord& record = image.Recipients().Recipients[0];
    EXPECT_EQ(record.Name[18], 'n');
    EXPECT_EQ(record.Name[19], 0);
    EXPECT_EQ(record.Phone[14], 0);
    EXPECT_EQ(record.Email[63], 0);

    CProgCarteFille other;
    EXPECT_EQ(other.CompareRecipients(image), -1);
    other.SetRecipients(image.Recipients());
    EXPECT_EQ(other.CompareRecipients(image), 0);
}

TEST_F(ProgCarteFilleOperationsTest, AnImageCountingPastItsRecordsStaysWithinThem)
{
    CarteFilleData data{};
    CProgCarteFille source;
    WithRecipients(source, 3);
    DefineMessage(source, 0, 2);
    source.CopyZonesTo(data);
    // The first byte of the contacts zone is the recipient count. 200 is more than the 40 records,
    // so SetFromImage limits it, and the methods after it run over 40 entries though just 3 were
    // filled.
    data.contacts[0] = 200;
    CProgCarteFille image;
    image.SetFromImage(data);
    EXPECT_EQ(image.GetRecipientCount(), 40);
    CBaseAnnuaireDestinataire directory;
    image.RecipientsToDirectory(directory);
    EXPECT_EQ(directory.GetCount(), 40);
    EXPECT_EQ(image.CompareWithDirectory(directory), 0);
    EXPECT_EQ(image.IsRecipientUsed(41), 0);
    EXPECT_EQ(image.RecipientsFromDirectory(directory), 1);
    EXPECT_EQ(image.Recipients().RecipientCount, 40);
}

TEST_F(ProgCarteFilleOperationsTest, CopyTakesEverythingButLanguageAndModes)
{
    CProgCarteFille source;
    WithRecipients(source, 3);
    DefineMessage(source, 4, 2, 2);
    source.SetSmtpRecipient(2);
    // Modes and language are set to the opposite of what a new image has, so the expectations at
    // the end show that the copy kept its own.
    source.datalogToFile = 1;
    source.datalogPeriodic = 0;
    source.languageIndex = 1;
    std::memcpy(source.Settings().Ftp.Host, "ftp.example.org", 15);
    CProgCarteFille copy;
    copy.Copy(source, true);
    EXPECT_EQ(copy.CompareRecipients(source), 0);
    EXPECT_EQ(copy.GetSmtpRecipient(), 2);
    EXPECT_EQ(copy.CompareMessage(4, source.Messages().Messages[4]), 0);
    EXPECT_EQ(copy.CompareFtpSettings(source.Settings().Ftp), 0);
    EXPECT_EQ(copy.datalogToFile, 0);
    EXPECT_EQ(copy.datalogPeriodic, 1);
    EXPECT_EQ(copy.languageIndex, 0);
}

}  // namespace
