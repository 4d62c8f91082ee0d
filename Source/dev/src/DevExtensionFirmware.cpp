/*
 * Two threshold tests on a version summary, comparing the major byte before the lower ones at
 * fixed positions in the summary.
 */
#include "dev/DevExtensionFirmware.h"

#include "dev/DevExtension.h"

bool IsOldExtensionFirmware(const CDevExtension* extension, const DevVersionSummary& summary)
{
    if (!extension)
        return false;
    // The extension's firmware family names its operating software.
    if (extension->firmwareName.compare(QStringLiteral("W3TN"), Qt::CaseInsensitive) != 0)
        return false;
    const std::uint8_t major = summary[3], minor = summary[4], third = summary[5];
    // 1.0.4 and 0.9.0 count as old; 1.0.5 and 1.1.0 do not.
    return major == 0 || (major == 1 && minor == 0 && third < 5);
}

int IsExtensionUpdatable(const DevVersionSummary& baseSummary)
{
    const std::uint8_t major = baseSummary[9], minor = baseSummary[10];
    return (major > 1 || (major == 1 && minor >= 2)) ? 1 : 0;
}
