// The daughter-board's recipient and message zones between the workshop's
// image and the controller. The controller keeps a recipient's status and a
// message's kind in one byte where the image keeps a 32-bit word, so its
// records are three bytes shorter: 100-byte recipients, 590-byte messages.
// Every other field keeps its bytes; the check words travel as they are.
#include <cstring>

#include "CarteFilleRecords.h"
#include "Converter.h"

namespace dc49 {
namespace {

// The controller's records.
constexpr std::size_t kWireRecipient = sizeof(RecipientRecord) - sizeof(RecipientRecord::Status) + 1;
constexpr std::size_t kWireMessage = sizeof(MessageRecord) - sizeof(MessageRecord::Kind) + 1;
constexpr std::size_t kWireRecipientCheck = 1 + kCarteFilleRecipients * kWireRecipient;
constexpr std::size_t kWireMessageCheck = kCarteFilleMessages + kCarteFilleMessages * kWireMessage;
static_assert(kWireRecipient == 100 && kWireMessage == 590);
static_assert(kWireRecipientCheck + 2 == kCarteFilleContactBytes);
static_assert(kWireMessageCheck + 2 == kCarteFilleMessageBytes);

// The recipient's fields before its status, and the message's after its kind.
constexpr std::size_t kRecipientTexts = offsetof(RecipientRecord, Status);
constexpr std::size_t kMessageFields = sizeof(MessageRecord) - sizeof(MessageRecord::Kind);

} // namespace

void RecipientsToWire(const std::uint8_t* image, std::span<std::uint8_t, kCarteFilleContactBytes> wire)
{
    RecipientZone zone;
    std::memcpy(&zone, image, sizeof zone);
    wire[0] = zone.RecipientCount;
    for (int i = 0; i < kCarteFilleRecipients; ++i) {
        std::uint8_t* at = wire.data() + 1 + i * kWireRecipient;
        std::memcpy(at, &zone.Recipients[i], kRecipientTexts);
        at[kRecipientTexts] = static_cast<std::uint8_t>(zone.Recipients[i].Status);
    }
    std::memcpy(wire.data() + kWireRecipientCheck, &zone.RecipientCheck, 2);
}

void RecipientsFromWire(std::span<const std::uint8_t, kCarteFilleContactBytes> wire, std::uint8_t* image)
{
    RecipientZone zone;
    zone.RecipientCount = wire[0];
    for (int i = 0; i < kCarteFilleRecipients; ++i) {
        const std::uint8_t* at = wire.data() + 1 + i * kWireRecipient;
        std::memcpy(&zone.Recipients[i], at, kRecipientTexts);
        zone.Recipients[i].Status = at[kRecipientTexts];
    }
    std::memcpy(&zone.RecipientCheck, wire.data() + kWireRecipientCheck, 2);
    std::memcpy(image, &zone, sizeof zone);
}

void MessagesToWire(const std::uint8_t* image, std::span<std::uint8_t, kCarteFilleMessageBytes> wire)
{
    MessageZone zone;
    std::memcpy(&zone, image, sizeof zone);
    std::memcpy(wire.data(), zone.MessageSlots, kCarteFilleMessages);
    for (int i = 0; i < kCarteFilleMessages; ++i) {
        std::uint8_t* at = wire.data() + kCarteFilleMessages + i * kWireMessage;
        at[0] = static_cast<std::uint8_t>(zone.Messages[i].Kind);
        std::memcpy(at + 1, reinterpret_cast<const std::uint8_t*>(&zone.Messages[i]) + sizeof(MessageRecord::Kind),
                    kMessageFields);
    }
    std::memcpy(wire.data() + kWireMessageCheck, &zone.MessageCheck, 2);
}

void MessagesFromWire(std::span<const std::uint8_t, kCarteFilleMessageBytes> wire, std::uint8_t* image)
{
    MessageZone zone;
    std::memcpy(zone.MessageSlots, wire.data(), kCarteFilleMessages);
    for (int i = 0; i < kCarteFilleMessages; ++i) {
        const std::uint8_t* at = wire.data() + kCarteFilleMessages + i * kWireMessage;
        zone.Messages[i].Kind = at[0];
        std::memcpy(reinterpret_cast<std::uint8_t*>(&zone.Messages[i]) + sizeof(MessageRecord::Kind), at + 1,
                    kMessageFields);
    }
    std::memcpy(&zone.MessageCheck, wire.data() + kWireMessageCheck, 2);
    std::memcpy(image, &zone, sizeof zone);
}

} // namespace dc49
