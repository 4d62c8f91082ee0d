// The zones of the communication daughter-board configuration: recipients,
// messages and the e-mail, FTP and data-log settings. These bytes travel
// unchanged between the workshop, the loader's format converter and the
// trace; the message record is also what a message block keeps of its own.
#pragma once

#include <cstdint>

#include "K52Layout.h"

inline constexpr int kCarteFilleRecipients = 40;
inline constexpr int kCarteFilleMessages = 27;
// Slots 24 to 26 belong to the data-logging blocks.
inline constexpr int kCarteFilleFirstDatalogSlot = 24;
inline constexpr std::uint8_t kCarteFilleNone = 255;

#pragma pack(push, 1)

struct RecipientRecord {
    std::uint8_t Name[20];
    std::uint8_t Phone[15];
    std::uint8_t Email[64];
    std::uint32_t Status;  // 0 user, 1 operator, 2 administrator
};

struct RecipientZone {
    std::uint8_t RecipientCount;
    RecipientRecord Recipients[kCarteFilleRecipients];
    std::uint16_t RecipientCheck;
};

struct MessageRecord {
    std::uint32_t Kind;  // 255 free, 1 SMS, 2 e-mail, 3..6 data-log file
    std::uint8_t BlockNumber;
    std::uint8_t SenderId;
    std::uint8_t ReplyId;
    std::uint8_t Destinations[10];
    std::uint8_t Subject[64];
    std::uint8_t Body[512];
};

struct MessageZone {
    std::uint8_t MessageSlots[kCarteFilleMessages];
    MessageRecord Messages[kCarteFilleMessages];
    std::uint16_t MessageCheck;
};

struct SmtpSettings {
    std::uint8_t Server[128];
    std::uint8_t Auth;
    std::uint8_t Login[30];
    std::uint8_t Password[30];
    std::uint8_t Reserved;
    std::uint8_t TimeoutOrPort[4];
    std::uint16_t Check;
};

struct FtpSettings {
    std::uint8_t Host[128];
    std::uint8_t Login[30];
    std::uint8_t Password[30];
    std::uint8_t Account[30];
    std::uint8_t Timeout[5];
    std::uint8_t Mode;
    std::uint8_t Port[5];
    std::uint8_t Ssl;
    std::uint16_t Check;
};

struct DatalogSettings {
    std::uint8_t FileName[20];
    std::uint8_t Channels1to8;
    std::uint8_t Channels9to16;
    std::uint8_t Channels17to24;
    std::uint32_t Period;  // minutes
    std::uint8_t ColumnSeparator;
    std::uint8_t DecimalSeparator;
    std::uint16_t Check;
};

struct SettingsZone {
    SmtpSettings Smtp;
    FtpSettings Ftp;
    DatalogSettings Datalog;
};

struct ModbusServerRecord {
    std::uint8_t Id;
    std::uint8_t Label[24];
    std::uint32_t Address;  // IPv4, first dotted number in the most significant byte
};

struct ModbusClientRecord {
    std::uint32_t BlockId;
    std::uint32_t ServerId;
    std::uint32_t Address;
    std::uint32_t Quantity;
    std::uint32_t FunctionCode;
};

#pragma pack(pop)

K52_RECORD_SIZE(RecipientRecord, 103);
K52_RECORD_OFFSET(RecipientRecord, Email, 35);
K52_RECORD_OFFSET(RecipientRecord, Status, 99);
K52_RECORD_SIZE(RecipientZone, 4123);
K52_RECORD_OFFSET(RecipientZone, RecipientCheck, 4121);
K52_RECORD_SIZE(MessageRecord, 593);
K52_RECORD_OFFSET(MessageRecord, Subject, 17);
K52_RECORD_OFFSET(MessageRecord, Body, 81);
K52_RECORD_SIZE(MessageZone, 16040);
K52_RECORD_OFFSET(MessageZone, MessageCheck, 16038);
K52_RECORD_SIZE(SmtpSettings, 196);
K52_RECORD_OFFSET(SmtpSettings, TimeoutOrPort, 190);
K52_RECORD_SIZE(FtpSettings, 232);
K52_RECORD_OFFSET(FtpSettings, Port, 224);
K52_RECORD_SIZE(DatalogSettings, 31);
K52_RECORD_OFFSET(DatalogSettings, Period, 23);
K52_RECORD_SIZE(SettingsZone, 459);
K52_RECORD_OFFSET(SettingsZone, Datalog, 428);
K52_RECORD_SIZE(ModbusServerRecord, 29);
K52_RECORD_SIZE(ModbusClientRecord, 20);
