// A project in the workshop whose program view holds blocks of the real
// block library, with a document host that makes real macro views, for
// the tests of macro creation and of the macro view.
#pragma once

#include "CatalogueWorkshop.h"
#include "ConfigMacroAnswers.h"

#include "app/BlockLibraryRegistration.h"

#include "base/BaseAbonne.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctGestFonction.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxMacroConnexion.h"
#include "project/ProjectCommandHost.h"
#include "views/IhmEditView.h"
#include "views/IhmEditViewMacroCreate.h"
#include "views/IhmMacroView.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>
#include <memory>
#include <vector>

// The workshop's host, with macro views in sub-windows of the main frame.
class MacroViewHost : public CProjectCommandHost {
public:
    explicit MacroViewHost(CIhmMainFrame& frame) : m_frame(frame) {}
    IDocMacroView* CreateMacroView(CIhmProjetDoc&, std::uint32_t windowId) override
    {
        if (refuseViews)
            return nullptr;
        auto* view = new CIhmMacroView(nullptr, windowId);
        QMdiSubWindow* sub = m_frame.MdiArea()->addSubWindow(view);
        sub->resize(640, 480);
        sub->show();
        view->OnInitialUpdate();
        views.push_back(view);
        return view;
    }
    void DestroyMacroView(CIhmProjetDoc&, IDocMacroView* view) override
    {
        auto* macroView = dynamic_cast<CIhmMacroView*>(view);
        std::erase(views, macroView);
        if (macroView)
            delete macroView->parentWidget();
    }
    void ShowMacroView(CIhmProjetDoc&, IDocMacroView* view, IDocBlock* block) override
    {
        if (auto* macroView = dynamic_cast<CIhmMacroView*>(view))
            macroView->ShowMacro(dynamic_cast<CFctMacro*>(block ? block->GetObject() : nullptr));
    }
    std::vector<CIhmMacroView*> views;
    bool refuseViews = false;

private:
    CIhmMainFrame& m_frame;
};

struct MacroWorkshop : CatalogueWorkshop {
    static constexpr std::uint16_t kNot = 23;
    static constexpr std::uint16_t kAnd = 2;
    static constexpr std::uint16_t kDisplay = 7;
    static constexpr std::uint16_t kInitialStep = 43;
    static constexpr std::uint16_t kStep = 44;
    static constexpr int kFlowPin = 3;

    MacroWorkshop()
    {
        libraries = LibrariesLoaded();
        project = NewProject();
        document = project;
        previousHost = GetDocCommandHost();
        viewHost = std::make_unique<MacroViewHost>(Frame());
        SetDocCommandHost(viewHost.get());
        view = project ? FindMainEditView(*project) : nullptr;
    }
    ~MacroWorkshop() override { SetDocCommandHost(previousHost); }

    CFctGestFonction& Program() { return *static_cast<CFctGestFonction*>(project->GetBlockList()); }

    // A block of the library placed on the program's sheet.
    CGfxObjet* Place(std::uint16_t type, int x, int y)
    {
        CFctBase* block = CFctGestFonction::CreateFonction(type);
        block->LoadModel();
        block->TryCreateInstance();
        Program().InsertFonction(block, true, 0);
        CBaseObjet* graphic = view->CreateBlockGraphic(block, x, y);
        if (graphic)
            block->LayoutConnexions(static_cast<CBaseAbonne*>(graphic));
        view->AddGraphic(graphic);
        return AsGfx(graphic);
    }
    // The block's first pin of the group that `wanted` takes.
    static CGfxConnexion* FindPin(CGfxObjet* graphic, int group, const std::function<bool(CGfxConnexion&)>& wanted)
    {
        CBaseGestObjet points;
        CollectAbonnes(graphic, points, 1, BaseKind::kGfxConnexion);
        for (CBaseObjet* element : points.Elements())
            if (CGfxConnexion* pin = AsConnexion(element); pin && pin->GetGroup() == group && wanted(*pin))
                return pin;
        return nullptr;
    }
    static CGfxConnexion* PinOf(CGfxObjet* graphic, int group, int index)
    {
        return FindPin(graphic, group, [index](CGfxConnexion& pin) { return pin.GetIndex() == index; });
    }
    // Output 0 of one block to an input of another, bound in the program.
    CGfxLien* Link(CGfxObjet* from, CGfxObjet* to, int input = 0)
    {
        return LinkPins(PinOf(from, 0, 0), PinOf(to, 1, input));
    }
    // A link from an output pin to an input pin, bound in the program.
    CGfxLien* LinkPins(CGfxConnexion* source, CGfxConnexion* destination)
    {
        EXPECT_TRUE(source && destination) << "pins of the blocks";
        if (!source || !destination)
            return nullptr;
        if (!source->GetLinkList())
            source->CreateLinkList();
        CGfxLien* link = CreateGfxLien(source, destination, true);
        EXPECT_NE(link, nullptr) << "a link the program takes";
        if (link) {
            view->Objects().Add(link);
            link->Route(1);  // as the editor lays a drawn link
        }
        return link;
    }
    // A flow link between two steps: the first step's flow output to the
    // second's flow input.
    CGfxLien* FlowLink(CGfxObjet* from, CGfxObjet* to)
    {
        const auto flow = [](CGfxConnexion& pin) { return pin.GetPinKind() == kFlowPin; };
        return LinkPins(FindPin(from, 0, flow), FindPin(to, 1, flow));
    }
    void Select(std::initializer_list<CGfxObjet*> graphics)
    {
        view->ClearSelection(false, nullptr);
        for (CGfxObjet* graphic : graphics)
            view->AddSelectionMark(graphic);
    }
    int CountOfKind(std::uint32_t kind)
    {
        int count = 0;
        for (CBaseObjet* element : view->Objects().Elements())
            count += element->GetKind() == kind ? 1 : 0;
        return count;
    }
    int Shown(std::uint32_t number)
    {
        const QString text = LoadResString(number);
        int count = 0;
        for (const auto& box : host.shown())
            count += box.text == text ? 1 : 0;
        return count;
    }
    CFctMacroDef* Definition(std::uint16_t number)
    {
        auto* graph = dynamic_cast<CFctGraphe*>(&Program());
        return graph ? dynamic_cast<CFctMacroDef*>(graph->FindMacroDef(kMacroKeyBase | number)) : nullptr;
    }

    // The block classes of the library, as the program registers them.
    CBlockLibraryRegistration registration;
    bool libraries = false;
    CIhmFrameProjetDoc* project = nullptr;
    CIhmProjetDoc* document = nullptr;
    IDocCommandHost* previousHost = nullptr;
    std::unique_ptr<MacroViewHost> viewHost;
    CIhmEditView* view = nullptr;
    // A new macro's configuration dialog names it and closes with OK.
    k52::ui::ModalHookScope configMacroAnswers{AnswerConfigMacroWithOk};
};
