// The configuration of the controller's communication daughter board as a
// project keeps it: recipients, the 27 predefined messages, the e-mail, FTP
// and data-log settings, and the Modbus servers and client requests of the
// program. This is its data part and its stored form; the pages that edit
// it and the blocks that keep entries in it add their operations here.
#pragma once

#include "CarteFilleRecords.h"

#include <cstdint>
#include <map>
#include <memory>

class CBaseBuffer;
struct CarteFilleData;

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
    // name is not taken).
    void SetFromImage(const CarteFilleData& image);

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

private:
    void SerializeSmtp(CBaseBuffer& stream);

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
