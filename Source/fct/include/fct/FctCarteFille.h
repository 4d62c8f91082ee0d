// The document's communication daughter-board configuration as the network,
// Modbus client, event and data-logging blocks reach it. Without an active
// document or configuration, these blocks leave it alone.
#pragma once

#include "base/ProgCarteFille.h"

// The largest number of Modbus servers a program may address.
inline constexpr int kMaxModbusServers = 16;
// Entries of the message table that belong to the event blocks.
inline constexpr int kMessageEventEntries = 24;
// The cells of a message record's fields.
inline constexpr std::size_t kMessageRecipientSlots = sizeof(MessageRecord::Destinations);
inline constexpr std::size_t kMessageSubjectSize = sizeof(MessageRecord::Subject);
inline constexpr std::size_t kMessageBodySize = sizeof(MessageRecord::Body);

// The active document's configuration, or null.
CProgCarteFille* GetActiveCarteFille();
