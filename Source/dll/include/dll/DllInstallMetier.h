// The start-up installer of plug-in libraries: removes the libraries the user
// chooses (after the uninstall marker) and installs delivered ones from
// "K7DC1ANew/" into "K7DC1A/".
#pragma once

#include <vector>

#include "dll/DllGestMetier.h"
#include "dll/DllMetierHost.h"

namespace dlltext {
inline constexpr std::uint32_t kMetierInstallTitle = 36187;
inline constexpr std::uint32_t kMetierInstallPrompt = 36188;
inline constexpr std::uint32_t kMetierUninstallPrompt = 36195;
inline constexpr std::uint32_t kMetierUninstallTitle = 36196;
inline constexpr std::uint32_t kMetierUninstallList = 36197;
inline constexpr std::uint32_t kMetierUninstallHeading = 36198;
inline constexpr std::uint32_t kMetierUninstallConfirm = 36199;
inline constexpr std::uint32_t kMetierAlreadyInstalled = 37167;
inline constexpr std::uint32_t kMetierInstallCancelled = 37168;
inline constexpr std::uint32_t kMetierInstallFailed = 37171;
inline constexpr std::uint32_t kMetierWithBinaries = 37179;
inline constexpr std::uint32_t kMetierWithoutBinary = 37180;
}  // namespace dlltext

class CDllInstallMetier {
public:
    // Loads the installed and the delivered libraries, without registering
    // their models.
    CDllInstallMetier(const QString& programFolder, IDllMetierHost& host, MetierCompatibility isCompatible);
    ~CDllInstallMetier();
    CDllInstallMetier(const CDllInstallMetier&) = delete;
    CDllInstallMetier& operator=(const CDllInstallMetier&) = delete;

    void RunUninstallDialog();
    void RunInstallDialog();

    CDllGestMetier& Installed() { return m_installed; }
    CDllGestMetier& New() { return m_new; }

private:
    void Install(const std::vector<CDllMetier*>& chosen);
    // Puts one library's folder in place of the installed one of its type:
    // moved beside it under a temporary name first, so that a failed move
    // leaves the installed library as it was.
    bool InstallFolder(const QString& source, std::uint16_t type);
    void DiscardNew();

    CDllGestMetier m_installed;
    CDllGestMetier m_new;
    std::vector<CDllMetier*> m_chosen;
    IDllMetierHost& m_host;
    MetierCompatibility m_isCompatible;
};
