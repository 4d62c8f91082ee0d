// The block-model library's registries of controller, extension and
// execution-time records as the catalogues register their descriptions:
// through the library holder's model-library bridge.
#pragma once

#include <functional>

#include "dev/DevServices.h"

class CDllDC41;

class CDevModelLibrary : public IDevModelLibrary {
public:
    // The bridge to use, asked at each call; by default the holder's.
    using BridgeSource = std::function<CDllDC41*()>;
    CDevModelLibrary();
    explicit CDevModelLibrary(BridgeSource bridge) : m_bridge(std::move(bridge)) {}

    bool GetModeleK5(std::uint32_t catalogueNumber) override;
    bool AddModeleK5(std::uint32_t catalogueNumber, const DES_K7& record) override;
    bool RemoveModeleK5(std::uint32_t catalogueNumber) override;
    bool GetModeleX(std::uint8_t family, const char reference[8]) override;
    bool AddModeleX(std::uint8_t family, const char reference[8], const DES_X_K5& record) override;
    bool AddModelePerf(std::uint8_t category, const ExecutionTimeTable& table) override;
    // Without a bridge nothing is shown: the display is off.
    bool GetErrorDisplay() const override;
    void SetErrorDisplay(bool on) override;

private:
    BridgeSource m_bridge;
};

// Installs the library for the catalogues while it lives.
class CDevModelLibraryScope {
public:
    explicit CDevModelLibraryScope(IDevModelLibrary& library);
    ~CDevModelLibraryScope();
    CDevModelLibraryScope(const CDevModelLibraryScope&) = delete;
    CDevModelLibraryScope& operator=(const CDevModelLibraryScope&) = delete;

private:
    IDevModelLibrary& m_library;
};
