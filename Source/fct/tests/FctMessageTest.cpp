// The message part of the event and data-logging blocks, and what those
// blocks add: table entries, tags, subject and recipients, channels, the
// period floor, pages and details.
#include "FctReseauTestSupport.h"
#include "FctStreamTestSupport.h"

#include "base/BaseDestinataire.h"
#include "dev/DevVexa.h"
#include "display/IhmMessageCorps.h"
#include "fct/blocks/FctFbdEvent.h"

#include <QFile>

#include <array>
#include <cstring>
#include <memory>

namespace fct_message_test {

// Text of the stored body up to its first zero byte. The length is bounded with strnlen because a
// body that fills the field has no terminator; the 0xFF filler behind a terminator is left out.
QByteArray BodyBytes(const CFctMessageFBD& message)
{
    const auto* body = reinterpret_cast<const char*>(message.GetRecord().Body);
    return QByteArray(body, static_cast<int>(strnlen(body, kMessageBodySize)));
}

// A message body holding one value variable of that number at cell 0.
CIhmMessageCorps ValueBody(std::uint8_t number)
{
    // The six leading blanks are the cells the variable at cell 0 takes up. When the body is
    // written, its tag replaces them, so "Alarme" follows the tag directly.
    CIhmMessageCorps body;
    body.SetRectAndText({0, 0, kMessageColumns, kMessageRows}, QStringLiteral("      Alarme"));
    body.AddVariable(CIhmMessageVariable(CIhmMessageVariable::kValue, number, u',', 1), 0);
    return body;
}

class FctMessageTest : public FctReseauTest {
protected:
    std::unique_ptr<CFctFbdEvent> MakeEvent(int address)
    {
        // Parameter 0 is the address, and 0 means none is chosen. The downcast relies on type 105
        // being created as a CFctFbdEvent; release() moves ownership to the returned pointer.
        auto block = MakeBlock(105, EventModel());
        block->SetParamValue(0, address);
        return std::unique_ptr<CFctFbdEvent>(static_cast<CFctFbdEvent*>(block.release()));
    }
    std::unique_ptr<CFctFbdDataLogging> MakeDatalogging(int address)
    {
        // Here parameter 0 is the first channel of a group of eight, so 1, 9 and 17 name a group
        // and 0 names none.
        auto block = MakeBlock(144, DataloggingModel());
        block->SetParamValue(0, address);
        return std::unique_ptr<CFctFbdDataLogging>(static_cast<CFctFbdDataLogging*>(block.release()));
    }
};

}  // namespace
using namespace fct_message_test;

TEST_F(FctMessageTest, FreshPartsAndTheBlocksThatOwnThem)
{
    CFctMessageFBD part;
    EXPECT_EQ(part.GetPartKind(), CFctMessageFBD::kNone);
    EXPECT_EQ(part.GetLoadedIndex(), 28);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&part.GetRecord());
    // A record that nothing has filled is 0xFF in every byte, not zero. The tests below count on
    // this when they look for unused slots, kinds and filler.
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(MessageRecord), [](std::uint8_t b) { return b == 0xFF; }));
    int index = -7;
    EXPECT_EQ(part.GetRecordIndex(index, true, true), 0) << "no block";

    auto event = MakeEvent(0);
    auto logging = MakeDatalogging(0);
    EXPECT_EQ(event->GetPartKind(), CFctMessageFBD::kEvent);
    // Both blocks are made with address 0, so the block number comes from the kind of block and
    // not from its address.
    EXPECT_EQ(event->GetRecord().BlockNumber, 0x20);
    EXPECT_EQ(logging->GetPartKind(), CFctMessageFBD::kDatalogging);
    EXPECT_EQ(logging->GetRecord().BlockNumber, 0x40);

    RangeChoiceList rows;
    event->FillRangeChoices(rows);
    // One row for "?" at index 0 and one for each address from 1 to 24, so a row's index, code and
    // address agree.
    ASSERT_EQ(rows.GetCount(), 25);
    EXPECT_EQ(rows.Rows()[0]->text, "?");
    EXPECT_EQ(rows.Rows()[24]->text, "24");
    EXPECT_EQ(rows.Rows()[24]->code, 24);
    EXPECT_EQ(rows.Rows()[24]->order, 24);
    // The list still holds the 25 event rows. A count of 4 shows that filling replaces the rows;
    // appending would give 29.
    logging->FillRangeChoices(rows);
    ASSERT_EQ(rows.GetCount(), 4);
    EXPECT_EQ(rows.Rows()[3]->text, "17-24");
    EXPECT_EQ(rows.Rows()[3]->order, 3);
}

