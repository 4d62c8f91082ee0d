// The message part of the event and data-logging blocks.
#include "fct/blocks/FctMessageFBD.h"

#include "base/BaseDestinataire.h"
#include "base/BaseUserInteraction.h"
#include "display/IhmMessageCorps.h"
#include "display/IhmTextZone.h"
#include "fct/FctBase.h"
#include "fct/FctDrawHelpers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kTextMessage = 41957;        // "Message"
constexpr std::uint32_t kTextSms = 41959;            // "SMS"
constexpr std::uint32_t kTextEmail = 41525;          // "Email"
constexpr std::uint32_t kTextFtp = 35210;            // "FTP"
constexpr std::uint32_t kTextRecipients = 41520;     // "Annuaire des destinataires du programme"
constexpr std::uint32_t kTextName = 41404;           // "Nom"
constexpr std::uint32_t kTextPhone = 41944;          // "N° de téléphone"
constexpr std::uint32_t kTextEmailAddress = 41945;   // "Adresse email"
constexpr std::uint32_t kTextSubject = 41463;        // "Objet"
constexpr std::uint32_t kTextBody = 41462;           // "Corps"

constexpr std::uint16_t kTypeEvent = 105;
constexpr std::uint16_t kTypeDatalogging = 144;
constexpr int kIndent = 10;
constexpr int kTableRule = 1;

enum class Channel { kNone, kSms, kEmail, kFtp };

// A kind outside 1 to 6 gives kNone. That includes the 0xFF filling a new record starts with.
Channel ChannelOf(std::uint32_t kind)
{
    switch (kind) {
    case 1:
        return Channel::kSms;
    case 2:
    case 3:
    case 5:
        return Channel::kEmail;
    case 4:
    case 6:
        return Channel::kFtp;
    default:
        return Channel::kNone;
    }
}

bool IsTableIndex(int index)
{
    // Doubles as the test for an index that was never set, since callers of GetRecordIndex start
    // from -1.
    return index >= 0 && index < kCarteFilleMessages;
}

QString TrimRight(QString text)
{
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    return text;
}

// The date order of message variables: that of the active document.
int ActiveDateOrder()
{
    IFctDocument* document = GetActiveProjetDoc();
    if (!document)
        return -1;
    // Formats 1 and 2 pass through and any other becomes 0, so -1 stays reserved for the case
    // without an open document.
    const int format = document->GetDateFormat();
    return format == 1 || format == 2 ? format : 0;
}

// Variables of messages follow the active document's date order.
const bool g_dateOrderSource = [] {
    // Runs once during static initialisation. The bool only gives the call an initialiser to run
    // from.
    SetMessageDateOrderSource(&ActiveDateOrder);
    return true;
}();

}  // namespace

// Packs three choices into kinds 1 to 6. The flags pick the base 1, 3 or 5, and secondChoice moves
// it up by one: (0, 0, 0) gives 1, an SMS, while (1, 1, 1) gives 4, which ChannelOf maps to FTP.
// secondFlag counts only when firstFlag is 1.
std::uint32_t MessageTypeCode(int secondChoice, int firstFlag, int secondFlag)
{
    const std::uint32_t first = firstFlag != 1 ? 1 : secondFlag == 1 ? 3 : 5;
    return secondChoice ? first + 1 : first;
}

CFctMessageFBD::CFctMessageFBD()
{
    // 0xFF marks unused data throughout the record: FillRecipients passes over such slots, and the
    // subject and body readers stop at such a byte.
    std::memset(&m_record, 0xFF, sizeof m_record);
    (void)m_flag;
    (void)g_dateOrderSource;
}

void CFctMessageFBD::SetBlock(CFctBase* block)
{
    // A null block is ignored and the block and kind set earlier stay in force.
    if (!block)
        return;
    m_block = block;
    // Any other block type gives kNone, for which GetRecordIndex reports success without setting
    // an index.
    m_kind = block->GetType() == kTypeEvent ? kEvent : block->GetType() == kTypeDatalogging ? kDatalogging : kNone;
}

// Turns the block's message address into a place in the message table. A result of 0 means there
// is no block or no address. A result of 1 does not prove that index was set, because kNone leaves
// it untouched; callers therefore start it at -1 and test it with IsTableIndex.
int CFctMessageFBD::GetRecordIndex(int& index, bool query, bool remember)
{
    if (!m_block)
        return 0;
    if (m_kind == kNone)
        return 1;
    // Without a query the address of the last remembering call is used, and only its low byte
    // counts.
    int address = m_remembered & 0xFF;
    if (query) {
        address = QueryMessageAddress();
        if (remember)
            m_remembered = address;
    }
    if (address == 0)
        return 0;
    // Addresses start at 1. Event address 1 maps to index 0, and data-logging address 1 maps to
    // index 24, directly behind the places of event addresses 1 to 24.
    index = m_kind == kDatalogging ? address + 23 : address - 1;
    return 1;
}

