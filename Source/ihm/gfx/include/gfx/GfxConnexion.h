// The connection point of one pin of a block on a sheet: where links start
// and end. It knows its block and pin by (group, index), holds the link list
// of an output, draws the pin stub, its label and, while simulating or
// monitoring, its value box, and turns a click into a forcing of the pin.
#pragma once

#include "fct/FctConnexionPoint.h"
#include "gfx/GfxFctObject.h"
#include "gfx/GfxForme.h"
#include "gfx/GfxNote.h"

#include <QString>

#include <memory>
#include <optional>

struct E_CNX;
struct S_CNX;
struct PS_CNX;
class CFctBase;
class CGfxConnexionValue;
class CGfxGestLien;
class CGfxLien;

namespace gfxpin {
// Pin sizes of the block layout: side pins and the pins above and below.
inline constexpr int kSideWidth = 6;
inline constexpr int kSideHeight = 11;
inline constexpr int kVerticalWidth = 11;
inline constexpr int kVerticalHeight = 8;
// Pin kinds that change how a pin and its links look and behave.
inline constexpr int kKindLogic = 2;
inline constexpr int kKindFlow = 3;
inline constexpr int kKindAnalog16 = 5;
inline constexpr int kKindAnalog32 = 6;
// Pin states of a forced value.
inline bool IsForcedState(int32_t state)
{
    return state == 1 || state == 2;
}

// The look of a pin by kind, shared by block pins and macro pins.
struct PinStyle {
    uint8_t penWidth;
    bool filled;
    uint32_t fill;
};
PinStyle StyleOfKind(int kind);
}  // namespace gfxpin

class CGfxConnexion : public TGfxFctObject<CGfxForme>, public IFctGfxConnexion, public IFctConnexionPoint {
public:
    CGfxConnexion();  // kind 0x40000100: group 1, index 0, position -1
    // An output hands its links to its list, which goes with them; the
    // remaining followers (links) are deleted.
    ~CGfxConnexion() override;