TEST_F(FctMessageTest, EventLabelsHaveTheirOwnSection)
{
    auto event = MakeEvent(1);
    std::vector<EventLabelText> labels;
    event->GetEventLabels(labels, true);
    // An entry exists for each of the 24 addresses before this test has set one, with the default
    // name "Label" and empty data labels. Address n is entry n - 1.
    ASSERT_EQ(labels.size(), 24u);
    EXPECT_EQ(labels[23].name, QStringLiteral("Label"));
    EXPECT_TRUE(labels[23].data1.label.isEmpty());
    std::vector<LabelText> plain;
    event->GetLabels(plain, true);
    EXPECT_TRUE(plain.empty()) << "the EVENT section is not read as plain labels";

    const QString file = folder.path() + QStringLiteral("/vexa_Essai_label.xml");
    labels[0].name = QStringLiteral("Porte");
    labels[0].data2 = {QStringLiteral("Compte"), 0, QStringLiteral("u"), 0};
    event->SetEventLabels(labels, true);
    // Removing the file serves as a probe: it must exist after the first call, and the second call
    // with the same entries must not create it again.
    ASSERT_TRUE(QFile::remove(file));
    event->SetEventLabels(labels, true);
    EXPECT_FALSE(QFile::exists(file)) << "equal entries write nothing";
    std::vector<EventLabelText> stored;
    // The file is gone by now, so the entries read here have to come from what the document holds.
    event->GetEventLabels(stored, false);
    EXPECT_EQ(stored[0], labels[0]);
}

TEST_F(FctMessageTest, TableIndexesOfTheBlocks)
{
    struct Case {
        std::uint16_t type;
        int address;
        int index;   // -1: none
    };
    // An event at address a uses entry a - 1, so 24 gives 23. A data-logging group starting at a
    // uses 24 + (a - 1) / 8, so 9 gives 25 and 17 gives 26. Address 5 starts no group and 0 is
    // unset, so neither has an entry.
    const Case cases[] = {{105, 1, 0}, {105, 24, 23}, {105, 0, -1}, {144, 1, 24}, {144, 9, 25}, {144, 17, 26},
                          {144, 5, -1}, {144, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.address);
        std::unique_ptr<CFctBase> block = c.type == 105 ? std::unique_ptr<CFctBase>(MakeEvent(c.address))
                                                        : std::unique_ptr<CFctBase>(MakeDatalogging(c.address));
        // The message part is reached from the block by a checked cast to the block's other base.
        // The reference form throws if the block has no such part, and the block pointer keeps
        // ownership.
        auto& message = dynamic_cast<CFctMessageFBD&>(*block);
        int index = -1;
        EXPECT_EQ(message.GetRecordIndex(index, true, true), c.index >= 0 ? 1 : 0);
        if (c.index >= 0) {
            EXPECT_EQ(index, c.index);
        }
        // Storing a block without address changes nothing.
        const MessageZone before = netDoc.carte.Messages();
        // The table state above is a copy, whereas the one read after storing is a reference to
        // the live table. Without the copy the comparison would hold the table against itself.
        message.GetRecord().Kind = 1;
        message.StoreRecord();
        const MessageZone& after = netDoc.carte.Messages();
        // A slot in use holds its own index. Entries stored by earlier cases stay in the shared
        // table, so the other slots are compared with the copy and not with an empty table. With
        // index -1 no slot may change.
        for (int i = 0; i < kCarteFilleMessages; ++i)
            EXPECT_EQ(after.MessageSlots[i], i == c.index ? i : before.MessageSlots[i]);
    }
}