void CFctMessageFBD::SetMessageType(int secondChoice, int firstFlag, int secondFlag)
{
    m_record.Kind = MessageTypeCode(secondChoice, firstFlag, secondFlag);
}

// Undoes MessageTypeCode in part: the even kinds report secondChoice as 1, and the result is the
// kind less one. Kind 4 gives 3 with secondChoice set.
int CFctMessageFBD::GetMessageType(int& secondChoice) const
{
    const std::uint32_t kind = m_record.Kind;
    secondChoice = kind == 2 || kind == 4 || kind == 6 ? 1 : 0;
    return static_cast<int>(kind) - 1;
}

void CFctMessageFBD::SetRecipients(CBaseGestObjet& recipients)
{
    // All slots are emptied first, so a list shorter than the last one leaves no old recipients
    // behind.
    std::memset(m_record.Destinations, 0xFF, sizeof m_record.Destinations);
    std::size_t slot = 0;
    CBasePos position = recipients.GetHeadPosition();
    // Recipients beyond the last slot are dropped. Objects of another class are passed over
    // without using up a slot.
    while (position && slot < kMessageRecipientSlots) {
        if (const auto* recipient = dynamic_cast<const CBaseDestinataire*>(recipients.GetNext(position)))
            m_record.Destinations[slot++] = recipient->GetIndex();
    }
}

// The record stores recipients by index only, so names, phone numbers and addresses are looked up
// in the active directory each time. An index the directory does not know is left out of the list.
void CFctMessageFBD::FillRecipients(CBaseGestObjet& recipients) const
{
    CBaseAnnuaireDestinataire directory;
    if (const CProgCarteFille* carte = GetActiveCarteFille())
        carte->RecipientsToDirectory(directory);
    recipients.DeleteAll();
    for (std::size_t slot = 0; slot < kMessageRecipientSlots; ++slot) {
        const std::uint8_t index = m_record.Destinations[slot];
        // An empty slot is skipped rather than ending the loop, so recipients behind a gap are
        // still found.
        if (index == 0xFF)
            continue;
        if (const CBaseDestinataire* found = directory.FindByIndex(index)) {
            // The entry found comes from the local directory, which ends with this method, so the
            // list is given a heap copy.
            auto* copy = new CBaseDestinataire;
            copy->CopyFrom(*found);
            recipients.Add(copy);
        }
    }
}

void CFctMessageFBD::SetSubject(const CIhmTextZone& zone)
{
    std::memset(m_record.Subject, 0xFF, sizeof m_record.Subject);
    const QString text = TrimRight(zone.GetText(zone.GetRect()));
    // The length counts the terminator: a zone with right 18 and a text of 5 characters give 6,
    // unless kMessageSubjectSize is smaller. The tightest of the three limits wins.
    const int field = std::min({zone.GetRect().right + 1, static_cast<int>(text.size()) + 1,
                                static_cast<int>(kMessageSubjectSize)});
    if (field <= 0)
        return;
    std::uint8_t* out = m_record.Subject;
    // The loop below stops one byte short of the field, so the last of these zeros remains as
    // terminator. Bytes behind the field keep 0xFF.
    std::fill_n(out, field, std::uint8_t{0});
    for (int i = 0; i < field - 1; ++i)
        out[i] = static_cast<std::uint8_t>(text[i].unicode() & 0xFF);
}

void CFctMessageFBD::SubjectToZone(CIhmTextZone& zone) const
{
    QString text;
    for (std::size_t i = 0; i < kMessageSubjectSize; ++i) {
        const std::uint8_t byte = m_record.Subject[i];
        // Either byte ends the text, so a subject that was never written reads as empty.
        if (byte == 0 || byte == 0xFF)
            break;
        text += QChar(byte);
    }
    zone.SetRectAndText(zone.GetRect(), text);
}

