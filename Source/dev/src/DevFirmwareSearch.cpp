// The firmware binaries of the program folder that fit a controller or an extension.
#include "dev/DevBinaire.h"

#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "platform/Path.h"
#include "shell/ProgramFolders.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

QString FirmwareFileMask(const QString& firmware, unsigned first, unsigned second, unsigned mode, int digitPosition)
{
    QString pattern(10, u'?');
    if (digitPosition >= 0 && digitPosition < pattern.size())
        pattern[digitPosition] = QString::number(digitPosition).at(0);
    return QStringLiteral("%1_%2_?_??_%3_%4_%5.bk7").arg(firmware).arg(first).arg(second).arg(mode).arg(pattern);
}

QStringList ListFilesSorted(const QString& folder, const QString& mask)
{
    QString expression;
    // Characters other than ? and * are escaped, so the dot before the file extension matches a
    // dot and nothing else.
    for (const QChar c : mask)
        expression += c == u'?' ? QStringLiteral(".")
                      : c == u'*' ? QStringLiteral(".*")
                                  : QRegularExpression::escape(QString(c));
    // Anchored so that the whole file name must match, not just a part of it.
    const QRegularExpression matcher(QRegularExpression::anchoredPattern(expression),
                                     QRegularExpression::CaseInsensitiveOption);
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (matcher.match(name).hasMatch())
            paths.append(dir.filePath(name));
    }
    // Sorting by path makes the result independent of the order in which the directory was listed.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A request needs an extension or a controller, since without an extension the controller is
// dereferenced. FindFirmwareBinaries keeps to this by returning early when it has neither.
bool BinaryFitsDevice(const CDevBinaireDevice& binary, const DevFirmwareRequest& request)
{
    if (!binary.IsRead())
        return false;
    const std::uint8_t code = request.controller ? request.controller->GetHardwareCode() : 0;
    const auto row = [&](int section, std::uint8_t major, std::uint8_t minor) {
        DevSectionHeader wanted;
        wanted.hardwareCode = code;
        wanted.mode = static_cast<std::uint8_t>(request.mode);
        wanted.major = major;
        wanted.minor = minor;
        return binary.MatchSectionHeader(wanted, section);
    };
    // The extension takes precedence when a request carries both; the controller then contributes
    // its hardware code alone.
    if (request.extension) {
        const std::uint8_t* version = request.extension->Record().SoftwareVersion;
        return row(5, version[0], version[1]);
    }
    const DES_K7& record = request.controller->Record();
    bool fits = row(1, record.VersBootLoad, record.IdceBootLoad) && row(2, record.VersFW, record.IdceFW);
    // A communicating controller has a second pair of versions, so sections 3 and 4 must match in
    // addition to 1 and 2.
    if (request.controller->IsCommunicating())
        fits = fits && row(3, record.VersBootLoadFille, record.IdceBootLoadFille) &&
               row(4, record.VersFWFille, record.IdceFWFille);
    return fits;
}

std::vector<std::unique_ptr<CDevBinaireDevice>> FindFirmwareBinaries(const DevFirmwareRequest& request,
                                                                     bool withHeaders, DevBinaryLink link)
{
    std::vector<std::unique_ptr<CDevBinaireDevice>> found;
    QString firmware;
    unsigned first = 0;
    // Stays 0 for an extension request, so the mask then asks for 0 in the place of the hardware
    // code.
    unsigned second = 0;
    const CDevBase* device = nullptr;
    if (request.extension) {
        firmware = request.extension->GetFirmwareName();
        first = request.extension->Record().SoftwareVersion[0];
        device = request.extension;
    } else if (request.controller) {
        const CDevModeFonc* mode = request.controller->FindOperatingMode(request.mode, false);
        if (!mode)
            return found;
        firmware = mode->firmwareName;
        first = mode->baseFirmware[0];
        second = request.controller->GetHardwareCode();
        device = request.controller;
    } else {
        return found;
    }
    // The firmware name names one folder of the program folder, found whatever
    // its case; a name of several components (or none) finds nothing.
    if (firmware.isEmpty() || firmware.contains(u'/') || firmware.contains(u'\\'))
        return found;
    const auto folder = k52::platform::FindInFolder(GetExeDirectory().toStdString(), firmware.toStdString());
    if (!folder)
        return found;
    const QString mask = FirmwareFileMask(firmware, first, second, request.mode, request.digitPosition);
    for (const QString& path : ListFilesSorted(QString::fromStdString(folder->string()), mask)) {
        // The mask narrows by name, and the section headers then decide. A binary that does not
        // fit is destroyed at the end of its iteration; ownership of the others passes to the
        // caller, in path order.
        auto binary = std::make_unique<CDevBinaireDevice>(path, device, withHeaders, link);
        if (BinaryFitsDevice(*binary, request))
            found.push_back(std::move(binary));
    }
    return found;
}
