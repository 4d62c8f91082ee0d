// Checks of version numbers: whether a file, a controller, an extension, a
// firmware or a function-block library can be used together, each with its
// message to the user.
#pragma once

#include "doc/DocHosts.h"

#include <QString>

#include <cstdint>
#include <vector>

class CDevBase;
class CDevExtension;
class CDevVexa;

// Format versions of project files this workshop reads: below this one.
inline constexpr std::uint8_t kDocFirstUnknownFormatVersion = 72;

// Flags of the catalogue checks.
inline constexpr std::uint32_t kDocControllerNotInCatalogue = 1;
inline constexpr std::uint32_t kDocControllerCatalogueOlder = 2;
inline constexpr std::uint32_t kDocExtensionNotInCatalogue = 4;
inline constexpr std::uint32_t kDocExtensionCatalogueOlder = 8;

bool CheckFileVersion(std::uint8_t family, std::uint8_t formatVersion);
bool CheckFileVersionHeader(std::uint8_t releaseMajor, std::uint8_t releaseBuild, std::uint8_t family,
                            std::uint8_t formatVersion);
bool IsSameMajorVersion(std::uint16_t major1, std::uint16_t minor1, std::uint16_t major2, std::uint16_t minor2);
bool IsSameVersion(std::uint16_t major1, std::uint16_t minor1, std::uint16_t major2, std::uint16_t minor2);

// The program's controller against the catalogue entry of its reference,
// with the program's operating mode selected on that entry.
bool CheckControllerCatalogueVersion(const CDevVexa* program, std::uint16_t mode, bool show);
bool CheckControllerInCatalogue(const CDevVexa* program, std::uint32_t& flags, std::uint16_t mode);
bool CheckExtensionInCatalogue(const CDevExtension* program, std::uint32_t& flags);
bool CheckUploadedProgramVersion(std::uint8_t workshopMajor, std::uint8_t workshopMinor, std::uint8_t programMajor,
                                 std::uint8_t programMinor);

bool IsControllerSoftwareCompatible(const DocVersionSummary& summary, const CDevVexa& description);
bool IsExtensionSoftwareCompatible(const DocVersionSummary& summary, const CDevVexa& description);
bool IsExtensionModuleCompatible(const DocVersionSummary& summary, const CDevExtension& extension);

bool IsMetierBinaryCompatible(IDocPluginLibrary& library);
bool CheckMetierBinaries(const std::vector<IDocPluginLibrary*>& libraries, std::uint8_t firmwareMajor,
                         std::uint8_t firmwareMinor);

// FALSE whenever the versions differ; the answer (6 Yes to start with, 1 when
// silent, else the button chosen) tells the caller what to do.
bool CheckFirmwareUpdateVersion(std::uint8_t newMajor, std::uint8_t newMinor, std::uint8_t currentMajor,
                                std::uint8_t currentMinor, int& answer, bool forProgram, QString& text,
                                bool silent);
bool CheckFirmwareOfBinary(const CDevVexa& description, std::uint8_t currentMajor, std::uint8_t currentMinor,
                           int& answer, bool forProgram, QString& text);

void ReportIncompatibleTarget(const CDevBase& description, std::uint32_t number, std::uint32_t kind);
// Kind 2 for a controller, 8 for an extension.
void ReportMissingCatalogueEntry(const CDevBase& description, const DocIdentity* identity, int position, int kind);

// The connected controller against the program's description; the identity
// is read from the controller when none is given.
bool CheckTargetController(const CDevVexa* description, const DocIdentity* identity);
bool CheckTargetExtension(const CDevExtension* extension, const DocIdentity& identity, int position);
bool CheckTargetExtensions(const CDevVexa* description, const DocIdentity* identity);
