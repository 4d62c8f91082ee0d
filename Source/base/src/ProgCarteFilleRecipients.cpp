// The recipients of the daughter-board configuration and the 27 messages
// as a whole: copies, comparisons with a directory, references to a
// recipient, and the kinds of the data-logging messages.
#include "base/ProgCarteFille.h"

#include "base/BaseDestinataire.h"
#include "CarteFilleText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr std::uint32_t kKindSms = 1;
constexpr std::uint32_t kKindEmail = 2;
constexpr std::uint32_t kKindFileMailPeriodic = 3;
constexpr std::uint32_t kKindFileFtpPeriodic = 4;
constexpr std::uint32_t kKindFileMailTrigger = 5;
constexpr std::uint32_t kKindFileFtpTrigger = 6;

constexpr QByteArrayView kLabelTag = "<plab/>";
// An equipment label takes this many characters in a message.
constexpr qsizetype kLabelWidth = 18;

// The test is a range check, so the four file kinds must stay contiguous, from 3 to 6.
bool IsFileKind(std::uint32_t kind)
{
    return kind >= kKindFileMailPeriodic && kind <= kKindFileFtpTrigger;
}

bool IsTriggerKind(std::uint32_t kind)
{
    return kind == kKindFileMailTrigger || kind == kKindFileFtpTrigger;
}

// Maps a kind to the one that fits the wanted modes while keeping its transport: the mail kinds
// stay with mail, and what is left goes to SMS or FTP. SMS and FTP are each other's counterpart,
// so kind 1 becomes 4 for periodic files, 6 for triggered ones, and returns to 1 when files are
// turned off. An unknown kind such as 0 takes the SMS or FTP side too.
std::uint32_t KindForModes(std::uint32_t kind, bool toFile, bool periodic)
{
    if (!toFile) {
        if (kind == kKindSms || kind == kKindEmail)
            return kind;
        return kind == kKindFileMailPeriodic || kind == kKindFileMailTrigger ? kKindEmail : kKindSms;
    }
    if (periodic) {
        if (kind == kKindEmail || kind == kKindFileMailTrigger)
            return kKindFileMailPeriodic;
        return kind == kKindFileMailPeriodic ? kind : kKindFileFtpPeriodic;
    }
    if (kind == kKindEmail || kind == kKindFileMailPeriodic || kind == kKindFileMailTrigger)
        return kKindFileMailTrigger;
    return kKindFileFtpTrigger;
}

// Replaces the label tags of a body by blanks; false when it held none.
bool BlankLabelTags(std::uint8_t (&body)[512])
{
    // A body that fills all 512 bytes has no terminating zero, so the search is bounded and the
    // whole array then counts as text.
    const auto* begin = reinterpret_cast<const char*>(body);
    const auto* end = static_cast<const char*>(std::memchr(begin, 0, sizeof body));
    QByteArray text(begin, end ? end - begin : static_cast<qsizetype>(sizeof body));
    if (!text.contains(kLabelTag))
        return false;
    // Each tag of 7 characters grows to 18 blanks, so a text gains 11 bytes per tag and may
    // outgrow the field.
    text.replace(kLabelTag, QByteArray(kLabelWidth, ' '));
    // Trailing blanks go before the cut to size, so a tag at the very end leaves nothing behind.
    // The cast matters because isspace is undefined for negative char values.
    while (!text.isEmpty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.chop(1);
    // Clearing first leaves zeros behind a shorter text. The copy stops at 511 bytes to keep the
    // last zero: a text of 500 bytes with two tags grows to 522 and loses its last 11, unless
    // trimming already shortened it.
    std::memset(body, 0, sizeof body);
    std::memcpy(body, text.constData(), std::min<std::size_t>(text.size(), sizeof body - 1));
    return true;
}

}  // namespace

int CProgCarteFille::GetRecipientCount() const
{
    // An image from a controller may announce more than it can hold.
    return std::min<int>(m_recipients.RecipientCount, kCarteFilleRecipients);
}

