// The document's communication daughter-board configuration, as the network,
// Modbus client, event and data-logging blocks use it: the 27-entry message
// table, the data-log channel bits, the Modbus server and client maps and the
// stored recipients. The project document gives its configuration through
// IFctDocument::GetCarteFille; without one, these blocks leave it alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CBaseAnnuaireDestinataire;

// One controller message (SMS, e-mail or FTP) as the table stores it.
inline constexpr std::size_t kMessageRecordSize = 593;
inline constexpr int kMessageTableEntries = 27;
inline constexpr int kMessageEventEntries = 24;
using MessageRecord = std::array<std::uint8_t, kMessageRecordSize>;

// Offsets and sizes of the record's fields.
inline constexpr std::size_t kMessageKindOffset = 0;
inline constexpr std::size_t kMessageOwnerOffset = 4;
inline constexpr std::size_t kMessageSenderOffset = 5;
inline constexpr std::size_t kMessageReplyOffset = 6;
inline constexpr std::size_t kMessageRecipientsOffset = 7;
inline constexpr std::size_t kMessageRecipientSlots = 10;
inline constexpr std::size_t kMessageSubjectOffset = 17;
inline constexpr std::size_t kMessageSubjectSize = 64;
inline constexpr std::size_t kMessageBodyOffset = 81;
inline constexpr std::size_t kMessageBodySize = 512;
inline constexpr std::uint32_t kMessageKindUnset = 255;

// A fresh record: kind 255, or for a data-logging entry 4 (FTP) when the data
// go to a file and 2 (e-mail) otherwise; every other byte 0xFF.
void InitMessageRecord(MessageRecord& record, bool datalogging, int toFile);
std::uint32_t GetMessageKind(const MessageRecord& record);
void SetMessageKind(MessageRecord& record, std::uint32_t kind);

// A Modbus TCP server that the COM 3 Modbus client blocks address.
struct FctModbusServer {
    std::uint8_t id = 0;
    std::array<std::uint8_t, 24> label{};   // 8-bit text, zero-padded
    std::uint32_t address = 0;              // IPv4, first number in the top byte
};

// The request of one COM 3 Modbus client block, keyed by its block id.
struct FctModbusClient {
    std::uint32_t blockId = 0;
    std::uint32_t serverId = 0;
    std::uint32_t address = 0;
    std::uint32_t quantity = 0;
    std::uint32_t functionCode = 0;
    friend bool operator==(const FctModbusClient&, const FctModbusClient&) = default;
};

// Whether both records exist and their five fields are equal.
bool CompareModbusBlock(const FctModbusClient* a, const FctModbusClient* b);

// The largest number of Modbus servers a program may address.
inline constexpr int kMaxModbusServers = 16;

class IFctCarteFille;
// The active document's configuration, or null.
IFctCarteFille* GetActiveCarteFille();

class IFctCarteFille {
public:
    virtual ~IFctCarteFille() = default;

    // The two message mode flags: data logged into a file, and sent periodically.
    virtual int GetDatalogToFile() const = 0;
    virtual int GetDatalogPeriodic() const = 0;

    // --- The message table (indexes 0 to 26; others refused).
    // 1 and the entry copied, 0 for an index out of the table.
    virtual int GetMessage(int index, MessageRecord& record) const = 0;
    // Marks the entry used, copies the record in and applies the sender.
    virtual void SetMessage(const MessageRecord& record, int index) = 0;
    virtual void ClearMessage(int index) = 0;
    // 1 when the entry is free or differs from the record.
    virtual int CompareMessage(int index, const MessageRecord& record) const = 0;

    // Sets (clear 0) or clears a data-log channel 1..24; others ignored.
    virtual void SetDatalogChannel(int channel, int clear) = 0;

    // Empties the directory and adds one recipient per stored recipient.
    virtual int RecipientsToDirectory(CBaseAnnuaireDestinataire& directory) const = 0;

    // --- Modbus maps.
    virtual const FctModbusClient* FindModbusBlock(std::uint32_t id) const = 0;
    // 1 when a record was removed; with removeServer, its server too when
    // no other record uses it.
    virtual int RemoveModbusBlock(std::uint32_t id, bool removeServer) = 0;
    // The id of the stored server equal to the record (same label and
    // address, replaced), else of the record stored under the first free id.
    virtual std::uint32_t AddModbusServer(const FctModbusServer& record) = 0;
    virtual int FindModbusServerByValue(const FctModbusServer& record) const = 0;
    virtual int AddModbusBlock(const FctModbusClient& record) = 0;
    virtual int GetModbusServerCount() const = 0;
};
