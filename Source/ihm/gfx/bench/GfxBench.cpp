// Moving a selection on a full sheet and walking the routing mask.
#include "controls/IhmZone.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxObjet.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class BenchGraphic : public CGfxObjet {
public:
    BenchGraphic(uint32_t kind, BaseRect rect) : CGfxObjet(kind) { SetRect(rect); }
};

struct Sheet {
    CGfxGestVue list;
    std::vector<std::unique_ptr<BenchGraphic>> graphics;
    explicit Sheet(int count)
    {
        list.GetMasque().SetZone(std::make_unique<CIhmZone>());
        for (int i = 0; i < count; ++i) {
            const int x = (i % 100) * 55, y = (i / 100) * 55;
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
        for (int i = 0; i < 100; ++i)
            sheet.graphics[static_cast<size_t>(i * 50)]->Offset({11 * direction, 0});
        direction = -direction;
    }
}
BENCHMARK(MoveHundredOnSheetOf5000)->Unit(benchmark::kMillisecond);

void WalkAndProbeAcrossASheet(benchmark::State& state)
{
    Sheet sheet(5000);
    for (auto _ : state) {
        BasePoint out;
        benchmark::DoNotOptimize(sheet.list.GetMasque().FindObstacleOnSegment({48, 0}, {48, 5400}, out, 0));
        int direction = 1;
        BasePoint point;
        benchmark::DoNotOptimize(sheet.list.GetMasque().ProbeRoute({0, 20}, {5400, 20}, point, direction, 0));
    }
}
BENCHMARK(WalkAndProbeAcrossASheet)->Unit(benchmark::kMicrosecond);

}  // namespace