void CProgCarteFille::SetRecipients(const RecipientZone& zone)
{
    m_recipients = zone;
}

// Compares the raw bytes of the whole table, unused records and bytes behind a terminating zero
// included, but not the announced count. The result is 0 or -1, where CompareWithDirectory answers
// 0 or 1.
int CProgCarteFille::CompareRecipients(const CProgCarteFille& other) const
{
    return std::memcmp(m_recipients.Recipients, other.m_recipients.Recipients, sizeof m_recipients.Recipients) == 0
               ? 0
               : -1;
}

// Rebuilds the table from the directory, up to its capacity. The result does not speak of the
// copy: it is 1 when the directory counts at least one administrator, else 0.
int CProgCarteFille::RecipientsFromDirectory(const CBaseAnnuaireDestinataire& directory)
{
    ResetRecipients();
    const int count = std::min(directory.GetCount(), kCarteFilleRecipients);
    int stored = 0;
    for (int i = 0; i < count; ++i) {
        const CBaseDestinataire* recipient = directory.GetAt(i);
        // Null entries leave no gap: an entry, a null and an entry fill records 0 and 1, and the
        // count becomes 2. A record's index can therefore differ from its place in the directory.
        if (!recipient)
            continue;
        RecipientRecord& record = m_recipients.Recipients[stored++];
        // Each text keeps a terminating zero in its field.
        carte_fille_text::Write(record.Name, sizeof record.Name, recipient->GetName(), sizeof record.Name - 1);
        carte_fille_text::Write(record.Phone, sizeof record.Phone, recipient->GetPhone(), sizeof record.Phone - 1);
        carte_fille_text::Write(record.Email, sizeof record.Email, recipient->GetEmail(), sizeof record.Email - 1);
        record.Status = recipient->GetStatus();
    }
    m_recipients.RecipientCount = static_cast<std::uint8_t>(stored);
    return directory.CountByStatus(CBaseDestinataire::kAdministrator) > 0 ? 1 : 0;
}

// Returns 0 when both sides hold the same recipients in the same order, 1 otherwise. Names are
// compared without regard to case, phone and e-mail exactly. Since the own count is capped, a
// directory larger than the table differs at once.
int CProgCarteFille::CompareWithDirectory(const CBaseAnnuaireDestinataire& directory) const
{
    const int count = GetRecipientCount();
    if (directory.GetCount() != count)
        return 1;
    for (int i = 0; i < count; ++i) {
        const RecipientRecord& record = m_recipients.Recipients[i];
        const CBaseDestinataire* recipient = directory.GetAt(i);
        if (!recipient || carte_fille_text::Read(record.Name).compare(recipient->GetName(), Qt::CaseInsensitive) != 0 ||
            carte_fille_text::Read(record.Phone) != recipient->GetPhone() ||
            carte_fille_text::Read(record.Email) != recipient->GetEmail() ||
            static_cast<std::uint8_t>(record.Status & 0xFF) != recipient->GetStatus())
            return 1;
    }
    return 0;
}

// A recipient is in use as the SMTP recipient or as a destination of a message. The search covers
// all message records without looking at their slot marks, so an undefined message can still hold
// a recipient.
int CProgCarteFille::IsRecipientUsed(std::uint8_t index) const
{
    if (m_smtpRecipient == index)
        return 1;
    for (const MessageRecord& message : m_messages.Messages) {
        if (std::find(std::begin(message.Destinations), std::end(message.Destinations), index) !=
            std::end(message.Destinations))
            return 1;
    }
    return 0;
}

// Redirects the references to one recipient and returns 1 if one was changed. To close the gap
// left by a removed recipient 3, call it with -1 for 4, then 5, and so on upwards; going
// downwards, 5 would become 4 and then move again with the real 4.
int CProgCarteFille::ShiftRecipientIndex(std::uint8_t index, int delta)
{
    // The sum is cut to 8 bits, so index 0 with delta -1 gives 255.
    const auto moved = static_cast<std::uint8_t>(index + delta);
    int changed = 0;
    for (MessageRecord& message : m_messages.Messages) {
        for (std::uint8_t& destination : message.Destinations) {
            if (destination == index) {
                destination = moved;
                changed = 1;
            }
        }
    }
    if (m_smtpRecipient == index) {
        SetSmtpRecipient(moved);
        // The setter's outcome is checked by reading the member back, so the change is reported
        // just when the new index is really in place.
        if (m_smtpRecipient == moved)
            changed = 1;
    }
    return changed;
}

