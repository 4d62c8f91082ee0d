// The daughter-board configuration as the program's blocks use it: their
// message entries, the data-log channels, the Modbus servers and client
// requests, and the recipients as a directory.
#include "base/ProgCarteFille.h"

#include "base/BaseDestinataire.h"
#include "CarteFilleText.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsMessageIndex(int index)
{
    return index >= 0 && index < kCarteFilleMessages;
}

}  // namespace

// Returns 0 and leaves the record alone for an index out of range. An empty entry is still copied,
// as the reset record that ClearMessage left.
int CProgCarteFille::GetMessage(int index, MessageRecord& record) const
{
    if (!IsMessageIndex(index))
        return 0;
    record = m_messages.Messages[index];
    return 1;
}

void CProgCarteFille::SetMessage(const MessageRecord& record, int index)
{
    if (!IsMessageIndex(index))
        return;
    ClearMessage(index);
    m_messages.MessageSlots[index] = static_cast<std::uint8_t>(index);
    m_messages.Messages[index] = record;
    // Applying the sender again puts it into the new record, so sender and reply ids supplied by
    // the caller are replaced while the current sender is valid.
    SetSmtpRecipient(m_smtpRecipient);
}

// 1 means different. An empty entry differs from any record, and the comparison covers all bytes,
// including unused ones and the sender ids that SetMessage fills in.
int CProgCarteFille::CompareMessage(int index, const MessageRecord& record) const
{
    if (!IsMessageIndex(index))
        return 0;
    if (m_messages.MessageSlots[index] == kCarteFilleNone)
        return 1;
    return std::memcmp(&m_messages.Messages[index], &record, sizeof record) != 0 ? 1 : 0;
}

void CProgCarteFille::SetDatalogChannel(int channel, int clear)
{
    if (channel < 1 || channel > 24)
        return;
    DatalogSettings& datalog = m_settings.Datalog;
    std::uint8_t* bytes[] = {&datalog.Channels1to8, &datalog.Channels9to16, &datalog.Channels17to24};
    // Channels count from 1, eight to a byte: channel 10 is bit 1 (0x02) of Channels9to16.
    std::uint8_t& byte = *bytes[(channel - 1) / 8];
    const auto bit = static_cast<std::uint8_t>(1u << ((channel - 1) % 8));
    byte = clear ? static_cast<std::uint8_t>(byte & ~bit) : static_cast<std::uint8_t>(byte | bit);
}

int CProgCarteFille::RecipientsToDirectory(CBaseAnnuaireDestinataire& directory) const
{
    directory.DeleteAll();
    const int count = GetRecipientCount();
    for (int i = 0; i < count; ++i) {
        const RecipientRecord& stored = m_recipients.Recipients[i];
        auto* recipient = new CBaseDestinataire;
        // The index is the position in the recipient table, the same number that SetSmtpRecipient
        // takes.
        recipient->SetIndex(static_cast<std::uint8_t>(i));
        recipient->SetName(carte_fille_text::Read(stored.Name));
        recipient->SetPhone(carte_fille_text::Read(stored.Phone));
        recipient->SetEmail(carte_fille_text::Read(stored.Email));
        recipient->SetStatus(static_cast<std::uint8_t>(stored.Status & 0xFF));
        directory.Add(recipient);
    }
    return 1;
}

// A server with the same label and address keeps its id and has its record replaced; otherwise the
// lowest free id is used. Labels are compared over the whole field, so the bytes after the text
// count too.
std::uint32_t CProgCarteFille::AddModbusServer(std::unique_ptr<ModbusServerRecord> record)
{
    if (!record)
        return 0;
    std::uint32_t id = 0;
    bool found = false;
    for (const auto& [key, server] : m_servers) {
        if (std::memcmp(server->Label, record->Label, sizeof record->Label) == 0 &&
            server->Address == record->Address) {
            id = key;
            found = true;
            break;
        }
    }
    if (!found) {
        // This relies on keys in ascending order: with 0, 1 and 3 taken, id goes from 0 to 2 and
        // stays there, as 3 does not match.
        for (const auto& entry : m_servers) {
            if (entry.first == id)
                ++id;
        }
    }
    record->Id = static_cast<std::uint8_t>(id);
    m_servers[id] = std::move(record);
    return id;
}

const ModbusServerRecord* CProgCarteFille::FindModbusServer(std::uint32_t id) const
{
    // The low byte alone is looked up, so 0x105 finds server 5.
    const auto found = m_servers.find(id & 0xFF);
    return found == m_servers.end() ? nullptr : found->second.get();
}

int CProgCarteFille::FindModbusServerByValue(const ModbusServerRecord& record) const
{
    for (const auto& entry : m_servers) {
        const ModbusServerRecord& server = *entry.second;
        if (std::memcmp(server.Label, record.Label, sizeof record.Label) == 0 && server.Address == record.Address)
            return 1;
    }
    return 0;
}

void CProgCarteFille::RemoveModbusServer(std::uint32_t id)
{
    m_servers.erase(id);
}

// Returns 0 while a client request still refers to the server. An id that does not exist gives 1,
// as there is nothing left to remove.
int CProgCarteFille::RemoveServerIfUnused(std::uint32_t id)
{
    for (const auto& entry : m_clients) {
        if (entry.second->ServerId == id)
            return 0;
    }
    RemoveModbusServer(id);
    return 1;
}

int CProgCarteFille::AddModbusBlock(std::unique_ptr<ModbusClientRecord> record)
{
    if (!record)
        return 0;
    // The id is taken out before the record is handed over. A block already stored under it is
    // replaced.
    const std::uint32_t id = record->BlockId;
    m_clients[id] = std::move(record);
    return 1;
}

const ModbusClientRecord* CProgCarteFille::FindModbusBlock(std::uint32_t id) const
{
    const auto found = m_clients.find(id);
    return found == m_clients.end() ? nullptr : found->second.get();
}

int CProgCarteFille::RemoveModbusBlock(std::uint32_t id, bool removeServer)
{
    const auto found = m_clients.find(id);
    if (found == m_clients.end())
        return 0;
    // The server id is saved because erasing destroys the record. The erase has to come first, or
    // RemoveServerIfUnused would still find this block using the server.
    const std::uint32_t server = found->second->ServerId;
    m_clients.erase(found);
    if (removeServer)
        RemoveServerIfUnused(server);
    return 1;
}

bool CompareModbusBlock(const ModbusClientRecord* a, const ModbusClientRecord* b)
{
    // A null on either side, or on both, compares as not equal.
    return a && b && std::memcmp(a, b, sizeof *a) == 0;
}
