// The macro package record of an import as the import command sees it. The
// package reader (extraction into the macro library, refusing entry names
// that leave it) plugs in through SetMacroPackageMaker; without one the
// command finds the macro library missing and does nothing.
#pragma once

#include <functional>
#include <memory>

#include <QString>

class IMacroPackage {
public:
    // Results of Import.
    static constexpr int kImportedNew = 0;
    static constexpr int kFailed = 1;
    static constexpr int kImportedReplacing = 2;
    static constexpr int kNothingDone = 5;

    virtual ~IMacroPackage() = default;
    // Asks the user for a package, starting in `initialFolder`, and extracts it.
    virtual int Import(const QString& initialFolder) = 0;
    // The folder the user chose the package from.
    virtual QString GetUserFolder() const = 0;
    // The macro's identifier.
    virtual QString GetMacroName() const = 0;
    // The folder the macro was extracted to.
    virtual QString GetFolder() const = 0;
    // The package file's name.
    virtual QString GetPackageName() const = 0;
};

using MacroPackageMaker = std::function<std::unique_ptr<IMacroPackage>()>;
// Null takes the maker away.
void SetMacroPackageMaker(MacroPackageMaker maker);
std::unique_ptr<IMacroPackage> MakeMacroPackage();
