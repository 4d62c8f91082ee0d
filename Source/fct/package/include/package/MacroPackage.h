// One export of a library macro into a package (".mk7"), or one import of a
// package into the library.
#pragma once

#include "package/IdentiteMacro.h"

#include <QString>

#include <optional>

namespace k52::package {

inline constexpr std::uint32_t kTextExportFolderTitle = 41775;  // "Sélectionner le répertoire de destination..."

// What a package operation asks of the user, behind the window's choosers.
class IMacroPackageHost {
public:
    virtual ~IMacroPackageHost() = default;
    // The folder browser titled 41775, starting at `start`; none when cancelled.
    virtual std::optional<QString> BrowseExportFolder(const QString& start) = 0;
};

enum MacroPackageResult : int { kPackageDone = 0, kPackageFailed = 1, kPackageReplaced = 2, kPackageCancelled = 5 };

class MacroPackage {
public:
    explicit MacroPackage(IMacroPackageHost& host) : m_host(host) {}

    // The export folder remembered for the run (empty at start).
    static QString GetMacroLibraryPath();
    static void SetMacroLibraryPath(const QString& folder);

    void AddBlockIdentity(const CIdentiteFonctionMetier& block) { m_identity.blocks.push_back(block); }
    void ClearBlockList() { m_identity.blocks.clear(); }

    // Writes the identity into the macro folder and the folder's files into
    // "<chosen folder>/<identifier>.mk7": kPackageDone, kPackageFailed or
    // kPackageCancelled. A failure leaves no package behind.
    int Export(const QString& title, const QString& identifier, const QString& macroFolder,
               const QString& destination);

    const QString& GetUserFolder() const { return m_userFolder; }
    const QString& GetMacroName() const { return m_identifier; }
    const QString& GetTitle() const { return m_title; }
    const QString& GetFolder() const { return m_macroFolder; }
    const CIdentiteMacro& Identity() const { return m_identity; }

private:
    bool WriteIdentity();

    IMacroPackageHost& m_host;
    QString m_userFolder = QStringLiteral("K7User/");
    QString m_packagePath;
    QString m_identifier;
    QString m_title;
    QString m_macroFolder;
    CIdentiteMacro m_identity;
};

}  // namespace k52::package
