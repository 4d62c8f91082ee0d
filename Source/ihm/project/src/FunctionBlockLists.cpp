// The function-block library lists of the controller menu: those of the
// controller, and those the function bar shows ("FMVis.ini").
#include <QFile>

#include "fct/FctGestModele.h"
#include "frame/IhmMainFrame.h"
#include "platform/IniFile.h"
#include "project/ControllerCommands.h"
#include "shell/ProgramFolders.h"

namespace {
constexpr std::uint32_t kTextControllerListCaption = 36203;
constexpr std::uint32_t kTextControllerListText = 36202;
constexpr std::uint32_t kTextVisibleCaption = 36182;
constexpr std::uint32_t kTextVisibleText = 36183;
}  // namespace

// The service both fills the request and reports success; when it is missing or fails, no window
// opens. The list is read-only, so what the chooser returns is dropped.
void CControllerCommands::ShowControllerFunctionBlocks()
{
    MetierChoiceRequest request;
    if (!m_services.readControllerMetierList || !m_services.readControllerMetierList(request))
        return;
    request.caption = kTextControllerListCaption;
    request.text = kTextControllerListText;
    request.readOnly = true;
    if (m_services.chooseMetiers)
        m_services.chooseMetiers(request);
}

// The answer is matched to the blocks by position alone: entry i of the request, flag i of the
// answer and library i are the same block. Skipping or sorting entries while the request is filled
// would break this.
void CControllerCommands::ChooseVisibleFunctionBlocks()
{
    IFctPluginLibraries* libraries = GetFctPluginLibraries();
    if (!libraries)
        return;
    MetierChoiceRequest request;
    request.caption = kTextVisibleCaption;
    request.text = kTextVisibleText;
    for (int index = 0; index < libraries->GetLibraryCount(); ++index) {
        const std::uint16_t type = libraries->GetLibraryType(index);
        request.entries.push_back({type, IsPluginFunctionVisible(type)});
    }
    const std::optional<std::vector<bool>> chosen =
        m_services.chooseMetiers ? m_services.chooseMetiers(request) : std::nullopt;
    // No value means there is no choice to apply, and an answer of another length could not be
    // matched by position. Either way the file and the libraries stay as they were.
    if (!chosen || chosen->size() != request.entries.size())
        return;
    if (!EnsureUserDataFolder())
        return;
    const QString path = UserPluginVisibilityFile();
    for (std::size_t i = 0; i < request.entries.size(); ++i) {
        const bool visible = (*chosen)[i];
        // The key is the type padded with zeros to five digits, so type 42 is written under 00042.
        // A 16-bit type ends at 65535, so it never needs a sixth.
        k52::platform::WriteProfileString(path.toStdString(), u"FM",
                                          QString::asprintf("%05u", unsigned(request.entries[i].type)).toStdU16String(),
                                          visible ? u"TRUE" : u"FALSE");
        libraries->SetLibraryVisible(static_cast<int>(i), visible);
    }
    m_frame.RefreshFunctionBars();
    // The choice is the user's own.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}
