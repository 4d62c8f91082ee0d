// What the LAN controller list reads of the discovery service's table: the
// workshop's table copy in the program, a scripted table in the tests.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

class ILanControllerTable {
public:
    virtual ~ILanControllerTable() = default;

    virtual bool SendSearch() = 0;
    virtual void Clear() = 0;
    // The entries of the table just received; -1 when none could be read.
    virtual int Fetch() = 0;
    // Not added by hand and not heard for more than 15 s before `now` (s).
    virtual bool IsStale(int index, std::int64_t now) const = 0;
    virtual QString Label(int index) const = 0;
    virtual bool IsClockRef(int index) const = 0;
    virtual QString IpText(int index) const = 0;
    virtual QString SerialText(int index) const = 0;
    virtual bool IsManual(int index) const = 0;
    virtual void FindDuplicates(int& duplicateLabels, int& duplicateHosts) const = 0;
    // What tells a controller from any other, another at its address
    // included: the service deletes its entry by them.
    struct ControllerIds {
        std::uint32_t code8 = 0;
        std::uint32_t productId = 0;
        bool operator==(const ControllerIds&) const = default;
    };
    virtual ControllerIds Ids(int index) const = 0;
    // The entry of that controller taken off the service's table.
    virtual bool DeleteController(const ControllerIds& ids) = 0;
};

// The workshop's table copy (the discovery service starts on first use).
std::unique_ptr<ILanControllerTable> MakeWorkshopLanTable();
