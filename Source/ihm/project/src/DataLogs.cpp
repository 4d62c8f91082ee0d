// Reading the data logs of the connected controller: only a controller
// whose software knows them, with a communication variant, and with a data
// log configured in its program.
#include <array>

#include "CarteFilleRecords.h"
#include "LoaderExchangeArea.h"
#include "base/BaseUserInteraction.h"
#include "base/ProgCarteFille.h"
#include "connexion/IdentiteCible.h"
#include "connexion/SessionComm.h"
#include "datalog/DatalogWorkshop.h"
#include "dev/DevVexa.h"
#include "dialogs/IhmDlgReadDatalog.h"
#include "dll/DllK52DC46.h"
#include "doc/DocLoaderImages.h"
#include "frame/IhmMainFrame.h"
#include "project/ControllerCommands.h"
#include "shell/FixedFields.h"
#include "shell/ProgramFolders.h"

namespace {
constexpr std::uint32_t kTextUpdateSoftware = 40037;
constexpr std::uint32_t kTextNoDataLogs = 40033;
// The controller software version (major, minor) in the version summary.
constexpr std::size_t kSoftwareMajor = 9;
constexpr std::size_t kSoftwareMinor = 10;
constexpr std::uint8_t kFirstMinorWithDataLogs = 4;
constexpr int kLocalEthernetVariant = 3;
constexpr std::size_t kNameOfEthernetController = 567;
constexpr std::size_t kNameOfOtherController = 659;
constexpr int kControllerNameLength = 18;
constexpr std::size_t kProgramMarkOffset = 250;
constexpr std::uint8_t kProgramMark = 'U';
constexpr std::size_t kDataLogSettingsOffset = 428;

// Gives an empty result as soon as one link is missing: no session manager, no loader orders, no
// device description, or a target that does not read as identified. The description and the
// version bytes come from two separate reads of the controller.
std::optional<IdentifiedController> IdentifyConnectedController()
{
    CGestSessionComm* sessions = GetGestSessionComm();
    IConnexionLoader* orders = sessions ? sessions->GetDllChargeur(nullptr) : nullptr;
    const CDevVexa* description = orders ? ReadDevCible(*orders, nullptr) : nullptr;
    if (!description)
        return std::nullopt;
    CIdentiteCible target;
    if (target.Read() != CIdentiteCible::kIdentified)
        return std::nullopt;
    IdentifiedController identified;
    identified.description = description;
    // std::copy checks no bounds, so identified.versions must have room for every byte of
    // baseVersions.
    std::copy(target.baseVersions.begin(), target.baseVersions.end(), identified.versions.begin());
    return identified;
}
}  // namespace

void CControllerCommands::ReadDataLogs()
{
    // The identifyController service, when set, replaces the direct reading entirely. Either
    // source ends the command without a message from here when it yields nothing.
    const std::optional<IdentifiedController> controller =
        m_services.identifyController ? m_services.identifyController() : IdentifyConnectedController();
    if (!controller || !controller->description)
        return;
    // Major 0 is refused whatever its minor number. With major 1, minor 3 is refused and minor 4
    // passes.
    if (controller->versions[kSoftwareMajor] == 0 || controller->versions[kSoftwareMinor] < kFirstMinorWithDataLogs) {
        MessageBoxId(kTextUpdateSoftware, kBaseMbOk);
        return;
    }
    const int variant = controller->description->GetCommVariant();
    if (!controller->description->IsGprsOrEthernetVariant()) {
        MessageBoxId(kTextNoDataLogs, kBaseMbOk);
        return;
    }
    CDllK52DC46* loader = m_frame.GetCurrentDllChargeur();
    if (!loader)
        return;
    CProgCarteFille board;
    CDocCarteFilleImage image(board);
    std::array<std::uint8_t, kConfigurationTableBytes> table{};
    std::int32_t result = kLoaderNoEntry;
    // The configuration table is read only once the program image has arrived, because || stops at
    // the first failure. Nothing below may use image or table unless both orders succeeded.
    if (!loader->Ordre79(kLoaderControllerOwn, &image, &result) ||
        !loader->ReadTabConf(kLoaderControllerOwn, table.data(), &result))
        return;
    // The name's place depends on the variant: 18 bytes from 567 for variant 3, from 659
    // otherwise. The table must therefore hold at least 677 bytes.
    const std::size_t nameOffset = variant == kLocalEthernetVariant ? kNameOfEthernetController : kNameOfOtherController;
    const QString name = BytesToCString(table.data() + nameOffset, kControllerNameLength);
    DatalogSettings settings{};
    // The settings are copied as raw bytes, so the layout of DatalogSettings must match the image
    // exactly. Adding or reordering a field there shifts the values read here.
    std::memcpy(&settings, image.FlatImage()->paramCF + kDataLogSettingsOffset, sizeof settings);
    // One non-zero channel group out of the three is enough to count as configured.
    const bool configured = settings.Channels1to8 != 0 || settings.Channels9to16 != 0 || settings.Channels17to24 != 0;
    if (!configured || table[kProgramMarkOffset] != kProgramMark) {
        MessageBoxId(kTextNoDataLogs, kBaseMbOk);
        return;
    }
    // The request points at the local settings, so the service must finish with them, or copy
    // them, before it returns.
    if (m_services.runDataLogDialog)
        m_services.runDataLogDialog({&settings, GetUserDataFolder(), name});
}

void RunReadDatalogDialog(const DataLogRequest& request)
{
    CIhmMainFrame* frame = GetMainFrame();
    CDllK52DC46* loader = frame ? frame->GetCurrentDllChargeur() : nullptr;
    if (!loader || !request.settings)
        return;
    // Declared before the dialog, so it is destroyed after it: the dialog keeps a pointer to this
    // controller while it runs.
    CWorkshopDatalogController controller(*loader);
    CIhmDlgReadDatalog dialog(GetAppMainWnd());
    dialog.SetSettings(*request.settings, request.settings->DecimalSeparator);
    dialog.SetBaseName(request.controllerName);
    dialog.SetDirectory(request.userFolder);
    dialog.SetController(&controller);
    dialog.DoModal();
}
