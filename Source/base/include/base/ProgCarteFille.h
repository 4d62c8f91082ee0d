// The configuration of the controller's communication daughter board as a
// project keeps it: recipients, the 27 predefined messages, the e-mail, FTP
// and data-log settings, and the Modbus servers and client requests of the
// program. This is its data part and its stored form; the pages that edit
// it and the blocks that keep entries in it add their operations here.
#pragma once

#include "CarteFilleRecords.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <map>
#include <memory>

class CBaseAnnuaireDestinataire;
class CBaseBuffer;
struct CarteFilleData;

// What the image needs to know of the controller it is meant for.
struct CarteFilleController {
    // The remote-service (GPRS) variants send no equipment labels.
    bool gprsVariant = false;
};

class CProgCarteFille {
public:
    CProgCarteFille();
    virtual ~CProgCarteFille() = default;
    CProgCarteFille(const CProgCarteFille&) = delete;
    CProgCarteFille& operator=(const CProgCarteFille&) = delete;

    // Writes or reads the image in the project file.
    void Serialize(CBaseBuffer& stream);

    // Index of the sender of e-mails; 255 none.
    std::uint8_t GetSmtpRecipient() const { return m_smtpRecipient; }
    // An index other than 255 is taken only when a stored recipient has it;
    // every message in use then takes it as sender and reply address.
    void SetSmtpRecipient(std::uint8_t index);
    void ClearMessage(int index);

    // --- the flat image the loader's format converter exchanges
    // Copies the three zones into the image (its map handles stay as they are).
    void CopyZonesTo(CarteFilleData& image) const;
    // Takes an image received from the loader: recipients, messages (their
    // first sender becomes the e-mail sender), settings (the data-log file
    // name with them), and each Modbus map the image brings entries in.
    void SetFromImage(const CarteFilleData& image);
    // Takes another image's recipients, messages, settings, sender and
    // Modbus maps; the language and the two data-log modes stay.
    void Copy(const CProgCarteFille& other, bool takeSender);

    // The language index: 1 selects the comma column separator of the
    // data-log defaults.
    std::int32_t languageIndex = 0;
    std::int32_t datalogToFile = 0;
    std::int32_t datalogPeriodic = 1;

    RecipientZone& Recipients() { return m_recipients; }
    const RecipientZone& Recipients() const { return m_recipients; }
    MessageZone& Messages() { return m_messages; }
    const MessageZone& Messages() const { return m_messages; }
    SettingsZone& Settings() { return m_settings; }
    const SettingsZone& Settings() const { return m_settings; }
    std::map<std::uint32_t, std::unique_ptr<ModbusServerRecord>>& ModbusServers() { return m_servers; }
    std::map<std::uint32_t, std::unique_ptr<ModbusClientRecord>>& ModbusClients() { return m_clients; }
    const std::map<std::uint32_t, std::unique_ptr<ModbusServerRecord>>& ModbusServers() const { return m_servers; }
    const std::map<std::uint32_t, std::unique_ptr<ModbusClientRecord>>& ModbusClients() const { return m_clients; }

    // --- What the message, data-logging and Modbus client blocks use
    // (ProgCarteFilleBlocks.cpp).
    // 1 and a copy of entry `index` (defined or not); 0 past the table.
    int GetMessage(int index, MessageRecord& record) const;
    // Marks the entry defined, copies the record in and applies the sender.
    void SetMessage(const MessageRecord& record, int index);
    // 1 when the entry is free or differs from the record; 0 past the table.
    int CompareMessage(int index, const MessageRecord& record) const;
    // Sets (clear 0) or clears a data-log channel 1..24; others ignored.
    void SetDatalogChannel(int channel, int clear);
    // Empties the directory, then adds one recipient per stored recipient
    // with its position as index; returns 1.
    int RecipientsToDirectory(CBaseAnnuaireDestinataire& directory) const;
    // The id of a stored server of the same label and address (whose record
    // the given one replaces), else the smallest free id; 0 for null. The
    // image owns the record.
    std::uint32_t AddModbusServer(std::unique_ptr<ModbusServerRecord> record);
    const ModbusServerRecord* FindModbusServer(std::uint32_t id) const;
    int FindModbusServerByValue(const ModbusServerRecord& record) const;
    void RemoveModbusServer(std::uint32_t id);
    // 0 while a client request uses the server; else removes it and 1.
    int RemoveServerIfUnused(std::uint32_t id);
    // Stores the record under its block id; 0 for null.
    int AddModbusBlock(std::unique_ptr<ModbusClientRecord> record);
    const ModbusClientRecord* FindModbusBlock(std::uint32_t id) const;
    int HasModbusBlock(std::uint32_t id) const { return FindModbusBlock(id) != nullptr; }
    // 1 when a request was removed; with removeServer, its server too when
    // no other request uses it.
    int RemoveModbusBlock(std::uint32_t id, bool removeServer);
    int GetModbusServerCount() const { return static_cast<int>(m_servers.size()); }

