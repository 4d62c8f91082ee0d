/*
 * Puts the controller list returned by GetEthPlcList behind the ILanControllerTable interface. The
 * adapter keeps no state of its own: each call asks for the list again and, when there is none,
 * answers with a neutral value such as false, -1 or an empty text.
 */
#include "dialogs/LanControllerTable.h"

#include "discovery/EthPlcList.h"

namespace {

class WorkshopLanTable : public ILanControllerTable {
public:
    bool SendSearch() override { return List() && List()->SendSearch(); }
    void Clear() override
    {
        if (CEthPlcList* list = List())
            list->Clear();
    }
    // Without a list the result is -1, not 0, so it differs from a fetch that brought nothing.
    int Fetch() override { return List() ? List()->Fetch() : -1; }
    bool IsStale(int index, std::int64_t now) const override { return List() && List()->IsStale(index, now) != 0; }
    QString Label(int index) const override
    {
        QString text;
        if (List())
            List()->GetLabel(text, index);
        return text;
    }
    bool IsClockRef(int index) const override { return List() && List()->IsClockRef(index) != 0; }
    QString IpText(int index) const override
    {
        QString text;
        if (List())
            List()->GetIPText(text, index);
        return text;
    }
    QString SerialText(int index) const override
    {
        QString text;
        if (List())
            List()->GetSerialText(text, index);
        return text;
    }
    bool IsManual(int index) const override { return List() && List()->IsManual(index) != 0; }
    void FindDuplicates(int& duplicateLabels, int& duplicateHosts) const override
    {
        // Cleared first, so the caller gets defined counts even when there is no list.
        duplicateLabels = duplicateHosts = 0;
        if (List())
            List()->FindDuplicates(duplicateLabels, duplicateHosts);
    }
    ControllerIds Ids(int index) const override
    {
        // The bounds check and both reads use the same table pointer. An index outside it gives
        // empty ids.
        const disc::DiscoveryTable* copy = List() ? List()->Copy() : nullptr;
        if (!copy || index < 0 || index >= copy->ligne_size())
            return {};
        return {copy->ligne(index).code8(), copy->ligne(index).productid()};
    }
    bool DeleteController(const ControllerIds& ids) override
    {
        // The controller is named by its ids and not by a row index, which could point to another
        // one after the table changes.
        return List() && List()->DeleteController(ids.code8, ids.productId) != 0;
    }

private:
    static CEthPlcList* List() { return GetEthPlcList(); }
};

}  // namespace

std::unique_ptr<ILanControllerTable> MakeWorkshopLanTable()
{
    return std::make_unique<WorkshopLanTable>();
}
