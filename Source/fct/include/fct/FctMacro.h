// A macro block: one block of the program that stands for a macro
// definition. Its type is the definition's key, its model and labels are the
// definition's, and it owns a private copy of the definition's blocks (its
// inner blocks, numbered macro number x 256 + their own low byte). Its pins
// alias the cells of the inner pins the definition exposes: connecting to a
// macro pin connects the inner block, and the macro never frees those cells.
#pragma once

#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"

#include <QString>

#include <cstdint>
#include <vector>

class CFctMacroDef;
class CFctLienExterne;

// A name an output or parameter output had before the model was rebuilt.
struct SDescESMac {
    int pinIndex = 0;
    int pinGroup = 0;  // 0 output, 2 parameter output
    QString name;
};

class CFctMacro : public CFctBase {
public:
    CFctMacro();
    ~CFctMacro() override;

    // --- Block operations.
    std::uint16_t GetType() const override;
    void ShowParamDialog(std::uint8_t pictureIndex) override;
    k52::platform::PictureHandle GetIconBitmap() override;
    // A resource bitmap (4146, the macro picture) through the block picture cache.
    k52::platform::PictureHandle GetTypeBitmap(std::uint32_t resource);
    k52::platform::PictureHandle GetPicture(int index) override;
    k52::platform::PictureHandle GetActivePicture(int index) override { return GetPicture(index); }
    bool HasActivePicture(int) override { return false; }
    int GetPictureCount() override { return 1; }
    int GetPictureIndex() override;
    QString GetName() override;
    QString GetChoiceName(std::uint8_t) override { return GetName(); }
    void SetFamily(std::uint32_t) override {}
    std::uint32_t GetFamily() const override { return kFamilyMacro; }
    int LoadModel() override;
    void FreeModel() override;
    void InitInstance() override;
    void GetOutputRange(int i, std::int32_t& min, std::int32_t& max) const override;
    void GetPsRange(int i, std::int32_t& min, std::int32_t& max) const override;
    QString GetParamSummary() override;
    void FreeInstance() override;
    E_CNX* SetInputSourcePs(PS_CNX* record, int i) override;
    E_CNX* SetInputSourceOutput(S_CNX* record, int i) override;
    S_CNX* AddOutputDestination(E_CNX* cell, int i) override;
    PS_CNX* AddPsDestination(E_CNX* cell, int i) override;
    IFctDocument* Disconnect(int index, int group, const E_CNX* key) override;
    BlockModelRecord* GetModel() const override;
    // Kept for a macro without definition; the graphics take the picture anew.
    void SetPictureIndex(int index) override;
    void RenumberInnerBlocks() override;
    IFctBlockList* GetInnerBlockList() override { return &m_inner; }
    IFctBlockList* GetDefinitionBlockList() override;

    // --- Stream form.
    bool Serialize(CBaseBuffer& stream) override;
    void PostLoad(CBaseBuffer& stream) override;
    // Read without a word on the parameter outputs: see the definition.
    void SerializeParams(CBaseBuffer& stream, bool quiet) override;
    // Read, and checked once the record has named its definition.
    int SerializeInputs(CBaseBuffer& stream) override;
    int SerializeOutputs(CBaseBuffer& stream) override;
    std::uint32_t GetStoredInnerListId() const override { return m_storedInnerListId; }
    void SetDefinition(CBaseObjet* definition) override;

    // --- Labels from the definition.
    QString GetInputLabel(int i);
    QString GetOutputLabel(int i);
    QString GetPsLabel(int i);

    // --- The definition and the inner blocks.
    CFctMacroDef* GetMacroDef() const { return m_definition; }
    void SetMacroDef(CFctMacroDef* definition);
    CFctGestFonction& GetInnerList() { return m_inner; }
    const std::vector<std::uint16_t>& GetInnerTypes() const { return m_innerTypes; }
    // The inner block the definition exposes at (group, macro pin), with the
    // pin's description; null when either is missing.
    CFctBase* FindExposedBlock(int group, int macroPin, const CFctLienExterne** pin = nullptr) const;
    void BindPinsToInner();
    bool RenumberInnerByIndex(std::uint8_t lowByte, std::uint16_t offset, std::vector<CFctBase*>& done);
    void SyncFromDefinition();
    void CopyExecutionOrder();
    void BuildInnerLinks();

    // --- What the definition's own view shows of this macro.
    // Every notice also reaches the definition blocks that stand for inner
    // blocks and the connection points of the definition's view.
    void NotifyViews(int code, int argument) override;
    // The definition's blocks take this macro's parameters (all of them in
    // edition) and numbers, so that its view shows this macro.
    void SyncInnerParams();
    // The definition's blocks take this macro's running values.
    void CopyInnerValues();
    // The inner blocks take the definition blocks' comments, flags and pictures.
    void CopyInnerAppearance();
    // Display and text blocks of the definition show this macro's contents
    // and keep their own comment and display flags.
    void CopyDisplayBlocks();
    // The definition's inputs that are macro pins show this macro's sources.
    void CopyInnerInputSources();
    // Whether the definition's view shows this macro.
    bool IsShownInMacroView() const;
    // The connection points of one removed pin leave every view; the later
    // points of its group close the gap.
    void DeletePinConnexions(int group, int index);

    // --- Names kept while the definition rebuilds its model.
    void SavePinNames();
    void RestorePinNames(bool shift, int group, int removedIndex);
    const std::vector<SDescESMac>& GetSavedPinNames() const { return m_savedNames; }

private:
    // Takes the definition the record names when another one read with the
    // same key bound the macro.
    void BindStoredDefinition(CBaseBuffer& stream);

    std::vector<SDescESMac> m_savedNames;
    std::uint32_t m_storedDefinitionId = 0;
    std::uint32_t m_storedInnerListId = 0;
    std::vector<FctStoredPin> m_readInputs;   // read, not yet checked
    std::vector<FctStoredPin> m_readOutputs;
    bool m_postLoadDue = false;  // read and not yet post-loaded
    CFctMacroDef* m_definition = nullptr;
    CFctGestFonction m_inner;
    std::vector<std::uint16_t> m_innerTypes;
    int m_pictureIndex = 0;
};

// Registers the macro block with the block factory and the definition with
// the object loader.
void RegisterMacroClasses();