TEST_F(FctMessageTest, BodiesAreStoredAsTagsAndReadBack)
{
    auto event = MakeEvent(1);
    event->CorpsToBody(ValueBody(2));
    // The tag holds the number 2, the separator and the decimal position 1, and stands in for the
    // six blank cells.
    EXPECT_EQ(BodyBytes(*event), QByteArray("<#2,1/>Alarme"));

    CIhmMessageCorps only;
    only.SetRectAndText({0, 0, kMessageColumns, kMessageRows}, {});
    only.AddVariable(CIhmMessageVariable(CIhmMessageVariable::kValue, 2, u',', 1), 0);
    event->CorpsToBody(only);
    const std::uint8_t* body = event->GetRecord().Body;
    // The eight bytes are the seven characters of the tag and the terminating zero; the byte after
    // them is filler again.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(body), 8), QByteArray("<#2,1/>", 8));
    EXPECT_EQ(body[8], 0xFF);

    CIhmMessageCorps back;
    event->BodyToCorps(back);
    ASSERT_EQ(back.GetVarCount(), 1);
    const CMsgGridVar* placed = back.GetVarByKey(0);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->variable.GetKind(), CIhmMessageVariable::kValue);
    EXPECT_EQ(placed->variable.GetNumber(), 2);
    EXPECT_EQ(placed->variable.GetSeparator(), u',');
    EXPECT_EQ(placed->variable.GetDecimalPos(), 1);
    // The tag is turned back into six blank cells, the width the variable takes on the display.
    EXPECT_EQ(back.GetBodyText(), QStringLiteral("      "));

    // Every date order is read; the document's is written.
    struct DateCase {
        int documentFormat;
        const char* written;
    };
    // Each of the three document orders is tried with each of the three stored orders. Whatever
    // order was read, the rewritten tag follows the document.
    for (const DateCase d : {DateCase{0, "<J:M:A/>"}, DateCase{1, "<M:J:A/>"}, DateCase{2, "<A:M:J/>"}}) {
        netDoc.dateFormat = d.documentFormat;
        for (const char* stored : {"<J:M:A/>", "<M:J:A/>", "<A:M:J/>"}) {
            // Clears what the previous round wrote; the copy that follows includes the terminator,
            // so reading ends right behind the tag.
            std::memset(event->GetRecord().Body, 0xFF, kMessageBodySize);
            std::memcpy(event->GetRecord().Body, stored, std::strlen(stored) + 1);
            CIhmMessageCorps dated;
            dated.SetRectAndText({0, 0, kMessageColumns, kMessageRows}, {});
            event->BodyToCorps(dated);
            ASSERT_EQ(dated.GetVarCount(), 1);
            EXPECT_EQ(dated.GetVarByKey(0)->variable.GetKind(), CIhmMessageVariable::kDate);
            event->CorpsToBody(dated);
            EXPECT_EQ(BodyBytes(*event), QByteArray(d.written));
        }
    }

    // A "<" that starts no tag is a character; a tag cut by the field's end is none.
    const char plain[] = "a<b <#2/> c";
    // The size includes the terminator, which hides the rest of the previous body. "<#2/>" has a
    // number but no separator or decimal position, so it is read as five characters.
    std::memcpy(event->GetRecord().Body, plain, sizeof plain);
    CIhmMessageCorps text;
    text.SetRectAndText({0, 0, kMessageColumns, kMessageRows}, {});
    event->BodyToCorps(text);
    EXPECT_EQ(text.GetVarCount(), 0);
    EXPECT_EQ(text.GetBodyText(), QString::fromLatin1(plain));
    std::uint8_t* field = event->GetRecord().Body;
    // The field is full and has no terminator, and its last four bytes begin the time tag
    // "<h:m:s/>". Reading must stop at the end of the field, and the text is limited to the cells
    // of the display.
    std::memset(field, 'x', kMessageBodySize);
    std::memcpy(field + kMessageBodySize - 4, "<h:m", 4);
    event->BodyToCorps(text);
    EXPECT_EQ(text.GetVarCount(), 0);
    EXPECT_EQ(text.GetBodyText().size(), kMessageCells);
}

