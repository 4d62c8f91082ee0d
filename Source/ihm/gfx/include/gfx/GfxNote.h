// The text graphics of a sheet: the note (a shape drawing a text in its
// rectangle and sizing itself to it) and the user's free text, edited in
// place.
#pragma once

#include "gfx/GfxForme.h"

#include <QString>

#include <optional>

class IGfxInPlaceEdit;

class CGfxNote : public CGfxForme {
public:
    // Auto-size bits: the width, the height follows the text.
    static constexpr uint32_t kAutoWidth = 1;
    static constexpr uint32_t kAutoHeight = 2;

    CGfxNote();  // kind 0x40000008: framed, opaque white, sized to its text
    ~CGfxNote() override;

    // The shape part, then font face, size, text format and colour; read
    // back but not applied (the constructed values stay).
    bool Serialize(CBaseBuffer& stream) override;
    // Font size, shape attributes and own font; text, format and colour stay.
    void CopyFrom(const CBaseObjet& source) override;
    // A note in a view sizes itself first.
    void GetBoundingRect(BaseRect& rect, int depth) override;
    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;
    // Sizes the note to its text by its auto-size bits, keeping the top-left.
    // Without a surface a scratch one measures; without a view (the owner
    // list's by default) nothing changes.
    virtual void AutoSize(k52::platform::IDrawSurface* surface, IGfxDiagramView* view, int flag);
    // The text's extent in client units; false when it cannot be measured.
    virtual bool MeasureText(k52::platform::IDrawSurface* surface, k52::platform::SurfaceRect& rect,
                             IGfxDiagramView* view);
    // The size the note takes for its text, in client units: the text's
    // extent widened by a margin on the left and the right; false when the
    // text cannot be measured or has no extent.
    bool MeasureSize(k52::platform::IDrawSurface* surface, IGfxDiagramView* view, BasePoint& size);
    // The rectangle inside the frame, when a frame is drawn.
    virtual void GetTextRect(BaseRect& rect) const;

    const QString& GetNoteText() const { return m_text; }
    virtual void SetText(const QString& text) { m_text = text; }
    // An own font of the face and size (tenths of a point).
    bool SetFont(const QString& face, int tenthsOfPoint);
    bool HasOwnFont() const { return m_ownFontFace.has_value(); }
    QString GetFontFace() const { return m_ownFontFace.value_or(QString()); }
    int GetFontSize() const { return m_fontSize; }
    uint32_t GetTextFormat() const { return m_textFormat; }
    void SetTextFormat(uint32_t format) { m_textFormat = format; }
    uint32_t GetTextColour() const { return m_textColour; }
    void SetTextColour(uint32_t colour) { m_textColour = colour; }
    uint32_t GetAutoSize() const { return m_autoSize; }
    void SetAutoSize(uint32_t flags) { m_autoSize = flags; }

protected:
    explicit CGfxNote(uint32_t kind);
    // Face, size, format and colour: written, or read and applied when asked.
    void SerializeTextFields(CBaseBuffer& stream, bool apply);
    // The own font, else the view's.
    k52::platform::SurfaceFont FontFor(const IGfxDiagramView* view) const;
    // The view asked for, else the owner list's.
    IGfxDiagramView* ViewOr(IGfxDiagramView* view) const;
    // Invalidates both rectangles in the view.
    void InvalidateChange(const BaseRect& before);

    std::optional<QString> m_ownFontFace;
    int m_fontSize = 80;
    QString m_text;
    uint32_t m_textFormat = 0;
    uint32_t m_textColour = 0x000000;
    uint32_t m_autoSize = kAutoWidth | kAutoHeight;
};

class CGfxTexte : public CGfxNote {
public:
    static constexpr uint32_t kDefaultEditStyle = 0x1084;  // multi-line, scrolling, Return accepted

    CGfxTexte();  // kind 0x40020000: the size the user drew, cut with an ellipsis
    ~CGfxTexte() override;
    // The note part, then the text; the size is the stored one.
    bool Serialize(CBaseBuffer& stream) override;
    uint32_t GetMaskKind() const override;
    void GetDrawAttributes(GfxDrawAttributes& attributes) const override;
    // Opens the view's edit control over the text (the owner list's view by
    // default); an initial text replaces the content, the caret after it.
    // Null when there is no view or the view cannot open one.
    IGfxInPlaceEdit* StartInPlaceEdit(const k52::platform::SurfaceFont* font, IGfxDiagramView* view,
                                      const QString& initialText);

    QString* TextTarget() { return &m_text; }
    void SetEditStyle(uint32_t style) { m_editStyle = style; }
    void SetLengthLimit(int limit) { m_lengthLimit = limit; }

private:
    uint32_t m_editStyle = kDefaultEditStyle;
    int m_lengthLimit = 0;
};

CGfxNote* CreateGfxNote(BasePoint topLeft, BasePoint size, const QString& text, bool penVisible, bool hollow);
CGfxTexte* CreateGfxTexte(BasePoint topLeft, BasePoint size, const QString& text, bool hollow, bool penVisible,
                          uint8_t penWidth, uint32_t penColour, uint32_t fillColour);
