// The texts of the loader's results.
#include <cstring>

#include "CommEntries.h"
#include "dll/DllDC46.h"
#include "dll/DllCallHost.h"
#include "dll/DllTexts.h"
#include "platform/MessageBox.h"
#include "shell/FormatMessageText.h"

namespace {

constexpr std::uint32_t kErrorFormat = 37039;  // "%s\n(erreur n° DC46_%d)"
constexpr std::uint32_t kPortText = 37686;     // "Impossible d'ouvrir le port de communication %s. ..."

std::uint32_t TextOf(std::int32_t code)
{
    switch (code) {
    case 10: case 71: return 37040;
    case 12: return 37043;
    case 13: return 37050;
    case 14: return 37051;
    case 15: case 63: case 89: case 94: case 95: case 96: return 37052;
    case 16: return dlltext::kDllLoadError;
    case 17: return 37055;
    case 20: case 88: case 92: case 93: return 37041;
    case 23: return 37042;
    case 52: return 37053;
    case 53: return 37691;
    case 60: return 37046;
    case 61: return 37047;
    case 62: return 37048;
    case 86: return kPortText;
    default: return dlltext::kUnknownError;
    }
}

// The link's name: the controller's address on a network link, else the port.
QString LinkName(const CommLinkContext* link)
{
    if (!link)
        return {};
    if (link->LinkKind != kCommLinkSerial) {
        std::uint8_t bytes[4];
        std::memcpy(bytes, &link->IpAddress, sizeof bytes);
        return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
    }
    return QString::fromLatin1(link->PortCom, static_cast<qsizetype>(strnlen(link->PortCom, kCommPortNameMax)));
}

// The texts of the link's own causes, by cause code (CommEntries.h).
std::uint32_t CauseTextOf(std::int32_t cause)
{
    switch (cause) {
    case kCommCauseNothingListens: return 61150;
    case kCommCausePeerNotTls: return 61151;
    case kCommCauseCertificateUntrusted: return 61152;
    case kCommCauseNameDiffers: return 61153;
    case kCommCauseCredentials: return 61154;
    case kCommCauseNoAnswer: return 61155;
    case kCommCausePeerRefused: return 61156;
    case kCommCauseDeviceMissing: return 61157;
    case kCommCauseDeviceNotOpened: return 61158;
    case kCommCauseKeyExposed: return 61159;
    case kCommCausePeerWantsTls: return 61160;
    case kCommCausePeerNotController: return 61163;
    case kCommCausePeerGone: return 61164;
    case kCommCauseLineNotQuiet: return 61165;
    case kCommCauseNoPortName: return 61166;
    case kCommCauseTlsNotAgreed: return 61167;
    case kCommCauseCertificateExpired: return 61168;
    case kCommCauseCertificateNotYetValid: return 61169;
    case kCommCauseCertificateKeyRefused: return 61170;
    case kCommCauseLinkLost: return 61171;
    default: return 0;
    }
}

// The link library's own account of why the link failed, worded for the
// person; empty when the library has none to give.
QString LinkCauseText(std::int32_t code, const std::string& detail)
{
    const std::uint32_t textNumber = CauseTextOf(code);
    if (textNumber == 0)
        return {};
    const QStringList fields = QString::fromStdString(detail).split(u'\n');
    auto field = [&](qsizetype index) { return index < fields.size() ? fields[index] : QString(); };
    const QString text = DllText(textNumber);
    // The key's path is named twice: in the refusal and in the command that mends it.
    if (textNumber == 61159)
        return FormatMessageText(text, {field(0), field(0), field(1)});
    return FormatMessageText(text, {field(0), field(1), field(2)});
}

}  // namespace

int CDllDC46::ReportError(std::int32_t code, QString* text, std::uint32_t extraText)
{
    if (code == 0 || code == 21 || code == 22)
        return 1;
    QString message = DllText(TextOf(code));
    const QString linkName = LinkName(GetParamComm());
    if (code == 86)
        message = FormatMessageText(message, {linkName});
    // A link failure that the link library could explain is told by its cause,
    // under the code's own text: a link that could not be opened (86) and one
    // whose exchanges failed (10) must not read alike.
    if (code == 86 || code == 10) {
        LinkCause cause = LastLinkCause();
        // The box of a monitoring's failure: the cause the monitoring met.
        if (cause.code == kCommCauseNone) {
            const bool shown =
                !ReportsQuiet() && !DllCallCancelled() && (GetErrorDisplay() || ShownOnThisThread::Active());
            cause = SessionsCause(shown);
        }
        // A port given by a path has no name for the code's text, which
        // would then name nothing: its cause says what was wrong.
        if (const QString told = LinkCauseText(cause.code, cause.detail); !told.isEmpty())
            message = (code == 86 && linkName.isEmpty()) ? told : message + QStringLiteral("\n\n") + told;
    }
    if (text)
        *text = WithExtraText(message, extraText);
    // Failures that follow the person's cancel are no news to them.
    if (ReportsQuiet() || DllCallCancelled())
        return 0;
    return ShowError(kErrorFormat, message, code, extraText, k52::platform::kMbOk | k52::platform::kMbIconStop);
}
