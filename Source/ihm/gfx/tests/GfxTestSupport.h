// A fake diagram view and test graphics for the graphics' tests; the later
// graphic classes reuse them.
#pragma once

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "controls/IhmZone.h"
#include "fct/FctGfx.h"
#include "gfx/GfxAppHost.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxLinkSearch.h"
#include "gfx/GfxObjet.h"
#include "gfx/IhmGrille.h"
#include "gfx/IhmZoomMapping.h"
#include "platform/gfx/QtDrawSurface.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

// The application that QtGui's fonts and images need, made once.
inline void EnsureGfxTestApp()
{
    static int argc = 1;
    static char name[] = "ihm_gfx_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        static QGuiApplication application(argc, argv);
}

// A view without a window: it records what it is asked to invalidate.
class FakeDiagramView : public IGfxDiagramView {
public:
    uint32_t kind = 0x10000001;  // edit view
    bool liveWindow = true;
    bool initialUpdateDone = true;
    bool drawEnabled = true;
    CIhmZoomMapping mapping;
    CIhmGrille grille;
    CIhmProjetDoc* document = nullptr;
    struct Invalidation {
        BaseRect rect;
        bool erase;
    };
    std::vector<Invalidation> invalidated;

    uint32_t GetViewKind() const override { return kind; }
    const CIhmZoomMapping& GetZoomMapping() const override { return mapping; }
    void InvalidateDocRect(const BaseRect& rect, bool erase) override
    {
        if (liveWindow && drawEnabled)
            invalidated.push_back({rect, erase});
    }
    bool HasLiveWindow() const override { return liveWindow; }
    bool HasCompletedInitialUpdate() const override { return initialUpdateDone; }
    bool IsDrawEnabled() const override { return drawEnabled; }
    CIhmGrille* GetGrille() override { return &grille; }
    CIhmProjetDoc* GetProjetDoc() override { return document; }
    k52::platform::SurfaceFont GetTextFont() const override { return {u"Arial", 80, k52::platform::kFontWeightNormal}; }

    // The links an edit or macro view searches: those of `links` when set.
    CGfxGestVue* links = nullptr;
    CGfxObjet* linkStart = nullptr;
    CFctMacroDef* shownDefinition = nullptr;
    CGfxGestVue* GetObjectList() override { return links; }
    CGfxObjet* GetLinkStart() const override { return linkStart; }
    int CollectLinkCrossings(BasePoint a, BasePoint b, std::vector<BasePoint>& out) override
    {
        return links ? gfx::CollectLinkCrossings(*links, a, b, out) : 0;
    }
    CGfxLien* FindOverlappingLink(BasePoint a, BasePoint b, CBasePos& position, CGfxLien* asking, int index) override
    {
        return links ? gfx::FindOverlappingLink(*links, a, b, position, asking, index) : nullptr;
    }
    CFctMacroDef* GetShownMacroDef() override { return shownDefinition; }
};

// Counts the refresh requests while installed.
class RecordingAppHost : public IGfxAppHost {
public:
    RecordingAppHost() { SetGfxAppHost(this); }
    ~RecordingAppHost() override { SetGfxAppHost(nullptr); }
    void PostRefreshViews() override { ++refreshes; }
    int refreshes = 0;
};

// A graphic of any kind and mask kind; it records the events it gets and
// draws its rectangle filled with its colour.
class TestGraphic : public CGfxObjet {
public:
    explicit TestGraphic(uint32_t kind = BaseKind::kGfxObjet, BaseRect rect = {}) : CGfxObjet(kind)
    {
        m_rect = rect;
        maskKind = kind;
    }
    ~TestGraphic() override { LeaveOwner(); }

    uint32_t GetMaskKind() const override { return maskKind; }
    int Notify(CBaseObjet* publisher, int event, const void* payload, uint32_t size) override
    {
        events.push_back({event, size});
        return CGfxObjet::Notify(publisher, event, payload, size);
    }
    void Draw(k52::platform::IDrawSurface& surface, IGfxDiagramView* view) override
    {
        ++draws;
        const BaseRect r = view->GetZoomMapping().DocToClientRectNoScroll(m_rect);
        surface.FillRect({r.left, r.top, r.right, r.bottom}, colour);
    }
    void SetHighlighted(bool on) override { highlightedDraws += on; }
    bool IsPinned() const override { return pinned; }

    struct Event {
        int code;
        uint32_t size;
    };
    uint32_t maskKind;
    k52::platform::SurfaceColour colour = 0x000000;
    std::vector<Event> events;
    int draws = 0;
    int highlightedDraws = 0;
    bool pinned = false;
};

// A connection point of a pin group (0 output, 1 input).
class TestPin : public TestGraphic, public IFctGfxConnexion {
public:
    TestPin(int group, BaseRect rect) : TestGraphic(BaseKind::kGfxConnexion, rect), group(group) {}
    k52::platform::SurfaceRect GetRect() const override { return {m_rect.left, m_rect.top, m_rect.right, m_rect.bottom}; }
    void MoveTo(int x, int y) override { CGfxObjet::MoveTo({x, y}); }
    void SetSize(int width, int height) override { CGfxObjet::SetSize({width, height}); }
    void SetVisible(bool visible) override { CGfxObjet::SetVisible(visible); }
    int GetPinGroup() const override { return group; }
    int GetPinIndex() const override { return 0; }
    void SetVertical() override {}
    void SetSequenceNumber(int) override {}
    int group;
};

// A view list on a fake view, its mask with the grid geometry of a sheet.
struct GfxSheet {
    FakeDiagramView view;
    CGfxGestVue list;
    GfxSheet()
    {
        list.SetView(&view);
        list.GetMasque().SetZone(std::make_unique<CIhmZone>());
        view.grille.SetZone(std::make_unique<CIhmZone>());
    }
};

// Size of the graphic part every drawn object stores first: header, two
// rectangles, visible flag.
inline constexpr uint32_t kGraphicPartSize = 8 + 2 * 16 + 1;

// The bytes an object writes on a storing stream.
inline std::vector<uint8_t> StoredBytes(CBaseObjet& object)
{
    CBaseBufferTaille counter(kBaseMediumFile);
    object.Serialize(counter);
    std::vector<uint8_t> bytes(counter.GetCount());
    CBaseBuffer stream(true, kBaseMediumFile);
    stream.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    object.Serialize(stream);
    return bytes;
}

// A reading stream over the bytes, positioned after the object header as the
// loader leaves it (skip: the header's size, 8 for kind and id).
struct StoredReader {
    std::vector<uint8_t> bytes;
    CBaseBuffer stream{false, kBaseMediumFile};
    StoredReader(std::vector<uint8_t> data, uint8_t version, uint32_t skip) : bytes(std::move(data))
    {
        stream.SetFormatVersion(version);
        stream.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
        stream.Skip(skip);
    }
};

// An image of the given size painted white, and a surface drawing into it.
struct GfxCanvas {
    QImage image;
    QPainter painter;
    k52::platform::QtDrawSurface surface;
    explicit GfxCanvas(int width = 200, int height = 200)
        : image((EnsureGfxTestApp(), QImage(width, height, QImage::Format_RGB32))), painter(), surface(painter)
    {
        image.fill(Qt::white);
        painter.begin(&image);
    }
    QImage Finish()
    {
        painter.end();
        return image;
    }
};
