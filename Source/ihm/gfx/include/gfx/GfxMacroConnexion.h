// A pin of the macro itself, drawn on the edge of the macro view's sheet. It
// stands for one pin description of the macro definition (an external link
// to a pin of an inner block): values and names come from that inner pin.
// Linking a fresh one creates the macro pin; removing its link removes it.
#pragma once

#include "gfx/GfxConnexion.h"

class CFctLienExterne;
class CFctMacroDef;

class CGfxMacroConnexion : public CGfxConnexion {
public:
    static constexpr uint8_t kUnbound = 255;
    // The label area beside the pin, on the far side of the pin from the
    // sheet: in the view's margin, clear of the macro's content and of the
    // labels of the other edge.
    static constexpr int kLabelWidth = 110;
    static constexpr int kLabelGap = 6;

    CGfxMacroConnexion();  // kind 0x40800000: group and external group 255
    ~CGfxMacroConnexion() override;

    // The graphic part, group, index, kind cache, external group and name;
    // when storing, the link list and its subscribers follow.
    bool Serialize(CBaseBuffer& stream) override;
    // Finds the pin description again in the definition of its view.
    void PostLoad(CBaseBuffer& stream) override;
    void CopyFrom(const CBaseObjet& source) override;
    // Removing the link of a bound pin removes the macro pin everywhere.
    void OnSubscriberRemoved(CBaseAbonne* subscriber) override;
    int Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size) override;
    bool HitTest(BasePoint point) const override;
    void GetBoundingRect(BaseRect& rect, int depth) override;
    const QString* GetText() override;
    uint32_t GetMaskKind() const override { return 0; }
    void ApplyValueChange(int32_t mode, int documentMode) override;

    bool IsConnected() const override;
    int GetIndex() const override;
    int GetPinKind() const override;
    void ApplyKindStyle() override;
    void SetGroup(int) override {}
    S_CNX* GetOutputRecord() const override { return nullptr; }
    E_CNX* GetInputSourceRecord() const override { return nullptr; }
    PS_CNX* GetPsRecord() const override { return nullptr; }
    S_CNX* AddOutputDestination(E_CNX*) override { return nullptr; }
    E_CNX* ConnectSourcePs(PS_CNX*) override { return nullptr; }
    E_CNX* ConnectSourceOutput(S_CNX*) override { return nullptr; }
    PS_CNX* AddPsDestination(E_CNX*) override { return nullptr; }
    void Disconnect(const E_CNX*) override {}
    int32_t GetValue() const override;
    void SetValue(int32_t value) override;
    int32_t GetState() const override;
    void SetState(int32_t state) override;
    void NotifyBlock(int) override {}
    void SetName(const QString& name) override;
    QString MakeDefaultName() override;
    QString GetName() const override;
    void FreeName() override;
    // A macro input is forced where the program feeds it: the output linked
    // to that input of the macro the view shows.
    void ForceValue(int mode, int documentMode, bool noDialog) override;
    CGfxConnexion* GetForcedPin() override;

    // The inner block the pin stands for, null unbound or outside a
    // definition.
    CFctBase* GetInnerBlock() const;
    // The definition of the macro view holding the pin, or null.
    CFctMacroDef* GetMacroDef() const;
    // The name carried to the inner pin and the inputs it feeds; 0 unless
    // bound to an input with a list without text.
    int RenameInner(const QString& name);
    // Binds the pin to a description; a pin without name makes its default
    // one and the program's counter goes up.
    void AttachExternalLink(CFctLienExterne* link);
    void RefreshFromExternalLink();
    // A pin read without its view, which names the definition, finds the
    // description it stands for in the definition; true when it has one.
    bool BindToDefinition(CFctMacroDef& definition);
    void SetKindCache(uint32_t kind) { m_kindCache = kind; }
    uint32_t GetKindCache() const { return m_kindCache; }
    uint32_t GetExternalGroup() const { return m_externalGroup; }
    CFctLienExterne* GetExternalLink() const { return m_external; }
    BaseRect GetLabelArea() const;

protected:
    // The label written in its area, against the pin; a text longer than
    // the area ends in "..." (the invitation of a free pin always does),
    // and the pin's tooltip gives it whole.
    void DrawLabel(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;

private:
    friend CGfxMacroConnexion* CreateGfxMacroConnexion(int group, int index, BasePoint size, BasePoint topLeft);
    // Leaves its view list and publishers now; freed at the end of the
    // operation.
    void DetachAndDefer();

    CFctLienExterne* m_external = nullptr;
    mutable uint32_t m_kindCache = 0;
    uint32_t m_externalGroup = kUnbound;
    QString m_name;
};

// A macro pin of (group, index) at the corner with the size.
CGfxMacroConnexion* CreateGfxMacroConnexion(int group, int index, BasePoint size, BasePoint topLeft);
