/*
 * Carries out, one step at a time, the work that a save needs for the files beside the project.
 * The compile and the metier table go back to the document and its session graph, while the loader
 * steps go through RunOrder to the orders object of the process. Those loader steps answer 1 for
 * success and 0 for failure, and the save compares them with 1. Language and program folder come
 * from functions of the application when it supplies them, otherwise from defaults worked out
 * here.
 */
#include "doc/DocDerivedHost.h"

#include "doc/DocTargetHosts.h"
#include "doc/DocTargetRecords.h"
#include "doc/IhmProjetDoc.h"

#include "base/BaseAppState.h"
#include "dev/DevVexa.h"
#include "platform/ProgramFolder.h"

#include <algorithm>

namespace {

// The simulator builds exist for the first seven interface languages.
constexpr unsigned kPanelLanguages = 7;

// Runs one loader order of the process: 1 done, 0 failed or no loader.
template <typename Order>
int RunOrder(Order order)
{
    IDocTargetOrders* orders = GetDocTargetServices().orders;
    // The order may write a detailed code here, but it is dropped: the order's own bool decides
    // between 1 and 0.
    int result = 0;
    return orders && order(*orders, result) ? 1 : 0;
}

int Destination(std::uint32_t destination)
{
    return static_cast<int>(destination);
}

}  // namespace

int CDocDerivedHost::CheckedCompile(CIhmProjetDoc& document, std::uint32_t command)
{
    // The detailed code is dropped here too. The returned value is the document's, where the save
    // takes 0 as success, unlike the loader steps.
    int result = 0;
    return document.CheckedCompile(result, document.GetImage(), command);
}

bool CDocDerivedHost::BuildMetierTable(CIhmProjetDoc& document, DocMetierTable& table)
{
    IDocSessionGraph* graph = GetSessionGraph(document);
    const CDevVexa* controller = document.GetController();
    // Having nothing to collect is no error: the table keeps the bytes the caller filled it with.
    if (!graph || !controller)
        return true;
    return FillMetierBinaries(table, graph->CollectMetierDefs(), *controller);
}

int CDocDerivedHost::LoadMetier(std::uint32_t destination, const std::uint8_t* table, const CDevVexa& controller)
{
    return RunOrder([&](IDocTargetOrders& o, int& r) { return o.LoadMetier(Destination(destination), table, controller, r); });
}

int CDocDerivedHost::WriteProgramme(std::uint32_t destination, const std::uint8_t* image, CIhmProjetDoc& document,
                                    bool withCommunication, const std::uint8_t* metierTable)
{
    const CDevVexa* controller = document.GetController();
    if (!controller)
        return 0;
    return RunOrder([&](IDocTargetOrders& o, int& r) {
        return o.WriteProgramme(Destination(destination), image, withCommunication, *controller, metierTable, r);
    });
}

int CDocDerivedHost::WriteHeureEte(std::uint32_t destination, const std::uint8_t* record)
{
    DocSummerTimeRecord summer;
    // The record arrives as a bare pointer, so the caller must supply at least summer.size()
    // bytes.
    std::copy_n(record, summer.size(), summer.begin());
    return RunOrder([&](IDocTargetOrders& o, int& r) { return o.WriteHeureEte(Destination(destination), summer, r); });
}

int CDocDerivedHost::ModifierLangue(std::uint32_t destination, std::uint8_t language)
{
    return RunOrder([&](IDocTargetOrders& o, int& r) { return o.ModifierLangue(Destination(destination), language, r); });
}

int CDocDerivedHost::SaveToFile(std::uint32_t destination, const QString& path, const CDevVexa& controller,
                                std::uint8_t language)
{
    return RunOrder([&](IDocTargetOrders& o, int& r) {
        return o.SaveToFile(Destination(destination), path, controller, language, r);
    });
}

std::uint8_t CDocDerivedHost::GetPanelLanguage()
{
    // A value from the application is passed on without the range check below.
    if (m_application.panelLanguage)
        return m_application.panelLanguage();
    const IBaseAppState* state = GetBaseAppState();
    const unsigned index = state ? state->GetLanguageIndex() : 0;
    // Indexes 0 to 6 pass unchanged; 7 and above become 0.
    return static_cast<std::uint8_t>(index < kPanelLanguages ? index : 0);
}

QString CDocDerivedHost::GetProgramFolder()
{
    if (m_application.programFolder)
        return m_application.programFolder();
    // The slash is added to the default folder alone; a folder from the application is returned as
    // it is.
    return QString::fromStdString(k52::platform::ProgramFolder().string()) + QLatin1Char('/');
}
