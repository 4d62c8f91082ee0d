// Graphics of the diagram editor as blocks see them, for tests: block
// graphics with a rectangle, connection points of 8 x 4 (4 x 8 upright) and a
// factory that keeps what it makes.
#pragma once

#include "base/BaseAbonne.h"
#include "fct/FctBase.h"
#include "fct/FctConnexionPoint.h"
#include "fct/FctGfx.h"

#include <memory>
#include <vector>

class TestGfx : public CBaseAbonne, public virtual IFctGfxObject {
public:
    explicit TestGfx(std::uint32_t kind, k52::platform::SurfaceRect rect = {}) : rect(rect) { SetKind(kind); }
    int Notify(CBaseObjet* publisher, int event, const void* payload, std::uint32_t size) override
    {
        return CBaseAbonne::Notify(publisher, event, payload, size);
    }
    k52::platform::SurfaceRect GetRect() const override { return rect; }
    void MoveTo(int x, int y) override { rect = {x, y, x + rect.Width(), y + rect.Height()}; }
    void SetSize(int width, int height) override { rect = {rect.left, rect.top, rect.left + width, rect.top + height}; }
    void SetVisible(bool on) override { visible = on; }

    k52::platform::SurfaceRect rect;
    bool visible = false;
};

// A connection point of 8 x 4, 4 x 8 once upright.
class TestConnexion : public TestGfx, public IFctGfxConnexion {
public:
    TestConnexion(int group, int index) : TestGfx(kKindGfxConnexion, {0, 0, 8, 4}), group(group), index(index) {}
    int GetPinGroup() const override { return group; }
    int GetPinIndex() const override { return index; }
    void SetVertical() override
    {
        if (!vertical)
            rect = {rect.left, rect.top, rect.left + rect.Height(), rect.top + rect.Width()};
        vertical = true;
    }
    void SetSequenceNumber(int number) override { sequence = number; }

    int group, index;
    bool vertical = false;
    int sequence = 0;
};

class TestGfxFactory : public IFctGfxFactory {
public:
    CBaseAbonne* CreateGfxFonction(CFctBase*) override { return Keep(new TestGfx(kKindGfxFonction, graphicRect)); }
    CBaseAbonne* CreateGfxConnexion(CBaseAbonne*, int group, int index) override
    {
        return Keep(new TestConnexion(group, index));
    }
    CBaseAbonne* CreateGfxNumBlock() override { return Keep(new TestGfx(kKindGfxNumBlock, {3, 3, 20, 10})); }
    CBaseAbonne* CreateGfxComment() override { return Keep(new TestGfx(kKindGfxComment, {3, 3, 20, 10})); }
    void DeleteGfx(CBaseAbonne* object) override
    {
        ++deleted;
        std::erase_if(objects, [&](const auto& kept) { return kept.get() == object; });
    }
    bool IsInView(CBaseAbonne*) override { return inView; }
    void AddConnexionsToView(CBaseAbonne*) override { ++addedToView; }

    CBaseAbonne* Keep(CBaseAbonne* object)
    {
        objects.emplace_back(object);
        return object;
    }

    k52::platform::SurfaceRect graphicRect{200, 100, 300, 160};
    std::vector<std::unique_ptr<CBaseAbonne>> objects;
    int deleted = 0;
    bool inView = true;
    int addedToView = 0;
};
