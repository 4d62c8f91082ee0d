// The two small boxes that hang off pins and links: the live value of a pin
// while simulating or monitoring, and the name a link shows at each end when
// its list shows links as texts.
#pragma once

#include "gfx/GfxForme.h"
#include "gfx/GfxNote.h"

#include <QString>

class CGfxConnexion;

class CGfxConnexionValue : public CGfxForme {
public:
    explicit CGfxConnexionValue(CGfxConnexion* pin);  // kind 0x42000000
    ~CGfxConnexionValue() override;

    // The box rectangle, whatever the visibility; nothing is united.
    void GetBoundingRect(BaseRect& rect, int depth) override;
    // Only in simulation and monitoring, coloured by kind, value and state;
    // the text in the view's value size scaled by its zoom.
    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override;
    // Sizes the box to the widest value of the pin's kind in the view's value
    // size as it draws at 1:1, in document units whatever the zoom; with the
    // place flag it is placed beside the pin.
    void AutoSize(k52::platform::IDrawSurface* surface, IGfxDiagramView* view, bool place);
    // The top-left beside the pin for the measured box.
    BasePoint GetPlace() const;

    // "ON"/"OFF" for logic pins, signed 16- or 32-bit numbers for analogue
    // ones, nothing for other kinds.
    static QString ValueText(int kind, int32_t value);
    // The widest text a pin of that kind shows.
    static QString WidestText(int kind);
    const BaseRect& GetBox() const { return m_box; }

private:
    CGfxNote m_note;
    CGfxConnexion* m_pin;
    BaseRect m_box{};
    BaseRect m_measured{};
};

class CGfxLienText {
public:
    // End 1 for the link's first pin, 0 for the second.
    CGfxLienText(CGfxConnexion* pin, int end);
    virtual ~CGfxLienText();

    virtual BasePoint GetPosition() const;
    virtual void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view);
    virtual void Layout(k52::platform::IDrawSurface* surface, IGfxDiagramView* view, bool place);
    virtual void GetBoundingRect(BaseRect& rect) const;

    // The list's name, else the linked pin's list name, else the pin's name.
    QString LabelText() const;
    void Offset(BasePoint delta);
    const QString& GetText() const { return m_note.GetNoteText(); }
    const BaseRect& GetPlaced() const { return m_placed; }
    CGfxConnexion* GetPin() const { return m_pin; }

private:
    int m_end;
    CGfxNote m_note;
    CGfxConnexion* m_pin;
    BaseRect m_placed{};
    BaseRect m_working{};
};
