// Silent mode: while a scripted command runs, OK-only boxes are not shown
// and the library bridges return their errors instead of showing them.
// Pushes nest: each saves the silent flag and the bridges' display flags,
// each pop restores them.
#pragma once

#include <array>
#include <vector>

// The error-display flags of the nine bridges that silent mode switches, in
// this order: block models, compiler, monitoring, simulator, decompiler,
// loader, serial and USB communication, Ethernet communication, simulator
// interface. The format converter is not among them.
class IBridgeDisplayFlags {
public:
    static constexpr int kBridgeCount = 9;
    virtual ~IBridgeDisplayFlags() = default;
    virtual bool GetErrorDisplay(int bridge) const = 0;
    virtual void SetErrorDisplay(int bridge, bool display) = 0;
};

class CSilentMode {
public:
    // `bridges` may be null while the library holder does not exist.
    void SetBridges(IBridgeDisplayFlags* bridges) { m_bridges = bridges; }

    void PushSilentMode(int silent);
    // Returns the silent flag after the pop; an empty stack changes nothing.
    int PopSilentMode();
    int IsSilentMode() const { return m_silent; }
    std::size_t Depth() const { return m_stack.size(); }

private:
    struct Saved {
        int silent;
        std::array<bool, IBridgeDisplayFlags::kBridgeCount> display;
        bool hadBridges;
    };
    IBridgeDisplayFlags* m_bridges = nullptr;
    int m_silent = 0;
    std::vector<Saved> m_stack;  // head at the back
};
