// The element CONFIGURATION: the program configuration record (the packed
// header of ProgramTable.h, bytes 0 to 846) as 136 children in a fixed order.
// Bytes 346, 469 to 495 and 847 are not carried: the reader leaves them.
#pragma once

#include "instru/InstruAcqUnit.h"

#include <pugixml.hpp>

#include <cstdint>
#include <optional>

inline constexpr uint32_t kConfigurationRecordBytes = 848;
inline constexpr uint32_t kPasswordAttemptsOffset = 817;
inline constexpr int kTagPasswordAttempts = 66;

// Whether the daughter-board parameters hold a secret to mask: the controller
// is a GPRS variant (`gprs`; unknown: any variant) and its PIN or password is set.
bool IsDaughterBoardSecretSet(const uint8_t* paramCarteFille, std::optional<bool> gprs);

// `record` holds at least the 847 carried bytes. `gprs` comes from the
// controller's description (CDevVexa::IsGprsVariant) when the caller has one.
void WriteConfiguration(CInstruAcqUnit& unit, int kind, int code, const uint8_t* record,
                        const char* name = nullptr, std::optional<bool> gprs = {});
// TabIS185Pwd: the 6-byte password lock-out state; "..." when unchanged.
void WritePasswordAttempts(CInstruAcqUnit& unit, int kind, int code, const uint8_t* block,
                           const char* name = nullptr);

// Reads into an 848-byte record; false at the first child that fails.
bool ReadConfigurationElement(const pugi::xml_node& node, uint8_t* record);
bool ReadPasswordAttemptsElement(const pugi::xml_node& node, uint8_t* block);
