/*
 * Asks the connected controller for its table of function block types and turns each type into the
 * matching installed library. The work is done against a source interface and a library manager
 * passed in; the short overload supplies the current connection and the installed libraries. The
 * raw table stays in the caller's buffer.
 */
#include "project/ControllerMetierList.h"

#include <algorithm>


#include "connexion/ConnexionServices.h"
#include "connexion/IdentiteCible.h"
#include "dev/DevVexa.h"
#include "dialogs/ChoixMetierTable.h"
#include "dll/DllGestDll.h"
#include "dll/DllGestMetier.h"
#include "dll/DllK52DC46.h"
#include "frame/IhmMainFrame.h"
#include "project/WaitCursorScope.h"

namespace {

constexpr std::uint32_t kDestMonitor = 5;

// The connected controller through the current connection's loader.
class CConnectedMetierSource : public IControllerMetierSource {
public:
    const CDevVexa* ReadDevCible() override
    {
        // The callback may be unset, so it is tested before the call; without it no device is
        // found and the listing fails.
        const auto& current = GetConnexionServices().currentLoader;
        IConnexionLoader* loader = current ? current() : nullptr;
        return loader ? ::ReadDevCible(*loader, nullptr) : nullptr;
    }
    bool ListMetier(std::uint8_t* buffer, std::int32_t& result, const CDevVexa& device) override
    {
        CIhmMainFrame* frame = GetMainFrame();
        CDllK52DC46* loader = frame ? frame->GetCurrentDllChargeur() : nullptr;
        return loader && loader->ListMetier(kDestMonitor, buffer, &result, &device.Record()) != 0;
    }
};

}  // namespace

// Appends to list without clearing it. False means that no device was found or the table could not
// be read, and list is then unchanged.
bool ReadControllerMetierList(std::vector<CDllMetier*>& list, ControllerMetierBuffer& buffer,
                              IControllerMetierSource& source, const CDllGestMetier* manager)
{
    WaitCursorScope wait;
    // Cleared before the first test, so a failed call does not leave the table of an earlier one.
    buffer.fill(0);
    const CDevVexa* device = source.ReadDevCible();
    std::int32_t result = 0;
    if (!device || !source.ListMetier(buffer.data(), result, *device))
        return false;
    // A count beyond what the buffer holds is kept in it but not read past its end.
    const std::span<const std::uint8_t> table(buffer);
    const std::size_t count = ControllerMetierCount(table);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t type = ControllerMetierType(ControllerMetierEntry(table, i));
        // A type with no installed library is skipped and the result is still true: three entries
        // with one unknown add two libraries. With no manager nothing is added.
        if (CDllMetier* library = manager ? manager->FindMetier(type) : nullptr)
            list.push_back(library);
    }
    return true;
}

bool ReadControllerMetierList(std::vector<CDllMetier*>& list, ControllerMetierBuffer& buffer)
{
    CConnectedMetierSource source;
    CDllGestDll* libraries = GetGestDll();
    return ReadControllerMetierList(list, buffer, source, libraries ? libraries->GetInstalledMetiers() : nullptr);
}