// Walks the stored bytes and the grid cells with two counters, because a tag usually takes a
// different number of bytes than its placeholder takes cells. A 12-byte tag with a placeholder of
// 5 moves position by 12 and cell by 5. The loop ends at whichever limit comes first.
void CFctMessageFBD::BodyToCorps(CIhmMessageCorps& body) const
{
    // The body keeps the rectangle it was made with.
    const TextZoneRect rect = body.GetRect();
    body.Clear();
    const auto* bytes = reinterpret_cast<const char*>(m_record.Body);
    QString text;
    std::size_t position = 0;
    int cell = 0;
    while (position < kMessageBodySize && cell < kMessageCells) {
        const auto byte = static_cast<std::uint8_t>(bytes[position]);
        if (byte == 0 || byte == 0xFF)
            break;
        // A '<' that does not start a readable tag falls through and is kept as an ordinary
        // character.
        if (byte == '<') {
            CIhmMessageVariable variable;
            const int consumed = variable.ParseTag(bytes + position, kMessageBodySize - position);
            if (consumed > 0) {
                body.AddVariable(variable, cell);
                const int cells = variable.GetPlaceholderLength();
                // Blanks hold the place of the variable, so that an index into the text stays
                // equal to the cell number.
                text += QString(cells, u' ');
                position += static_cast<std::size_t>(consumed);
                cell += cells;
                continue;
            }
        }
        text += QChar(byte);
        ++position;
        ++cell;
    }
    body.SetRectAndText(rect, text);
}

// The reverse of BodyToCorps: wherever a variable is placed, its tag is written in place of its
// placeholder characters. The text ends with a zero, and the rest of the field stays 0xFF.
void CFctMessageFBD::CorpsToBody(const CIhmMessageCorps& body)
{
    std::uint8_t* out = m_record.Body;
    std::fill_n(out, kMessageBodySize, std::uint8_t{0xFF});
    TextZoneRect rect = body.GetRect();
    const QString text = TrimRight(body.GetTextWithVars(rect));
    // The last byte of the field is kept for the terminator.
    const std::size_t limit = kMessageBodySize - 1;
    std::size_t position = 0;
    int i = 0;
    while (i < text.size() && position < limit) {
        const CMsgGridVar* placed = body.GetVarByKey(i);
        const QByteArray tag = placed ? placed->variable.GetTag() : QByteArray();
        if (!tag.isEmpty()) {
            const auto length = static_cast<std::size_t>(tag.size());
            // A tag is written whole or not at all. The first one that does not fit ends the body,
            // as a cut tag could not be parsed again.
            if (position + length > limit)
                break;
            std::memcpy(out + position, tag.constData(), length);
            position += length;
            // Steps over the placeholder in the text. The minimum of 1 keeps the loop moving when
            // a placeholder has no length.
            i += std::max(1, placed->variable.GetPlaceholderLength());
            continue;
        }
        out[position++] = static_cast<std::uint8_t>(text[i].unicode() & 0xFF);
        ++i;
    }
    // position never exceeds limit, so the terminator lies within the field even when the text
    // fills it.
    out[position] = 0;
}

void CFctMessageFBD::LoadRecord()
{
    int index = -1;
    CProgCarteFille* carte = GetActiveCarteFille();
    // Queries the address and remembers it, which lets StoreRecord work later without asking
    // again.
    if (GetRecordIndex(index, true, true) && IsTableIndex(index)) {
        m_loadedIndex = index;
        if (carte)
            carte->GetMessage(index, m_record);
        return;
    }
    // Reached when the block has no usable address: the record is filled with starting values
    // instead of table data, and m_loadedIndex is left alone.
    InitMessageRecord(m_record, m_kind == kDatalogging, carte && carte->datalogToFile == 1);
}

void CFctMessageFBD::StoreRecord()
{
    CProgCarteFille* carte = GetActiveCarteFille();
    int index = -1;
    // Uses the remembered address, so a record is normally loaded before it is stored.
    if (!carte || !GetRecordIndex(index, false, false) || !IsTableIndex(index))
        return;
    // A zero result from the comparison ends the call before the table is touched.
    if (!carte->CompareMessage(index, m_record))
        return;
    // The address has changed since loading, so the old place is emptied before the record goes to
    // the new one. Loaded at index 2 and now at event address 5, it clears 2 and writes 4.
    if (index != m_loadedIndex)
        carte->ClearMessage(m_loadedIndex);
    carte->SetMessage(m_record, index);
    m_loadedIndex = index;
}

// Asks for the address afresh, empties that place in the table and puts the record back to the
// unused state the constructor gives it.
void CFctMessageFBD::ReleaseRecord()
{
    CProgCarteFille* carte = GetActiveCarteFille();
    int index = -1;
    if (!carte || !GetRecordIndex(index, true, true) || !IsTableIndex(index))
        return;
    carte->ClearMessage(index);
    std::memset(&m_record, 0xFF, sizeof m_record);
}