TEST_F(FctMessageTest, SubjectRecipientsAndKinds)
{
    auto event = MakeEvent(3);
    CIhmTextZone zone;
    // The zone has 18 columns and the text has 25 characters, so it is cut after "numér". The
    // accented letter is stored as the single byte 0xE9, which keeps one byte per column; byte 18
    // is the terminator.
    zone.SetRectAndText({0, 0, 18, 1}, QStringLiteral("Alarme pompe numéro 12 !!"));
    event->SetSubject(zone);
    const std::uint8_t* subject = event->GetRecord().Subject;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(subject)), QByteArray("Alarme pompe num\xE9r"));
    EXPECT_EQ(subject[18], 0);
    EXPECT_EQ(subject[19], 0xFF);
    CIhmTextZone back;
    back.SetRectAndText({0, 0, 18, 1}, {});
    event->SubjectToZone(back);
    EXPECT_EQ(back.GetZoneText(), QStringLiteral("Alarme pompe numér"));

    // Twelve recipients keep ten; unknown indexes are skipped when read back.
    CBaseGestObjet list(true);
    for (int i = 0; i < 12; ++i) {
        auto* recipient = new CBaseDestinataire;
        recipient->SetIndex(static_cast<std::uint8_t>(i));
        list.Add(recipient);
    }
    event->SetRecipients(list);
    EXPECT_EQ(event->GetRecord().Destinations[9], 9);

    // The document stores six recipients; the record names 5, 7 (unknown) and 2.
    RecipientZone& stored = netDoc.carte.Recipients();
    // With six recipients stored, the indexes 0 to 5 are known. Each name is "N" and its index, so
    // the name found tells which entry was used.
    stored.RecipientCount = 6;
    for (int i = 0; i < 6; ++i) {
        std::memset(stored.Recipients[i].Name, 0, sizeof stored.Recipients[i].Name);
        stored.Recipients[i].Name[0] = 'N';
        stored.Recipients[i].Name[1] = static_cast<std::uint8_t>('0' + i);
    }
    MessageRecord& record = event->GetRecord();
    // 0xFF marks an empty place. Place 2 stays empty between the unknown 7 and the 2, so the count
    // of two below shows that neither an unknown index nor a gap ends the reading.
    std::memset(record.Destinations, 0xFF, sizeof record.Destinations);
    record.Destinations[0] = 5;
    record.Destinations[1] = 7;
    record.Destinations[3] = 2;
    CBaseGestObjet filled(true);
    event->FillRecipients(filled);
    ASSERT_EQ(filled.GetCount(), 2);
    EXPECT_EQ(dynamic_cast<CBaseDestinataire*>(filled.GetHead())->GetName(), QStringLiteral("N5"));

    // Kinds by choice and mode flags.
    struct KindCase {
        int second, first, secondFlag;
        std::uint32_t code;
    };
    // The first choice and the mode flag select a pair of codes: 1 and 2 without the first choice,
    // 3 and 4 with both, 5 and 6 with the first choice alone. The second choice picks within the
    // pair, so {1, 1, 0} gives 5 + 1 = 6.
    for (const KindCase k : {KindCase{0, 0, 1, 1}, KindCase{1, 0, 0, 2}, KindCase{0, 1, 1, 3}, KindCase{1, 1, 1, 4},
                             KindCase{0, 1, 0, 5}, KindCase{1, 1, 0, 6}}) {
        event->SetMessageType(k.second, k.first, k.secondFlag);
        EXPECT_EQ(std::uint32_t{event->GetRecord().Kind}, k.code);
        int second = -1;
        // The return value is the code less one, and the second choice comes back through the
        // argument, which is preset to -1 to show that it is written.
        EXPECT_EQ(event->GetMessageType(second), static_cast<int>(k.code) - 1);
        EXPECT_EQ(second, k.second);
    }
}