    // The graphic part, group and index; outside project files the link
    // list with the links and their subscriber lists follow.
    bool Serialize(CBaseBuffer& stream) override;
    void CopyFrom(const CBaseObjet& source) override;
    void OnSubscriberRemoved(CBaseAbonne* subscriber) override;
    int Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size) override;
    bool HitTest(BasePoint point) const override;
    void GetBoundingRect(BaseRect& rect, int depth) override;
    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;
    const QString* GetText() override;
    void SetOwner(CBaseGestObjet* list, uint8_t flag) override;
    uint32_t GetMaskKind() const override;
    void ApplyValueChange(int32_t mode, int documentMode) override;
    void NotifyChanged(int depth, uint32_t value) override;

    // --- IFctGfxConnexion and IFctConnexionPoint.
    int GetPinGroup() const override { return m_group; }
    int GetPinIndex() const override { return m_index; }
    void SetVertical() override;
    void SetSequenceNumber(int number) override { m_position = number; }
    void RedrawConnexion(int depth, uint32_t value) override { NotifyChanged(depth, value); }
    bool AcceptAutoLabel(const QString& label) override;

    bool IsInput() const { return m_group == 1; }
    void SetLabelText(const QString& text) { m_label.SetText(text); }
    BasePoint GetAnchorPoint() const;
    void DeleteLinks();
    virtual bool IsConnected() const;
    void CreateLinkList();
    virtual int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    virtual int GetGroup() const { return m_group; }
    virtual void SetGroup(int group) { m_group = group; }
    int GetPosition() const { return m_position; }
    void SetPosition(int position) { m_position = position; }
    virtual int GetPinKind() const;
    virtual void ApplyKindStyle();
    BaseRect GetHitRect() const;
    uint32_t GetBlockFamily() const;
    // The pin's side letter: 'L', 'R', 'U' or 'D' ('L' without block).
    char GetSide() const;

    // The block's entries for this pin; null without block or entry.
    virtual S_CNX* GetOutputRecord() const;
    virtual E_CNX* GetInputSourceRecord() const;
    virtual PS_CNX* GetPsRecord() const;
    virtual S_CNX* AddOutputDestination(E_CNX* cell);
    virtual E_CNX* ConnectSourcePs(PS_CNX* record);
    virtual E_CNX* ConnectSourceOutput(S_CNX* record);
    virtual PS_CNX* AddPsDestination(E_CNX* cell);
    virtual void Disconnect(const E_CNX* record);

    virtual int32_t GetValue() const;
    // The value `view` shows: an output block's inputs show off while the
    // controller is in a power cut, as the controller's outputs then are.
    int32_t GetShownValue(IGfxDiagramView* view) const;
    virtual void SetValue(int32_t value);
    virtual int32_t GetState() const;
    virtual void SetState(int32_t state);
    virtual void NotifyBlock(int code);

    CGfxLien* GetFirstLink() const;
    CGfxConnexion* GetLinkedPin() const;
    virtual void SetName(const QString& name);
    // The default name from the program's label counter (not counted up).
    virtual QString MakeDefaultName();
    virtual QString GetName() const;
    virtual void FreeName();
    // An output's new name, carried to every input it feeds; 0 when it has
    // no block or no list.
    virtual int Rename(const QString& name);
    // Forces the pin's value: by kind, inverts, asks the on/off or the
    // analogue dialog; Cancel changes nothing.
    virtual void ForceValue(int mode, int documentMode, bool noDialog);
    // The pin whose value a forcing of this one changes: the pin itself; a
    // macro's pin answers what stands for it in the program, or null when
    // nothing does, and a forcing then has nothing to act on.
    virtual CGfxConnexion* GetForcedPin() { return this; }
    BasePoint GetLabelOffset() const;
    void LayoutLabel(k52::platform::IDrawSurface* surface, IGfxDiagramView* view, bool move);

    CFctBase* GetBlock() const { return m_block; }
    // The block graphic the pin follows, or null.
    CGfxObjet* GetBlockGraphic() const;
    CGfxGestLien* GetLinkList() const { return m_linkList; }
    CGfxConnexionValue* GetValueDisplay() const { return m_valueDisplay.get(); }
    // Whether the pin shows its value box in the view: in simulation and
    // monitoring, for every kind but the flow pins, beside an output or a
    // connected input.
    bool ShowsValueBox(IGfxDiagramView* view) const;
    // The value box when it shows in the view over the point, else null.
    CGfxConnexionValue* ValueBoxAt(BasePoint point, IGfxDiagramView* view) const;
    const BaseRect& GetLabelRect() const { return m_labelRect; }
    // The label rectangle kept to the pin's share of its block: its half for
    // a pin on the left or the right, the stretch up to the next pin of its
    // side for a pin above or below. The label is drawn there when it fits.
    BaseRect LabelRoom() const;
    // The box, in the view's client coordinates, that the label's text is
    // written in when the pin is drawn: its room's top left corner and the
    // text's size. None when the pin shows no label.
    std::optional<k52::platform::SurfaceRect> LabelTextBox(k52::platform::IDrawSurface& surface,
                                                           IGfxDiagramView* view);
    // The block, pin index and group a link or a view compares.
    struct LinkRef {
        CFctBase* block;
        int index;
        int group;
    };
    LinkRef GetLinkRef() const { return {m_block, GetIndex(), GetGroup()}; }

protected:
    explicit CGfxConnexion(uint32_t kind);
    // Whether the block's stream record writes the links with the pin.
    bool LinksGoWithPin(CBaseBuffer& stream) const;
    void SerializeListRecords(CBaseBuffer& stream, bool withLinks);
    void MakeValueDisplay();
    // Draws the stub and its arrow or V.
    void DrawStub(k52::platform::IDrawSurface& surface, IGfxDiagramView* view);
    // Writes the label where `LabelTextBox` places it.
    virtual void DrawLabel(k52::platform::IDrawSurface& surface, IGfxDiagramView* view);
    // The label text from the block: model name or label of the pin.
    QString LabelFromBlock(CFctBase* block, int index, int group) const;
    // The start text redraws and every input fed takes the name; the end
    // texts there redraw.
    void PassNameToDestinations(const QString& name);
    // Forcing forwarded to the source through a connected input in that view.
    void ForwardToSource(int32_t mode, int documentMode, uint32_t viewKind);

    std::unique_ptr<CGfxConnexionValue> m_valueDisplay;
    CGfxNote m_label;
    BaseRect m_labelRect{};
    int m_group = 1;
    int m_index = 0;
    int m_position = -1;
    CGfxGestLien* m_linkList = nullptr;
    CFctBase* m_block = nullptr;
};

// A connection point at the corner with the size; group, index, position.
CGfxConnexion* CreateGfxConnexion(int group, int index, int position, BasePoint size, BasePoint topLeft);
// The pin behind an object, or null (block pins and macro pins).
CGfxConnexion* AsConnexion(CBaseObjet* object);
