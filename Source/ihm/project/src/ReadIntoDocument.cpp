// What the document that a read opened or built takes of the read besides
// its program: names for the macros the controller keeps unnamed, the
// recipients, messages and settings of the communication board, and the
// equipment labels.
#include <cstddef>
#include <memory>
#include <vector>

#include "LoaderExchangeArea.h"
#include "base/BaseUserInteraction.h"
#include "base/FctLabelTable.h"
#include "base/ProgCarteFille.h"
#include "dev/DevVexa.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacroDef.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/ReadFromController.h"

namespace {
constexpr std::uint32_t kTextMacroComment = 41655;
constexpr std::uint32_t kTextTargetRecipients = 41962;
constexpr std::uint32_t kTextTakeNewParameters = 38096;

// A program read back carries no macro identifiers: each unnamed macro is
// named after its number. True when one was named.
bool NameUnnamedMacros(CIhmProjetDoc& document)
{
    auto* graph = dynamic_cast<CFctGraphe*>(document.GetGraphe());
    if (!graph)
        return false;
    bool named = false;
    for (CFctMacroDef* definition : graph->MacroDefs()) {
        if (!definition->GetIdentifier().isEmpty())
            continue;
        const QString number = QStringLiteral("%1").arg(definition->GetKey() & 0xFF, 3, 10, QLatin1Char('0'));
        definition->SetIdentifier(LoadResString(kTextMacroComment).replace(QStringLiteral("%03d"), number));
        definition->BuildPicture();
        definition->SetPictureIndexValue(0);
        named = true;
    }
    return named;
}

// The board's messages, settings, data-log modes and Modbus maps; its
// recipients are the caller's choice.
void TakeBoardSettings(CProgCarteFille& target, const CProgCarteFille& read)
{
    target.SetMessages(read.Messages(), true);
    target.SetSmtpSettings(read.Settings().Smtp);
    target.SetFtpSettings(read.Settings().Ftp);
    target.SetDatalogSettingsAsRead(read.Settings().Datalog);
    target.ComputeMessageModes();
    target.SetModbusServers(read.ModbusServers());
    target.SetModbusBlocks(read.ModbusClients());
}
// What the document's board and labels hold, to tell whether the read
// changed them.
std::vector<std::uint8_t> Snapshot(CIhmProjetDoc& document)
{
    std::vector<std::uint8_t> bytes;
    if (const CProgCarteFille* board = document.GetCarteFille()) {
        auto flat = std::make_unique<CarteFilleData>();
        board->CopyZonesTo(*flat);
        const auto* zones = reinterpret_cast<const std::uint8_t*>(flat.get());
        bytes.assign(zones, zones + offsetof(CarteFilleData, alignment));
    }
    const std::uint8_t* labels = document.GetLabelTable()->GetData();
    bytes.insert(bytes.end(), labels, labels + CFctLabelTable::kSize);
    return bytes;
}
}  // namespace

void CReadFromController::TakeReadIntoDocument(CIhmFrameProjetDoc& document, const ControllerRead& read,
                                               const CProgCarteFille* board, const CFctLabelTable* labels, bool built)
{
    CIhmProjetDoc& project = document;
    const std::vector<std::uint8_t> before = Snapshot(project);
    if (NameUnnamedMacros(project) || built) {
        if (project.GetProgramType() == static_cast<int>(kDocProgramFbd))
            project.ReportIncompatibleMacros();
    }
    CProgCarteFille* image = project.GetCarteFille();
    if (board && image) {
        const bool gprs = read.description && read.description->GetCommVariant() == kDevCommGprs;
        if (built) {
            image->SetRecipients(board->Recipients());
            if (gprs)
                project.SyncRecipientDirectory(true, false);
        } else if (gprs && image->CompareRecipients(*board) != 0 &&
                   MessageBoxId(kTextTargetRecipients, kBaseMbYesNo | kBaseMbIconQuestion) == kBaseIdYes) {
            image->SetRecipients(board->Recipients());
            project.SyncRecipientDirectory(true, false);
        }
        TakeBoardSettings(*image, *board);
    }
    if (labels && read.description && read.description->IsCommunicating()) {
        CFctLabelTable& own = *project.GetLabelTable();
        if (built || (own.Compare(*labels) != 0 &&
                      MessageBoxId(kTextTakeNewParameters, kBaseMbYesNo | kBaseMbIconQuestion) == kBaseIdYes))
            own.CopyFrom(*labels);
    }
    // An opened file may have been saved before: what it took since is
    // left to be saved.
    if (!built && Snapshot(project) != before)
        project.SetModifiedFlag(true);
}
