/*
 * Builds parameter pages from a class name, through a map of makers. GetBlockPageFactory fills one
 * shared factory on first use, and CreatePage looks up a maker, runs it and attaches the block.
 */
#include "param/IhmPageFactory.h"

#include "fct/FctBase.h"
#include "param/IhmDlgParam.h"
#include "param/IhmDlgParamMetier.h"
#include "param/IhmParamFbdDisplay32.h"
#include "param/IhmValeurFbd.h"

// Registering a name again replaces its earlier maker.
void CIhmPageFactory::Register(std::string_view className, Maker maker)
{
    m_makers[std::string(className)] = std::move(maker);
}

// Returns null for an unknown name, so callers must test the result. The block is attached before
// the page is handed out.
std::unique_ptr<IFctPage> CIhmPageFactory::CreatePage(std::string_view className, const FctPageSettings& settings)
{
    const auto found = m_makers.find(className);
    if (found == m_makers.end())
        return nullptr;
    std::unique_ptr<IFctPage> page = found->second(settings);
    if (page && settings.block)
        page->SetFonction(settings.block);
    return page;
}

void RegisterValuePages(CIhmPageFactory& factory)
{
    factory.Register(kPageValeurFbd, [](const FctPageSettings&) { return std::make_unique<CIhmValeurFbd>(); });
}

void RegisterDisplayPages(CIhmPageFactory& factory)
{
    factory.Register(kPageDisplay, [](const FctPageSettings&) { return std::make_unique<CIhmParamFbdDisplay32>(); });
}

CIhmPageFactory& GetBlockPageFactory()
{
    // The lambda runs once, on the first call, so these registrations are complete before any
    // lookup through this function.
    static CIhmPageFactory factory = [] {
        CIhmPageFactory made;
        RegisterValuePages(made);
        RegisterDisplayPages(made);
        RegisterBlockPages(made);
        RegisterTimeAndMessagePages(made);
        return made;
    }();
    return factory;
}

std::unique_ptr<IFctParamDialog> MakeBlockParamDialog()
{
    return std::make_unique<CIhmDlgParam>();
}

std::unique_ptr<IFctPage> MakeMetierPage(const std::uint8_t* infos)
{
    return infos ? std::make_unique<CIhmDlgParamMetier>(infos) : nullptr;
}
