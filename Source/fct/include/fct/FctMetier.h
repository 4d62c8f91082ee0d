// Plug-in (metier) blocks: blocks whose type a function-block library
// implements. Their model, pins, pictures, parameter pages, summaries and
// checks come from the library through its bridge (fct/FctDllMetier.h).
#pragma once

#include "fct/FctBase.h"
#include "fct/FctDllMetier.h"
#include "fct/FctModelList.h"

#include <functional>
#include <memory>

// The per-type definition: the library's bridge (not owned) and the model
// record of the type (owned).
class CFctMetierDef {
public:
    explicit CFctMetierDef(IFctDllMetier* library) : m_library(library) {}
    ~CFctMetierDef();
    CFctMetierDef(const CFctMetierDef&) = delete;
    CFctMetierDef& operator=(const CFctMetierDef&) = delete;

    // 1 when the model is there (or there is no library to ask); 0 when the
    // model library refuses the type, the definition then has no model.
    int LoadModel();
    BlockModelRecord* GetModel() const { return m_model; }
    IFctDllMetier* GetLibrary() const { return m_library; }

private:
    BlockModelRecord* m_model = nullptr;
    IFctDllMetier* m_library = nullptr;
    std::uint32_t m_reserved = 0;
};

class CFctMetier : public CFctBase, public IFctPluginBlock {
public:
    // With `owns`, the block deletes the definition with itself.
    CFctMetier(CFctMetierDef* definition, bool owns);
    ~CFctMetier() override;

    // --- Block operations.
    bool Serialize(CBaseBuffer& stream) override;
    // The plug-in tail of the record: family word and instance key.
    void SerializeSpecific(CBaseBuffer& stream) override;
    std::uint16_t GetType() const override;
    void ShowParamDialog(std::uint8_t part) override;
    k52::platform::PictureHandle GetIconBitmap() override;
    k52::platform::PictureHandle GetPicture(int index) override;
    k52::platform::PictureHandle GetActivePicture(int index) override;
    bool HasActivePicture(int index) override;
    int GetPictureCount() override { return kMetierPicturesPerSet; }
    int GetPictureIndex() override { return 0; }
    QString GetName() override;
    QString GetChoiceName(std::uint8_t index) override;
    void SetFamily(std::uint32_t) override {}
    std::uint32_t GetFamily() const override { return kFamilyPlugin; }
    bool IsUnavailable() override;
    void CopyFrom(const CBaseObjet& source) override;
    int LoadModel() override;
    // Deletes the definition only when this block owns it.
    void FreeModel() override;
    BlockModelRecord* GetModel() const override;
    k52::platform::SurfaceRect MeasureParamSummary(k52::platform::IDrawSurface& dc,
                                                   const k52::platform::SurfaceRect& rect) override;
    void DrawParamSummary(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override;
    QString GetParamSummary() override;
    k52::platform::SurfaceRect MeasureDetails(k52::platform::IDrawSurface& dc,
                                              const k52::platform::SurfaceRect& rect) override;
    void DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) override;
    QString GetDetailsText() override;
    void GetOutputLabel(int i, QString& text) override;
    void GetPsLabel(int i, QString& text) override;

    // --- Operations of plug-in blocks.
    virtual QString GetDllParamSummary(bool summary);
    virtual k52::platform::SurfaceRect MeasureDllParamSummary(k52::platform::IDrawSurface& dc,
                                                              const k52::platform::SurfaceRect& rect, bool summary);
    virtual void DrawDllParamSummary(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect,
                                     bool summary);
    int CheckParamsWithDll() override;
    // The library's own page; 1 when applied (or with part 255, no dialog).
    virtual int ShowDllParamDialog(std::uint8_t part);
    // The dialog built from the library's parameter description.
    virtual int ShowDllInfo(std::uint8_t part);

    // The number under which the document keeps the block's variables: given
    // once (or again with `force`) when the library has a variable table.
    std::uint32_t AssignInstanceKey(bool force);
    std::uint32_t GetVariablesKey() const { return m_instanceKey; }
    bool IsConfigureAtPlacement() const { return m_configureAtPlacement != 0; }
    void SetConfigureAtPlacement(bool on) { m_configureAtPlacement = on ? 1 : 0; }
    CFctMetierDef* GetDefinition() const { return m_definition; }
    IFctDllMetier* GetLibrary() const { return m_definition ? m_definition->GetLibrary() : nullptr; }

    // --- What block lists ask of a plug-in block.
    // Byte 39 of the library's descriptor of the category; 0 without one.
    int GetSlotCount(int perfCategory) override;
    bool HoldsSlots() const override { return m_slotsHeld != 0; }
    void SetHoldsSlots(bool holds) override { m_slotsHeld = holds ? 1 : 0; }
    void TakeChannelNumber(int context) override;
    bool WantsConfigureAtPlacement() override { return IsConfigureAtPlacement(); }
    std::uint8_t GetInstanceKey() const override;
    QString GetBinaryFile(std::uint8_t deviceByte) override;

    // The extension index of an extension plug-in block: its parameter 0.
    static void SetExtensionIndex(CFctBase* block, std::uint8_t index);
    static std::uint8_t GetExtensionIndex(const CFctBase* block);

protected:
    // For the extension block, which frees its own definition first.
    void ReleaseDefinition();
    // The descriptor, when the library gives it.
    bool ReadDescriptor(FctMetierSimuDescriptor& descriptor) const;

private:
    std::uint32_t m_configureAtPlacement = 0;
    CFctMetierDef* m_definition = nullptr;
    std::uint32_t m_slotsHeld = 1;
    std::uint32_t m_instanceKey = 0;
    bool m_ownsDefinition = false;
};

// A plug-in block of an extension module: it owns its definition.
class CFctMetierExt : public CFctMetier {
public:
    explicit CFctMetierExt(CFctMetierDef* definition);
    ~CFctMetierExt() override;

    // The generic plug-in page alone over the parameter block; comments and
    // flags untouched. 1 when applied.
    virtual int ShowParamPages();
};

// A plug-in block of the type, sharing the model list's definition of the
// type when there is one. Never null unless memory is exhausted.
CFctMetier* CreateMetierFonction(std::uint16_t type, IFctDllMetier* library);
// An extension plug-in block with a definition of its own.
CFctMetierExt* CreateMetierBlock(std::uint16_t type, IFctDllMetier* library);

// Registers the plug-in creators with the block factory and the object
// loader; the plug-in manager's library handles are IFctDllMetier bridges.
void RegisterMetierCreators();