TEST_F(FctMessageTest, MovingAnEventAndDeletingIt)
{
    const MessageZone& table = netDoc.carte.Messages();
    auto event = MakeEvent(2);
    // Loading notes the entry the block came from, here 2 - 1 = 1. Storing under another address
    // needs it to know which entry to free.
    event->LoadRecord();
    EXPECT_EQ(event->GetLoadedIndex(), 1);
    event->SetMessageType(0, 0, 0);
    event->StoreRecord();
    EXPECT_EQ(table.MessageSlots[1], 1);

    // The page picks address 5: the entry moves.
    event->SetParamValue(0, 5);
    event->SetRememberedValue(5);
    event->SetMessageType(1, 0, 0);
    event->StoreRecord();
    // The old entry is freed completely: its slot goes back to 255 and its record to filler, so no
    // second entry is left for the same block.
    EXPECT_EQ(table.MessageSlots[1], 255);
    EXPECT_EQ(std::uint32_t{table.Messages[1].Kind}, 255u);
    EXPECT_EQ(table.MessageSlots[4], 4);
    EXPECT_EQ(std::uint32_t{table.Messages[4].Kind}, 2u);
    // Storing the same again finds nothing to write.
    EXPECT_EQ(netDoc.carte.CompareMessage(4, event->GetRecord()), 0);

    // Deleting an event block with address 3 clears entry 2.
    auto third = MakeEvent(3);
    third->LoadRecord();
    third->SetMessageType(0, 0, 0);
    third->StoreRecord();
    ASSERT_EQ(table.MessageSlots[2], 2);
    // Ownership is given up before the call because the block deletes itself; the pointer would
    // otherwise delete it a second time.
    third.release()->DeleteAndNotify();
    EXPECT_EQ(table.MessageSlots[2], 255);
    EXPECT_EQ(table.MessageSlots[4], 4) << "other entries stay";
}

TEST_F(FctMessageTest, DisconnectingAPinRemovesOnlyItsValueVariable)
{
    auto event = MakeEvent(1);
    event->LoadRecord();
    CIhmMessageCorps body = ValueBody(2);
    // The variables sit at cells 0, 40 and 60, far enough apart not to overlap. The value number
    // is the input pin it shows, so this one belongs to pin 1.
    body.AddVariable(CIhmMessageVariable(CIhmMessageVariable::kValue, 1, u'.', 5), 40);
    body.AddVariable(CIhmMessageVariable(CIhmMessageVariable::kTime, 0, u'.', 5), 60);
    event->CorpsToBody(body);
    event->SetMessageType(0, 0, 0);
    event->StoreRecord();

    event->SetInputSourceOutput(&source, 2);
    event->Disconnect(2, kPinGroupInput, event->GetInputCell(2));
    // The time variable also carries the number 0. If the number alone were compared,
    // disconnecting pin 0 would remove it, so the kind has to be checked as well.
    event->Disconnect(0, kPinGroupInput, nullptr);
    // The record is read from the document's table and not from the block, so the disconnection
    // must have stored the changed body too.
    const MessageRecord& stored = netDoc.carte.Messages().Messages[0];
    const auto* bytes = reinterpret_cast<const char*>(stored.Body);
    const QByteArray text(bytes, static_cast<int>(strnlen(bytes, kMessageBodySize)));
    EXPECT_FALSE(text.contains("<#2")) << text.constData();
    EXPECT_TRUE(text.contains("<#1.5/>")) << text.constData();
    EXPECT_TRUE(text.contains("<h:m:s/>")) << "pin 0 is no value: the time stays";
    EXPECT_TRUE(text.contains("Alarme"));
}

