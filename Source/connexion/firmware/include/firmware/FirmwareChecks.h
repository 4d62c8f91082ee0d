// A chosen firmware package against the identified controller: which
// sections differ from the controller's software in their major or minor
// version, and what the user is told before the update.
#pragma once

#include <QString>

class CDevBinaireDevice;
class CIdentiteCible;

// Results of the checks.
inline constexpr int kFirmwareSame = 0;
inline constexpr int kFirmwareUnreadable = 1;
inline constexpr int kFirmwareNewer = 2;
inline constexpr int kFirmwareOlder = 3;

// 1 to go on: 0 goes on, 1 reports the corrupt file (37185), 2 and 3 ask
// whether to load newer (37551) or older (37553) software, any other kind
// reports the file (37095). Silent: 0, 2 and 3 go on, the others stop.
int FirmwareCheckMessage(int kind, const QString& fileName, bool silent);
// The base package: sections 1 to 4 against the boot loader, the software
// and, with a daughter board, the daughter board's versions; the status
// flags skip parts (bit 0 the software, bit 2 the daughter software, bit 3
// the daughter board) or the whole comparison (bit 1).
int CheckFirmwareVersions(const CIdentiteCible& identity, const CDevBinaireDevice* binary);
// An extension package (number 2 or 3): section 5 against the extension's
// software; flag 0x10 or 0x20 silences extension 2 or 3.
int CheckExtensionFirmware(const CIdentiteCible& identity, const CDevBinaireDevice* binary, int number);
