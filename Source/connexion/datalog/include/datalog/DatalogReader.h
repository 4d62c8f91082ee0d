// Reading the controller's data logs into CSV files: the controller is
// stopped when the user agrees, its data-log area and label zone are read
// through the loader bridge under one progress with a Cancel that ends the
// reading, and one file per enabled group is written into the chosen
// folder.
#pragma once

#include <array>
#include <cstdint>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "datalog/DatalogFormat.h"
#include "platform/Sync.h"

// The loader orders of the reading, for the controller (destination 1).
class IDatalogController {
public:
    virtual ~IDatalogController() = default;
    // The run state (21 running, 22 stopped) in *state.
    virtual int ReadEtat(std::int32_t* state) = 0;
    virtual int StopTarget(std::int32_t* result) = 0;
    // The area's size and the offsets of the three groups' regions.
    virtual int Ordre77(std::uint32_t* size, std::array<std::uint32_t, 3>& offsets, std::int32_t* result) = 0;
    // On one worker, whose progress runs once over both reads: `parameter`
    // bytes of the area into `buffer` of `capacity` bytes, then the label
    // zone into the 53282-byte `labelTable`. `result` is the first code that
    // is not 0. 0 when it could not start (the event is then never set).
    virtual int StartReadAsync(std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t parameter,
                               std::uint8_t* labelTable, std::int32_t* result, k52::platform::Event* done) = 0;
    virtual int Ordre83(std::int32_t* result) = 0;
};

// What the reading shows: the progress of the read of the controller until
// it ends, and the wait cursor while it writes.
class IDatalogReadUi {
public:
    virtual ~IDatalogReadUi() = default;
    // False when the person cancelled the read; it has ended all the same.
    virtual bool WaitUntil(k52::platform::Event& done) = 0;
    virtual void SetBusy(bool busy) = 0;
};

struct DatalogReadRequest {
    DatalogSettings settings{};
    std::uint8_t decimalSeparator = 0;
    QString directory;
    // The groups' file names before their stamp ("" for a group not enabled).
    std::array<QString, 3> fileNames;
};

struct DatalogReadOutcome {
    // The dialog closes after a completed reading or when there is nothing to read.
    bool close = false;
    QStringList written;     // full paths
    QStringList notWritten;  // file names
};

// The largest area the controller can announce.
inline constexpr std::uint32_t kDatalogAreaMax = 6291712;
inline constexpr std::uint32_t kDatalogAreaBlock = 2048;

DatalogReadOutcome ReadDatalogs(IDatalogController& controller, IDatalogReadUi& ui, const DatalogReadRequest& request,
                                const QDateTime& now);