TEST_F(FctMessageTest, DataloggingChannelsFollowConnections)
{
    const DatalogSettings& log = netDoc.carte.Settings().Datalog;
    // Reads the live settings on each call, so one lambda shows the state after every step. Each
    // byte holds eight channels, the lowest channel in bit 0.
    auto channels = [&log] { return std::array<std::uint8_t, 3>{log.Channels1to8, log.Channels9to16, log.Channels17to24}; };
    // Group 9 uses the second byte. Pin p is channel 9 + p - 1 and sets bit p - 1, so pin 1 gives
    // 0x01 and pin 8 adds 0x80.
    auto logging = MakeDatalogging(9);
    logging->SetInputSourceOutput(&source, 1);
    EXPECT_EQ(channels()[1], 0x01) << "pin 1 is channel 9";
    logging->SetInputSourceOutput(&source, 8);
    EXPECT_EQ(channels()[1], 0x81) << "pin 8 is channel 16";
    logging->SetInputSourceOutput(&source, 0);
    logging->SetInputSourceOutput(&source, 9);
    EXPECT_EQ(channels(), (std::array<std::uint8_t, 3>{0, 0x81, 0})) << "logic inputs set nothing";

    logging->Disconnect(8, kPinGroupInput, logging->GetInputCell(8));
    EXPECT_EQ(channels()[1], 0x01);

    logging->ClearGroupChannels(9);
    EXPECT_EQ(channels()[1], 0x00);
    // Channel 20 is the fourth of the group starting at 17, so it sets bit 3 of the third byte,
    // which is 0x08.
    logging->SetChannel(20, 0, 1);
    EXPECT_EQ(channels()[2], 0x08);

    auto unset = MakeDatalogging(0);
    unset->SetInputSourceOutput(&source, 1);
    // The bit of channel 20 set above is still there; connecting a pin of the block without a
    // group adds nothing to it.
    EXPECT_EQ(channels(), (std::array<std::uint8_t, 3>{0, 0, 0x08})) << "no group, no channel";
}

TEST_F(FctMessageTest, PeriodFloorAfterLoading)
{
    // A period of 5 is raised to the floor of 10, while 0 is kept and not raised. The pairs 10 and
    // 11 check the border.
    for (const auto& [stored, loaded] : std::vector<std::pair<int, int>>{{5, 10}, {0, 0}, {10, 10}, {11, 11}}) {
        SCOPED_TRACE(stored);
        auto logging = MakeDatalogging(1);
        logging->SetParamValue(1, stored);
        const QByteArray bytes = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { logging->Serialize(s); });
        auto copy = Create(144);
        ASSERT_TRUE(copy->TryCreateInstance());
        // The header is skipped because the copy has already been created with its type. PostLoad
        // follows Serialize as in a real load, and the period is checked once both are done.
        ReadStream(bytes, {Medium::kFile, 4, 71}, [&](CBaseBuffer& s) {
            SkipBlockHeader(s);
            copy->Serialize(s);
            copy->PostLoad(s);
        });
        EXPECT_EQ(copy->GetParamValue(1), loaded);
        EXPECT_EQ(copy->GetParamValue(0), 1);
    }
}

