// The daughter-board's recipients and messages written with a program and
// read back through the converter: the controller's records keep a status
// and a kind in one byte, and every field comes back as it was.
#include "ConverterFixture.h"

#include "CarteFilleRecords.h"

namespace {

// Where the controller keeps a record's fields.
constexpr std::size_t kWireRecipient = 100;
constexpr std::size_t kWireMessage = 590;
constexpr std::size_t kWireFirstMessage = 27;

// An image whose every field holds a value of its own: 40 recipients of the
// three profiles, event messages by SMS and e-mail with one free slot, and
// the three data-logging messages of the given kind, bodies filled to their
// last byte.
std::unique_ptr<CarteFilleData> Board(std::uint32_t datalogKind)
{
    auto board = std::make_unique<CarteFilleData>();
    std::memset(board.get(), 0, sizeof *board);

    RecipientZone recipients;
    recipients.RecipientCount = kCarteFilleRecipients;
    for (int i = 0; i < kCarteFilleRecipients; ++i) {
        RecipientRecord& r = recipients.Recipients[i];
        std::memset(r.Name, 'a' + i % 26, sizeof r.Name);
        std::memset(r.Phone, '0' + i % 10, sizeof r.Phone);
        std::memset(r.Email, 'A' + i % 26, sizeof r.Email);
        r.Status = static_cast<std::uint32_t>(i % 3);
    }
    recipients.RecipientCheck = 0xABCD;
    std::memcpy(board->contacts, &recipients, sizeof recipients);

    MessageZone messages;
    for (int i = 0; i < kCarteFilleMessages; ++i) {
        MessageRecord& m = messages.Messages[i];
        messages.MessageSlots[i] = static_cast<std::uint8_t>(i);
        m.Kind = i >= kCarteFilleFirstDatalogSlot ? datalogKind : 1 + i % 2;
        m.BlockNumber = static_cast<std::uint8_t>(i < kCarteFilleFirstDatalogSlot ? i + 1 : i - 23);
        m.SenderId = 2;
        m.ReplyId = 2;
        for (int d = 0; d < 10; ++d)
            m.Destinations[d] = static_cast<std::uint8_t>((i + d) % kCarteFilleRecipients);
        for (int b = 0; b < 64; ++b)
            m.Subject[b] = static_cast<std::uint8_t>(' ' + (i + b) % 90);
        for (int b = 0; b < 512; ++b)
            m.Body[b] = static_cast<std::uint8_t>(' ' + (3 * i + b) % 90);
    }
    // A free event slot, as a message block leaves it.
    messages.MessageSlots[22] = kCarteFilleNone;
    std::memset(&messages.Messages[22], 0xFF, sizeof messages.Messages[22]);
    messages.Messages[22].Kind = kCarteFilleNone;
    messages.MessageCheck = 0x1234;
    std::memcpy(board->messages, &messages, sizeof messages);

    for (std::size_t b = 0; b < sizeof board->paramCF; ++b)
        board->paramCF[b] = static_cast<std::uint8_t>(b);
    return board;
}

const std::uint8_t* Bytes(const std::string& zone)
{
    return reinterpret_cast<const std::uint8_t*>(zone.data());
}

TEST_F(ConverterTest, DaughterBoardWrittenWithAProgramReadsBackFieldForField)
{
    for (std::uint32_t kind = 1; kind <= 6; ++kind) {
        SCOPED_TRACE(testing::Message() << "data-logging messages of kind " << kind);
        auto program = SmallProgram();
        auto board = Board(kind);
        dc49::EncodeInputs in;
        in.programImage = reinterpret_cast<const std::uint8_t*>(program.get());
        in.carteFille = board.get();
        in.modelLibrary = Models();
        RequestChargeur write;
        ASSERT_EQ(Encode(9, 5, in, write), 0);

        // The controller's records: the status and the kind take one byte.
        const std::string& contacts = write.zonecontact().data();
        const std::string& messages = write.zonemessage().data();
        ASSERT_EQ(contacts.size(), kCarteFilleContactBytes);
        ASSERT_EQ(messages.size(), kCarteFilleMessageBytes);
        for (int i = 0; i < kCarteFilleRecipients; ++i) {
            const std::uint8_t* record = Bytes(contacts) + 1 + i * kWireRecipient;
            EXPECT_EQ(record[0], 'a' + i % 26) << "recipient " << i;
            EXPECT_EQ(record[99], i % 3) << "recipient " << i;
        }
        EXPECT_EQ(Bytes(contacts)[4001], 0xCD);
        EXPECT_EQ(Bytes(contacts)[4002], 0xAB);
        for (int i = 0; i < kCarteFilleMessages; ++i) {
            const std::uint8_t* record = Bytes(messages) + kWireFirstMessage + i * kWireMessage;
            const std::uint32_t expected = i == 22 ? 255 : i >= kCarteFilleFirstDatalogSlot ? kind : 1 + i % 2;
            EXPECT_EQ(record[0], expected) << "message " << i;
            if (i != 22) {
                EXPECT_EQ(record[1], i < kCarteFilleFirstDatalogSlot ? i + 1 : i - 23) << "message " << i;
                EXPECT_EQ(record[589], ' ' + (3 * i + 511) % 90) << "message " << i << ": last byte of the body";
            }
        }
        EXPECT_EQ(Bytes(messages)[15957], 0x34);
        EXPECT_EQ(Bytes(messages)[15958], 0x12);

        // The controller answers what it was given.
        RespChargeur read = Response(6);
        read.set_zonetabconf(write.zonetabconf().data());
        read.set_zoneprog(write.zoneprog().data());
        read.set_zoneinit(write.zoneinit().data());
        read.set_zoneparam(write.zoneparam().data());
        read.set_zonecontact(contacts);
        read.set_zonemessage(messages);
        read.set_zoneparamcf(write.zoneparamcf().data());
        auto back = std::make_unique<CarteFilleData>();
        std::memset(back.get(), 0xEE, sizeof *back);
        back->firstMap = nullptr;
        back->secondMap = nullptr;
        dc49::DecodeOutputs out;
        out.carteFille = back.get();
        out.modelLibrary = Models();
        ASSERT_EQ(Decode(6, 5, read, out), 0);
        EXPECT_EQ(std::memcmp(back->contacts, board->contacts, sizeof board->contacts), 0);
        EXPECT_EQ(std::memcmp(back->messages, board->messages, sizeof board->messages), 0);
        EXPECT_EQ(std::memcmp(back->paramCF, board->paramCF, sizeof board->paramCF), 0);
        for (int i = kCarteFilleFirstDatalogSlot; i < kCarteFilleMessages; ++i)
            EXPECT_EQ(reinterpret_cast<const MessageZone*>(back->messages)->Messages[i].Kind, kind);

        // What was read is the workshop's board; one kind changed is another.
        EXPECT_EQ(dc49::DecodeResponse(area(), 7, 5, nullptr, 0, out), kDc49SameProgram);
        reinterpret_cast<MessageZone*>(back->messages)->Messages[26].Kind = kind % 6 + 1;
        EXPECT_EQ(dc49::DecodeResponse(area(), 7, 5, nullptr, 0, out), kDc49OtherParameters);

        // The messages read alone come back the same way, the rest of the
        // caller's image untouched.
        auto messagesOnly = std::make_unique<CarteFilleData>();
        std::memset(messagesOnly.get(), 0xEE, sizeof *messagesOnly);
        RespChargeur messageRead = Response(76);
        messageRead.set_zonemessage(messages);
        dc49::DecodeOutputs messageOut;
        messageOut.carteFille = messagesOnly.get();
        ASSERT_EQ(Decode(76, 5, messageRead, messageOut), 0);
        EXPECT_EQ(std::memcmp(messagesOnly->messages, board->messages, sizeof board->messages), 0);
        EXPECT_EQ(messagesOnly->contacts[0], 0xEE);
    }
}

} // namespace