void CFctMessageFBD::RemoveValueVariable(int number)
{
    // Loading first makes the edit start from the stored message and sets the address that
    // StoreRecord relies on.
    LoadRecord();
    CIhmMessageCorps body;
    BodyToCorps(body);
    for (int n = 0; n < body.GetVarCount(); ++n) {
        const CMsgGridVar* placed = body.GetVarAt(n);
        if (placed->variable.GetKind() != CIhmMessageVariable::kValue || placed->variable.GetNumber() != number)
            continue;
        // The body is changed here, so the loop is left right afterwards and placed is not used
        // again. One call removes one variable, the first that matches.
        body.ClearRect(placed->GetRect());
        CorpsToBody(body);
        StoreRecord();
        return;
    }
}

// --- Details section -----------------------------------------------------------------

k52::platform::SurfaceRect CFctMessageFBD::MeasureMessage(k52::platform::IDrawSurface& dc,
                                                          const k52::platform::SurfaceRect& rect)
{
    return LayoutMessage(dc, rect, false);
}

void CFctMessageFBD::DrawMessage(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect)
{
    LayoutMessage(dc, rect, true);
}

// Measuring and drawing share this one pass, so the two cannot drift apart in size. The draw flag
// only switches the output; y and widest advance the same way in both cases.
k52::platform::SurfaceRect CFctMessageFBD::LayoutMessage(k52::platform::IDrawSurface& dc,
                                                         const k52::platform::SurfaceRect& rect, bool draw)
{
    LoadRecord();
    int y = rect.top;
    int widest = 0;
    auto line = [&](const QString& text, int indent) {
        const std::u16string shown = text.toStdU16String();
        const k52::platform::SurfaceSize size = dc.MeasureText(shown);
        if (draw)
            dc.DrawText(rect.left + indent, y, shown);
        widest = std::max(widest, size.cx + indent);
        y += size.cy;
    };

    const Channel channel = ChannelOf(m_record.Kind);
    QString head = LoadResString(kTextMessage) + QStringLiteral(" : ");
    if (channel == Channel::kSms)
        head += LoadResString(kTextSms);
    else if (channel == Channel::kEmail)
        head += LoadResString(kTextEmail);
    else if (channel == Channel::kFtp)
        head += LoadResString(kTextFtp);
    line(head, 0);

    // An FTP message ends after its heading. With kNone the recipients and body are still shown,
    // and only e-mail adds the subject.
    if (channel != Channel::kFtp) {
        CBaseGestObjet recipients(true);
        FillRecipients(recipients);
        if (recipients.GetCount() > 0) {
            line(LoadResString(kTextRecipients), 0);
            // Tabs separate the cells and a line break ends each row, the form the table helpers
            // are given here.
            QString table = QStringLiteral("%1\t%2\t%3\n")
                                .arg(LoadResString(kTextName), LoadResString(kTextPhone),
                                     LoadResString(kTextEmailAddress));
            CBasePos position = recipients.GetHeadPosition();
            while (position) {
                if (const auto* recipient = dynamic_cast<const CBaseDestinataire*>(recipients.GetNext(position)))
                    table += QStringLiteral("%1\t%2\t%3\n")
                                 .arg(recipient->GetName(), recipient->GetPhone(), recipient->GetEmail());
            }
            // Measured even when drawing, since the target rectangle and the next line's position
            // both depend on the size.
            const k52::platform::SurfaceSize size = fct::MeasureTextTable(dc, table, kTableRule, false);
            if (draw)
                fct::DrawTextTable(dc, table, {rect.left + kIndent, y, rect.left + kIndent + size.cx, y + size.cy},
                                   kTableRule, false);
            widest = std::max(widest, size.cx + kIndent);
            y += size.cy;
        }
        if (channel == Channel::kEmail) {
            line(LoadResString(kTextSubject) + QStringLiteral(" :"), 0);
            CIhmTextZone subject;
            subject.SetRectAndText({0, 0, 18, 1}, {});
            SubjectToZone(subject);
            TextZoneRect all = subject.GetRect();
            line(TrimRight(subject.GetTextWithVars(all)), kIndent);
        }
        line(LoadResString(kTextBody) + QStringLiteral(" :"), 0);
        CIhmMessageCorps body;
        BodyToCorps(body);
        TextZoneRect all = body.GetRect();
        const QString text = TrimRight(body.GetTextWithVars(all));
        // The body is one run of characters without line breaks, so it is cut every
        // kMessageColumns characters to restore the rows of the grid.
        for (int start = 0; start < text.size(); start += kMessageColumns)
            line(text.mid(start, kMessageColumns), kIndent);
    }
    // The width never falls below that of the given rectangle, while the height is what the lines
    // used, whatever the rectangle's own height.
    return {rect.left, rect.top, rect.left + std::max(rect.Width(), widest), y};
}