TEST_F(FctMessageTest, MessagePageOnlyForCommunicatingControllers)
{
    // Adds a controller that the test can swap, since the communication variant decides whether a
    // message page is shown.
    struct ControllerDocument : NetworkDocument {
        const CDevVexa* GetControllerDescription() const override { return controller; }
        const CDevVexa* controller = nullptr;
    } doc;
    doc.blockList = &list;
    list.document = &doc;
    doc.carte.datalogToFile = 1;
    doc.carte.datalogPeriodic = 0;
    SetActiveProjetDoc(&doc);
    const auto controller = std::make_shared<CDevVexa>();
    doc.controller = controller.get();

    // Variants 1 to 4 get the message page. 1, 3 and 4 lie inside the range, 0 and 6 on either
    // side of it.
    for (const int variant : {0, 1, 3, 4, 6}) {
        SCOPED_TRACE(variant);
        controller->SetCommVariant(variant);
        for (const std::uint16_t type : {105, 144}) {
            // The record of created pages grows with each dialog, so it is emptied to keep the
            // counts below to one block.
            pages.made.clear();
            auto block = Create(type);
            block->ShowParamDialog(0);
            const bool message = variant >= 1 && variant <= 4;
            ASSERT_EQ(pages.made.size(), message ? 2u : 1u);
            EXPECT_EQ(pages.made[0].className, type == 105 ? "CIhmParamFbdEvent" : "CIhmParamFbdDatalogging");
            EXPECT_EQ(pages.made[0].settings.datalogPeriod, type == 144);
            EXPECT_EQ(pages.made[0].settings.messagePageFollows, message);
            EXPECT_EQ(pages.made[0].settings.rangeChoices != nullptr, true);
            if (message) {
                EXPECT_EQ(pages.made[1].className, "CIhmParamMessage");
                EXPECT_EQ(pages.made[1].settings.messageFirstFlag, type == 105 ? 0 : 1);
                EXPECT_EQ(pages.made[1].settings.messageMode, variant);
            }
        }
    }
    // The local document ends with this test, so the active document is set back before its
    // pointer becomes invalid.
    SetActiveProjetDoc(&netDoc);
}

TEST_F(FctMessageTest, DetailsOfEventAndDataloggingBlocks)
{
    // Data logging with a 5 s period shows ten seconds; an FTP message is one line.
    netDoc.carte.datalogToFile = 1;
    // The block is made after the file option is set, because the kind of its message is chosen
    // when it is created.
    auto logging = MakeDatalogging(0);
    logging->SetParamValue(1, 5);
    RecordingSurface dc;
    logging->DrawDetails(dc, {0, 0, 0, 0});
    std::vector<QString> texts;
    for (const auto& text : dc.texts)
        texts.push_back(text.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("00:00::10")), texts.end());
    EXPECT_EQ(texts.back(), QStringLiteral("Message : FTP"));
    EXPECT_EQ(std::uint32_t{logging->GetRecord().Kind}, 4u) << "made for a data-log file";
    // Measuring must end exactly below the last line drawn; otherwise the frame around the details
    // would not fit the text.
    const k52::platform::SurfaceRect measured = logging->MeasureDetails(dc, {0, 0, 0, 0});
    EXPECT_EQ(measured.bottom, dc.texts.back().y + RecordingSurface::kCharHeight);

    // An event with address 3 and its data 1 used: name line then data line.
    std::vector<EventLabelText> labels(24);
    // Entry 2 belongs to address 3, the address of the event made below.
    labels[2].name = QStringLiteral("Surchauffe");
    labels[2].data1 = {QStringLiteral("Temp"), 0, QStringLiteral("C"), 1};
    auto event = MakeEvent(3);
    event->SetEventLabels(labels, false);
    // The connected input makes the event show its data line, which is named after the address and
    // the data number: "EVENT_3_1".
    event->SetInputSourceOutput(&source, 1);
    RecordingSurface eventDc;
    event->DrawDetails(eventDc, {0, 0, 0, 0});
    std::vector<QString> eventTexts;
    for (const auto& text : eventDc.texts)
        eventTexts.push_back(text.text);
    const auto name = std::find(eventTexts.begin(), eventTexts.end(), QStringLiteral("EVENT_3"));
    // Stops the test if the name is missing, since the next line reads the text drawn directly
    // after it.
    ASSERT_NE(name, eventTexts.end());
    EXPECT_EQ(*(name + 1), QStringLiteral("Surchauffe"));
    const auto data = std::find(eventTexts.begin(), eventTexts.end(), QStringLiteral("EVENT_3_1"));
    ASSERT_NE(data, eventTexts.end());
    EXPECT_EQ(*(data + 1), QStringLiteral("Temp"));
}
