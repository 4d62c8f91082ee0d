// A plug-in block as block lists see it, and a plug-in manager that claims
// one type number, for the cases on plug-in slots and libraries.
#pragma once

#include "FctTestSupport.h"

#include "fct/FctServices.h"

class TestPluginBlock : public TestBlock<200>, public IFctPluginBlock {
public:
    TestPluginBlock() { SetFamily(kFamilyPlugin); }
    // As the library's blocks: a deleted block leaves its list.
    ~TestPluginBlock() override
    {
        if (IFctBlockList* list = GetGestFonction())
            list->RemoveFonction(this);
    }
    int GetSlotCount(int perfCategory) override
    {
        askedCategory = perfCategory;
        return slotsNeeded;
    }
    bool HoldsSlots() const override { return holds; }
    void SetHoldsSlots(bool on) override { holds = on; }
    void TakeChannelNumber(int) override {}
    bool WantsConfigureAtPlacement() override { return false; }
    std::uint8_t GetInstanceKey() const override { return 0; }
    QString GetBinaryFile(std::uint8_t) override { return binary; }
    int CheckParamsWithDll() override { return 0; }

    int slotsNeeded = 2;
    bool holds = true;
    int askedCategory = 0;
    QString binary;
};

class OneTypePluginManager : public IFctPluginManager {
public:
    void* FindByType(std::uint16_t type) override { return type == claimed ? this : nullptr; }
    std::uint16_t claimed = 0;
};