// Replaces the messages as a whole. With takeSender, the first message that names a sender also
// decides the SMTP recipient; if no message does, the current one stays.
void CProgCarteFille::SetMessages(const MessageZone& zone, bool takeSender)
{
    m_messages = zone;
    if (!takeSender)
        return;
    for (const MessageRecord& message : m_messages.Messages) {
        if (message.SenderId != kCarteFilleNone) {
            SetSmtpRecipient(message.SenderId);
            return;
        }
    }
}

int CProgCarteFille::CountMessagesOfKind(std::uint32_t kind) const
{
    // A kind outside 1 to 6, such as 0, asks for all defined messages whose own kind is valid.
    const bool anyKind = kind < kKindSms || kind > kKindFileFtpTrigger;
    int count = 0;
    for (int i = 0; i < kCarteFilleMessages; ++i) {
        if (m_messages.MessageSlots[i] == kCarteFilleNone)
            continue;
        const std::uint32_t own = m_messages.Messages[i].Kind;
        if (anyKind ? (own >= kKindSms && own <= kKindFileFtpTrigger) : own == kind)
            ++count;
    }
    return count;
}

// Derives the two data-logging modes from the defined messages, the reverse of UpdateMessageModes.
// Returns 0 when file and non-file kinds are mixed, for instance two file messages out of three,
// and falls back to no file and periodic. With no message defined it sets the same modes but
// returns 1. A single trigger kind is enough to turn periodic off.
int CProgCarteFille::ComputeMessageModes()
{
    int defined = 0;
    int toFile = 0;
    bool onTrigger = false;
    for (int i = kCarteFilleFirstDatalogSlot; i < kCarteFilleMessages; ++i) {
        if (m_messages.MessageSlots[i] == kCarteFilleNone)
            continue;
        const std::uint32_t kind = m_messages.Messages[i].Kind;
        ++defined;
        toFile += IsFileKind(kind) ? 1 : 0;
        onTrigger = onTrigger || IsTriggerKind(kind);
    }
    if (toFile > 0 && toFile != defined) {
        datalogToFile = 0;
        datalogPeriodic = 1;
        return 0;
    }
    datalogToFile = toFile > 0 ? 1 : 0;
    datalogPeriodic = onTrigger ? 0 : 1;
    return 1;
}

// Rewrites the kind of undefined messages as well, so the slot mark, not the kind, tells whether a
// message exists.
void CProgCarteFille::UpdateMessageModes()
{
    for (int i = kCarteFilleFirstDatalogSlot; i < kCarteFilleMessages; ++i) {
        MessageRecord& message = m_messages.Messages[i];
        message.Kind = KindForModes(message.Kind, datalogToFile == 1, datalogPeriodic == 1);
    }
}

// Adapts the defined messages to the controller. Without the GPRS variant, SMS messages become
// e-mails and the tags stay in the bodies; with it, the tags are blanked. The result reports
// blanked tags only, so the change of kind returns 0.
int CProgCarteFille::ReplaceLabelTags(const CarteFilleController* controller)
{
    if (!controller)
        return 0;
    int changed = 0;
    for (int i = 0; i < kCarteFilleMessages; ++i) {
        if (m_messages.MessageSlots[i] == kCarteFilleNone)
            continue;
        MessageRecord& message = m_messages.Messages[i];
        if (!controller->gprsVariant) {
            if (message.Kind == kKindSms)
                message.Kind = kKindEmail;
        } else if (BlankLabelTags(message.Body)) {
            changed = 1;
        }
    }
    return controller->gprsVariant ? changed : 0;
}
