// The macro package operations in the workshop's window: the host that
// gives them the window's choosers, the installed plug-in libraries and a
// document for macro bodies, and the import command's package record.
#pragma once

#include "package/MacroPackage.h"
#include "project/MacroPackageImport.h"

#include <functional>

namespace k52::ui {
class Document;
}

class CWorkshopMacroPackageHost : public k52::package::IMacroPackageHost {
public:
    // `makeDocument` makes a project document without a window, to be closed
    // through `closeDocument`.
    CWorkshopMacroPackageHost(std::function<k52::ui::Document*()> makeDocument,
                              std::function<void(k52::ui::Document*)> closeDocument);

    std::optional<QString> BrowseExportFolder(const QString& start) override;
    std::optional<QString> ChoosePackageFile(const QString& start) override;
    std::optional<k52::package::PluginBlockVersion> FindPluginBlock(std::uint16_t type) override;
    void BeginBodyComparison() override;
    void EndBodyComparison() override;

    // Installs the host and the import command's package maker; Uninstall
    // takes both away.
    void Install();
    void Uninstall();

private:
    std::function<k52::ui::Document*()> m_makeDocument;
    std::function<void(k52::ui::Document*)> m_closeDocument;
    k52::ui::Document* m_comparisonDocument = nullptr;
};

// The import command's view of a package import.
class CLibraryMacroPackage : public IMacroPackage {
public:
    explicit CLibraryMacroPackage(k52::package::IMacroPackageHost& host) : m_package(host) {}

    int Import(const QString& initialFolder) override { return m_package.Import(initialFolder); }
    QString GetUserFolder() const override { return m_package.GetUserFolder(); }
    QString GetMacroName() const override { return m_package.GetMacroName(); }
    QString GetFolder() const override { return m_package.GetFolder(); }
    QString GetPackageName() const override { return m_package.GetPackagePath(); }

private:
    k52::package::MacroPackage m_package;
};