    // --- Recipients (ProgCarteFilleRecipients.cpp)
    // Count, the 40 records and the check word.
    void SetRecipients(const RecipientZone& zone);
    // 0 when the 40 records are byte-identical, -1 otherwise.
    int CompareRecipients(const CProgCarteFille& other) const;
    // Stores the directory's first 40 recipients in order; 1 when it holds
    // an administrator.
    int RecipientsFromDirectory(const CBaseAnnuaireDestinataire& directory);
    // 1 when the stored recipients differ from the directory's (names
    // compared ignoring case).
    int CompareWithDirectory(const CBaseAnnuaireDestinataire& directory) const;
    // 1 when the sender or a destination of any message is the index.
    int IsRecipientUsed(std::uint8_t index) const;
    // Moves every reference to the index by delta (8-bit); 1 when one moved.
    int ShiftRecipientIndex(std::uint8_t index, int delta);
    // The stored recipients' count, never more than the 40 records.
    int GetRecipientCount() const;

    // --- Messages (ProgCarteFilleRecipients.cpp)
    // Slots, records and check word; with takeSender the first sender of
    // the records becomes the e-mail sender.
    void SetMessages(const MessageZone& zone, bool takeSender);
    // Defined messages of the kind; any kind 1..6 for a kind outside them.
    int CountMessagesOfKind(std::uint32_t kind) const;
    // Derives the two data-log modes from the data-logging messages; 0 when
    // those disagree.
    int ComputeMessageModes();
    // Brings the kinds of the data-logging records into line with the modes.
    void UpdateMessageModes();
    // SMS become e-mails where the controller has no GPRS; with GPRS every
    // equipment label tag becomes blanks. 1 when a body changed.
    int ReplaceLabelTags(const CarteFilleController* controller);

    // --- Settings (ProgCarteFilleSettings.cpp); a record has the block's layout.
    void SetSmtpSettings(const SmtpSettings& record);
    // As SetSmtpSettings, the last four bytes being a u16 port and a u16 time-out.
    void SetSmtpSettingsExtended(const SmtpSettings& record, std::uint16_t port, std::uint16_t timeout);
    void GetSmtpSettings(SmtpSettings& record) const;
    // 1 when the server, authentication, login or password differ.
    int CompareSmtpSettings(const SmtpSettings& record) const;
    // The same, the u16 port included.
    int CompareSmtpSettingsPort(const SmtpSettings& record) const;
    void SetFtpSettings(const FtpSettings& record);
    void GetFtpSettings(FtpSettings& record) const;
    // True when the SMTP or FTP password is set: the project file then
    // holds a secret in clear (the controller needs it as it is).
    bool HoldsPasswords() const;
    // Account and check word do not count.
    int CompareFtpSettings(const FtpSettings& record) const;
    // The file name is emptied, not taken.
    void SetDatalogSettings(const DatalogSettings& record);
    // A record read from the controller, taken whole with its file name:
    // the program read then compares equal to the controller's.
    void SetDatalogSettingsAsRead(const DatalogSettings& record);
    void GetDatalogSettings(DatalogSettings& record) const;
    // The check word does not count.
    int CompareDatalogSettings(const DatalogSettings& record) const;

    // --- Modbus maps (ProgCarteFilleSettings.cpp)
    void ClearModbusServers();
    void ClearModbusBlocks();
    // An empty map changes nothing; otherwise copies under the same keys.
    void SetModbusServers(const std::map<std::uint32_t, std::unique_ptr<ModbusServerRecord>>& servers);
    void SetModbusBlocks(const std::map<std::uint32_t, std::unique_ptr<ModbusClientRecord>>& clients);

private:
    void SerializeSmtp(CBaseBuffer& stream);
    void ResetRecipients();

    RecipientZone m_recipients{};
    MessageZone m_messages{};
    SettingsZone m_settings{};
    std::map<std::uint32_t, std::unique_ptr<ModbusServerRecord>> m_servers;
    std::map<std::uint32_t, std::unique_ptr<ModbusClientRecord>> m_clients;
    std::uint8_t m_smtpRecipient = kCarteFilleNone;
};

// A free message record: kind 255 (for a data-logging slot 4 to a file, 2
// otherwise), every other byte 0xFF.
void InitMessageRecord(MessageRecord& record, bool datalogSlot, bool toFile);
// Whether both requests exist and their five fields are equal.
bool CompareModbusBlock(const ModbusClientRecord* a, const ModbusClientRecord* b);

// The one writer of a server's label: the text in Windows-1252, at most 24
// bytes, then zeros (no terminator when full). Spaces given are kept, so
// every writer of the same text makes the same bytes.
void SetServerLabel(ModbusServerRecord& record, QStringView text);
// The label's text, up to its first zero byte.
QString GetServerLabel(const ModbusServerRecord& record);
