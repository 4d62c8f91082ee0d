// The input/output terminal: a box on the left (input) or right (output)
// edge of the sheet standing for an input or output of the program or of a
// macro. An input or output block graphic attaches to it; a label note next
// to it shows its name and comment.
#pragma once

#include "gfx/GfxForme.h"

#include <QString>

#include <array>
#include <cstdint>

class CFctBase;
class CGfxSelection;

// The terminal's descriptor, also a file format copied whole: its name and
// the block models that may be attached (8-bit texts, zero-terminated).
#pragma pack(push, 1)
struct GfxTerminalDescriptor {
    static constexpr int kMaxModels = 8;
    char name[32] = {};
    uint8_t modelCount = 0;
    char models[kMaxModels][32] = {};
};
#pragma pack(pop)
static_assert(sizeof(GfxTerminalDescriptor) == 289);

class CGfxPlotES : public CGfxForme {
public:
    static constexpr int kWidth = 55;
    static constexpr int kHeight = 43;
    static constexpr uint32_t kAttachedFill = 0xFF8080;  // RGB(128, 128, 255)
    static constexpr int kLabelGap = 10;

    CGfxPlotES();  // kind 0x40000040: an input of index 0, owner 0, window colour
    ~CGfxPlotES() override;

    // The graphic part, then index, owner, direction, a constant 1, the
    // descriptor's size and the descriptor, and the comment. A size other
    // than 289 or a model count above 8 raises the invalid-argument error.
    bool Serialize(CBaseBuffer& stream) override;
    // Label, attached block graphic and the controller's input/output kinds.
    void PostLoad(CBaseBuffer& stream) override;
    void OnSubscriberAdded(CBaseAbonne* subscriber) override;
    void OnSubscriberRemoved(CBaseAbonne* subscriber) override;
    // Remembers the frame it follows (events 3 and 4 from a frame).
    int Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size) override;
    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;
    // The name's part after its first '-'.
    const QString* GetText() override;
    // 0x10000 for an input, 0x800000 for an output.
    uint32_t GetMaskKind() const override;

    void Init(uint16_t index, uint32_t owner, const GfxTerminalDescriptor& descriptor, bool input);
    bool Matches(uint16_t index, uint32_t owner, bool input) const;
    bool MatchesWithNames(uint16_t index, uint32_t owner, const GfxTerminalDescriptor& descriptor, bool input) const;
    bool ListsModelName(const char* name) const;
    // An input or output block whose model the descriptor lists.
    bool AcceptsBlock(const CFctBase* block) const;
    // The mask kind of a free block graphic of the matching family.
    uint32_t GetSideKind() const;
    // "_" shown as spaces.
    void SetComment(const QString& text);
    void SetName(const QString& name);
    void UpdateText();
    // The first note following the terminal shows the name's part before
    // '-' and the comment's part before ':', beside the terminal.
    void BuildLabel();
    // The program forgets the input or output kind of (owner, index).
    void ClearIoAssignment();
    void RefreshIo();
    // Centres the block graphic on the terminal, on its outer edge.
    void AlignBlockGraphic(CGfxObjet* graphic);
    // The same move for a rectangle of that mask kind: the rectangle moves,
    // the delta is answered.
    BasePoint ComputeAlignOffset(BaseRect& rect, uint32_t maskKind) const;

    uint16_t GetIndex() const { return m_index; }
    uint32_t GetOwner() const { return m_owner; }
    bool IsInput() const { return m_input; }
    bool IsConnected() const { return m_connected; }
    const GfxTerminalDescriptor& GetDescriptor() const { return m_descriptor; }
    const QString& GetComment() const { return m_comment; }
    const QString& GetName() const { return m_name; }
    CGfxSelection* GetFrame() const { return m_frame; }

private:
    uint16_t m_index = 0;
    uint32_t m_owner = 0;
    bool m_input = true;
    GfxTerminalDescriptor m_descriptor;
    CGfxSelection* m_frame = nullptr;
    bool m_connected = false;
    QString m_comment;
    QString m_name;
};

// The first block graphic following the object, or null.
CGfxObjet* FindGfxFonction(CBaseObjet* object);
CGfxPlotES* CreateGfxPlotES(BasePoint point, BasePoint size);
// The window colours of the platform, as the terminals and labels use them.
uint32_t WindowColour();
uint32_t WindowTextColour();
