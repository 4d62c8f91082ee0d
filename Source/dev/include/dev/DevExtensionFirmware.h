// Firmware checks of an extension that need no exchange with the controller:
// the document's compatibility test asks them as much as the identification.
#pragma once

#include <array>
#include <cstdint>

class CDevExtension;

// A 24-byte version summary: bytes 3-5 the boot version, 9-11 the software.
using DevVersionSummary = std::array<std::uint8_t, 24>;

// True when the extension runs the "W3TN" firmware (ignoring case) and the
// summary's boot version is below 1.0.5.
bool IsOldExtensionFirmware(const CDevExtension* extension, const DevVersionSummary& summary);
// 1 when the base's software version (bytes 9 and 10) is at least 1.2.
int IsExtensionUpdatable(const DevVersionSummary& baseSummary);
