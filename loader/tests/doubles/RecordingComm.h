// A K52_COMM that records every call with the link record's fields at that
// moment, and answers from a script or forwards to a real communication library.
#pragma once

#include "CommEntries.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace loadertest {

struct CommCall {
    std::uint32_t command = 0;
    std::uint32_t timeoutMs = 0;
    std::uint32_t mode = 0;
    std::uint32_t count = 0;
    std::uint32_t address = 0;
    std::uint32_t serialMode = 0;   // the record's mode word
    std::uint32_t condition = 0;
    std::uint8_t holdMarker = 0;
    std::uint32_t linkKind = 0;
    std::vector<std::uint8_t> written; // a write's bytes
};

struct RecordingComm {
    std::vector<CommCall> calls;
    // Answers a call (a read fills `buffer`); unset: forward, or answer 0.
    std::function<std::int32_t(const CommCall&, std::uint8_t* buffer)> script;
    K52CommEntry forward = nullptr;

    void Reset()
    {
        calls.clear();
        script = nullptr;
        forward = nullptr;
    }
    bool IsWrite(const CommCall& call) const
    {
        return call.command == kCommWriteBase || call.command == kCommWriteCf || call.command == kCommWriteExtension;
    }
};

} // namespace loadertest

extern "C" loadertest::RecordingComm* RecordingCommInstance();
using RecordingCommInstanceFn = decltype(&RecordingCommInstance);
