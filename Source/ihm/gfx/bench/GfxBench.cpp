// Moving a selection on a full sheet, walking the routing mask, routing and
// drawing links.
#include "controls/IhmZone.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxDeferredDelete.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxObjet.h"
#include "gfx/IhmZoomMapping.h"
#include "platform/gfx/QtDrawSurface.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class BenchGraphic : public CGfxObjet {
public:
    BenchGraphic(uint32_t kind, BaseRect rect) : CGfxObjet(kind) { SetRect(rect); }
};

struct Sheet {
    // Declared before the graphics, so it is destroyed after them and still exists while they go.
    CGfxGestVue list;
    std::vector<std::unique_ptr<BenchGraphic>> graphics;
    explicit Sheet(int count)
    {
        list.GetMasque().SetZone(std::make_unique<CIhmZone>());
        for (int i = 0; i < count; ++i) {
            const int x = (i % 100) * 55, y = (i / 100) * 55;
            // Every third graphic takes the pin kind, the rest 0x40000020. At a pitch of 55 and a
            // size of 43, a gap of 12 stays free between neighbours.
            graphics.push_back(std::make_unique<BenchGraphic>(i % 3 ? 0x40000020 : 0x40000100, BaseRect{x, y, x + 43, y + 43}));
            list.Add(graphics.back().get());
        }
    }
};

void MoveHundredOnSheetOf5000(benchmark::State& state)
{
    Sheet sheet(5000);
    int direction = 1;
    for (auto _ : state) {
        // Steps of 50 in rows of 100 pick columns 0 and 50 of every row, spreading the moves over
        // the sheet.
        for (int i = 0; i < 100; ++i)
            sheet.graphics[static_cast<size_t>(i * 50)]->Offset({11 * direction, 0});
        // The next pass moves the same graphics back by 11, so the layout does not drift however
        // many passes run.
        direction = -direction;
    }
}
BENCHMARK(MoveHundredOnSheetOf5000)->Unit(benchmark::kMillisecond);

void WalkAndProbeAcrossASheet(benchmark::State& state)
{
    Sheet sheet(5000);
    for (auto _ : state) {
        BasePoint out;
        // x = 48 runs down the gap between the first column (0 to 43) and the second (from 55).
        benchmark::DoNotOptimize(sheet.list.GetMasque().FindObstacleOnSegment({48, 0}, {48, 5400}, out, 0));
        int direction = 1;
        BasePoint point;
        // y = 20 cuts through the first row, whose graphics span 0 to 43, so this probe meets
        // obstacles at once.
        benchmark::DoNotOptimize(sheet.list.GetMasque().ProbeRoute({0, 20}, {5400, 20}, point, direction, 0));
    }
}
BENCHMARK(WalkAndProbeAcrossASheet)->Unit(benchmark::kMicrosecond);

// A window-less view for the links' drawing.
class BenchView : public IGfxDiagramView {
public:
    uint32_t GetViewKind() const override { return 0x10000000; }
    const CIhmZoomMapping& GetZoomMapping() const override { return mapping; }
    void InvalidateDocRect(const BaseRect&, bool) override {}
    bool HasLiveWindow() const override { return false; }
    bool HasCompletedInitialUpdate() const override { return true; }
    bool IsDrawEnabled() const override { return true; }
    CIhmGrille* GetGrille() override { return nullptr; }
    CIhmProjetDoc* GetProjetDoc() override { return nullptr; }
    k52::platform::SurfaceFont GetTextFont() const override { return {u"Arial", 80, k52::platform::kFontWeightNormal}; }
    CIhmZoomMapping mapping;
};

// A logic pin without a block.
class BenchPin : public CGfxConnexion {
public:
    BenchPin(int group, BasePoint at)
    {
        SetGroup(group);
        // The qualified calls bypass any override further down and set the plain geometry.
        CGfxObjet::MoveTo(at);
        CGfxObjet::SetSize({6, 11});
    }
    int GetPinKind() const override { return 2; }
};

// 500 blocks in a grid and `count` links from pins left of one block to pins
// right of another.
struct LinkedSheet {
    BenchView view;
    CGfxGestVue list;
    std::vector<std::unique_ptr<BenchGraphic>> blocks;
    std::vector<CGfxLien*> links;
    explicit LinkedSheet(int count)
    {
        list.SetView(&view);
        list.GetMasque().SetZone(std::make_unique<CIhmZone>());
        for (int i = 0; i < 500; ++i) {
            const int x = 66 + (i % 25) * 110, y = 66 + (i / 25) * 88;
            blocks.push_back(std::make_unique<BenchGraphic>(0x40000020, BaseRect{x, y, x + 44, y + 44}));
            list.Add(blocks.back().get());
        }
        for (int i = 0; i < count; ++i) {
            // 7 and 13 share no factor with 500, so the first 500 links use distinct blocks at
            // each end. Link 0 joins block 0 to block 31, from (110, 82) to (719, 170).
            const BaseRect& from = blocks[static_cast<size_t>(i * 7 % 500)]->Rect();
            const BaseRect& to = blocks[static_cast<size_t>((i * 13 + 31) % 500)]->Rect();
            CGfxConnexion* output = new BenchPin(0, {from.right, from.top + 16});
            CGfxConnexion* input = new BenchPin(1, {to.left - 7, to.top + 16});
            list.Add(output);
            list.Add(input);
            CGfxLien* link = CreateGfxLien(output, input, false);
            list.Add(link);
            links.push_back(link);
        }
    }
    ~LinkedSheet()
    {
        for (CBaseObjet* object : std::vector<CBaseObjet*>(list.Elements().begin(), list.Elements().end()))
            if (object->GetKind() == 0x40000100)
                delete object;
        // Frees what the deletions queued while the list and view still exist, since members are
        // destroyed only after this body.
        gfx::FlushDeferredDeletes();
    }
};

void RouteTwoHundredLinksAmongFiveHundredBlocks(benchmark::State& state)
{
    LinkedSheet sheet(200);
    for (auto _ : state)
        for (CGfxLien* link : sheet.links)
            link->ResetRoute(1);
}
BENCHMARK(RouteTwoHundredLinksAmongFiveHundredBlocks)->Unit(benchmark::kMillisecond);

void DrawAThousandLinks(benchmark::State& state)
{
    LinkedSheet sheet(1000);
    // Routed before the loop, so the timing covers vertices and drawing but no route search.
    for (CGfxLien* link : sheet.links)
        link->Route(0);
    QImage image(2800, 4600, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        k52::platform::QtDrawSurface surface(painter);
        for (CGfxLien* link : sheet.links) {
            link->UpdateDrawingVertices();
            link->DrawLink(surface, &sheet.view);
        }
    }
}
BENCHMARK(DrawAThousandLinks)->Unit(benchmark::kMillisecond);

}  // namespace
