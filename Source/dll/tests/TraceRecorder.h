// A trace session for the bridge tests that records every element written,
// one line each: "kind:code:name=value" (bytes in hexadecimal), with "open"
// and "close" around each unit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dll/DllTrace.h"

class RecordingTrace : public IDllTraceSession {
public:
    std::vector<std::string> lines;
    // Every compiled image traced (IS42), the whole work area.
    std::vector<std::vector<std::uint8_t>> images;
    // Every controller and extension description traced, as "DES_K7 name"
    // and "DES_X_K5 type name" ("DES_X_K5 none" for an empty slot).
    std::vector<std::string> descriptions;
    int channel = 0;  // of the last unit opened
    bool keepAlive = false;

    IDllTraceUnit* OpenUnit(int channelAsked) override;
    void CloseUnit(IDllTraceUnit* unit) override;
    bool IsKeepAliveLogged() const override { return keepAlive; }
    // Every line followed by a line break, for searching.
    std::string Text() const;
    bool Has(const std::string& part) const { return Text().find(part) != std::string::npos; }
};
