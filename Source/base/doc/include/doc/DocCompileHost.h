// What the program model's own compiles (a macro checked by compiling it)
// ask of the project: its compile option, its controller and extension
// records, and its views. The shell installs the host of the active
// document (SetFctCompileHost).
#pragma once

#include "fct/FctCompileServices.h"

class CIhmProjetDoc;

class CDocCompileHost : public IFctCompileHost {
public:
    explicit CDocCompileHost(CIhmProjetDoc& document) : m_document(document) {}

    int GetCompileOption() const override;
    const void* GetControllerDescription() const override;
    // The extension in a place of the controller (2 or 3), and the device of a
    // catalogue number beside them (only 3 is one: CDevVexa::FindExtensionNumber3).
    const void* GetExtension(int place) const override;
    const void* GetDevice(int number) const override;
    void ShowMacroView(CFctMacro* macro) override;
    void HighlightFlaggedBlock(CFctMacroDef* definition, std::uint16_t number) override;
    void PostPendingCommand() override;

private:
    CIhmProjetDoc& m_document;
};
