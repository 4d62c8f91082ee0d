// One export of a library macro into a package (".mk7"), or one import of a
// package into the library.
#pragma once

#include "package/IdentiteMacro.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QTemporaryDir;

namespace k52::package {

inline constexpr std::uint32_t kTextExportFolderTitle = 41775;  // "Sélectionner le répertoire de destination..."
inline constexpr std::uint32_t kTextPackageFilter = 41811;      // "Document vexa soft (.mk7)"
inline constexpr std::uint32_t kTextOldPackageFilter = 41757;   // "Document vexa soft K5 (.mk5)"
inline constexpr std::uint32_t kTextImportTitle = 35122;        // "I&mporter..."

// What the installed plug-in library of a block type reports of itself.
struct PluginBlockVersion {
    QString modelName;
    std::uint8_t modelMajor = 0;
    std::uint8_t modelMinor = 0;
    std::uint8_t modelBuild = 0;
    std::uint8_t libraryVersion = 0;
    std::uint8_t libraryIndex = 0;
};

// What a package operation asks of the window: the choosers, the plug-in
// libraries, and a document for loading macro bodies.
class IMacroPackageHost {
public:
    virtual ~IMacroPackageHost() = default;
    // The folder browser titled 41775, starting at `start`; none when cancelled.
    virtual std::optional<QString> BrowseExportFolder(const QString& start) = 0;
    // The open-file chooser of packages (".mk7", then ".mk5"), starting in
    // `start`; none when cancelled.
    virtual std::optional<QString> ChoosePackageFile(const QString& start) = 0;
    // The installed library of a plug-in block type; none when missing.
    virtual std::optional<PluginBlockVersion> FindPluginBlock(std::uint16_t type) = 0;
    // Macro bodies load into the active document: when there is none, the
    // host makes a temporary one current until EndBodyComparison.
    virtual void BeginBodyComparison() {}
    virtual void EndBodyComparison() {}
};

// The window's host of package operations (not owned); null before the
// window exists.
void SetMacroPackageHost(IMacroPackageHost* host);
IMacroPackageHost* GetMacroPackageHost();

enum MacroPackageResult : int { kPackageDone = 0, kPackageFailed = 1, kPackageReplaced = 2, kPackageCancelled = 5 };

// Results of CheckPackage.
enum PackageCheck : int {
    kCheckNew = 0,
    kCheckFailed = 1,
    kCheckReplace = 2,
    kCheckBlocksMissing = 3,
    kCheckIdentical = 4,
};

class MacroPackage {
public:
    explicit MacroPackage(IMacroPackageHost& host);
    virtual ~MacroPackage();

    // The export folder remembered for the run (empty at start).
    static QString GetMacroLibraryPath();
    static void SetMacroLibraryPath(const QString& folder);

    void AddBlockIdentity(const CIdentiteFonctionMetier& block) { m_identity.blocks.push_back(block); }
    // The identity of each block type of the list whose plug-in library is
    // installed (other types are built in and need nothing).
    void AddPluginBlocks(const std::vector<std::uint16_t>& types);
    void ClearBlockList() { m_identity.blocks.clear(); }

    // Writes the identity into the macro folder and the folder's files into
    // "<chosen folder>/<identifier>.mk7": kPackageDone, kPackageFailed or
    // kPackageCancelled. A failure leaves no package behind.
    int Export(const QString& title, const QString& identifier, const QString& macroFolder,
               const QString& destination);

    // Asks for a package starting in `initialFolder`, checks it and copies it
    // into the library: kPackageDone (new macro), kPackageReplaced,
    // kPackageCancelled (cancelled, or an identical macro is there) or
    // kPackageFailed. A failure leaves the library as it was.
    int Import(const QString& initialFolder);
    // The steps of Import, for its callers and tests.
    bool ChoosePackageFile();
    // Extracts the chosen package into a private temporary folder; false
    // when it cannot be read or is refused.
    bool UnzipToTemp();
    // Checks the extracted package against the workshop and the library.
    int CheckPackage();
    // Copies the extracted files into the library folder of the identity.
    bool CopyIntoLibrary();

    void SetPackagePath(const QString& path) { m_packagePath = path; }
    const QString& GetPackagePath() const { return m_packagePath; }
    // The folder the package was extracted into, empty before.
    QString GetTempFolder() const;

    const QString& GetUserFolder() const { return m_userFolder; }
    const QString& GetMacroName() const { return m_identifier; }
    const QString& GetTitle() const { return m_title; }
    const QString& GetFolder() const { return m_macroFolder; }
    const CIdentiteMacro& Identity() const { return m_identity; }

protected:
    // The file operations of the copy, replaceable to show their failures.
    virtual bool CopyOneFile(const QString& source, const QString& destination);
    // Puts the staged folder at `destination`: renamed there when nothing is
    // there, else exchanged with the folder there in one step.
    virtual bool SwapIntoPlace(const QString& staged, const QString& destination, bool exists);

private:
    bool WriteIdentity();
    QString Header() const;
    void ShowCheckError(const QString& text);
    bool ReadCheckedIdentity(CIdentiteMacro& identity);
    int CheckPluginBlocks(const CIdentiteMacro& identity);
    // Whether the workshop reads the package's body and finds in it, and in
    // its texts, the macro of `identifier`; told when it does not.
    bool CheckBody(const QString& identifier);
    int CompareWithLibrary(const CIdentiteMacro& identity);
    void ForgetReplacedWizard();

    IMacroPackageHost& m_host;
    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_tempFolder;
    // The wizard number of the macro an accepted replacement takes over.
    std::uint16_t m_replaced = 0;
    QString m_userFolder = QStringLiteral("K7User/");
    QString m_packagePath;
    QString m_identifier;
    QString m_title;
    QString m_macroFolder;
    CIdentiteMacro m_identity;
};

}  // namespace k52::package
