// What the loader and converter bridges take from the rest of the workshop:
// the connection session they serve, the sibling modules handed to the
// loader, the progress callbacks and the document's daughter-board
// configuration and label table. Connection sessions, the library holder and
// the document fill these in; tests use their own.
#pragma once

#include <cstdint>

#include "CommLinkContext.h"

struct CarteFilleData;

// The connection session bound to the loader bridge.
class IDllLinkSession {
public:
    enum State : int { kClosed = 0, kOpening = 1, kOpen = 2, kExchanging = 3 };

    virtual ~IDllLinkSession() = default;
    // The link kind of its parameters: 0 serial or USB, otherwise a network.
    virtual std::uint32_t GetLinkKind() const = 0;
    virtual int GetState() const = 0;
    virtual void SetState(int state) = 0;
    // The session's link parameters: their leading fields are a link record.
    virtual CommLinkContext* GetParamComm() = 0;
    // Opens the link when the session is closed; otherwise refreshes its
    // activity time when asked. 0 when the link cannot be opened.
    virtual int Open(bool refresh) = 0;
    virtual int Close() = 0;
};

// The module handles the loader and the converter receive with their calls.
class ILoaderModules {
public:
    virtual ~ILoaderModules() = default;
    virtual void* GetModelLibrary() = 0;
    virtual void* GetSimulatorLibrary() = 0;
    // The communication library of a link kind (0 serial or USB, else Ethernet).
    virtual void* GetCommLibrary(std::uint32_t linkKind) = 0;
    // The optional entry K52_COMM_CAUSE of that library (why its link last
    // failed); null when the library has none.
    virtual void* GetCommCauseEntry(std::uint32_t /*linkKind*/) { return nullptr; }
};

// Progress callbacks of transfers: (total, position, attempt, mode).
using LoaderProgressFunction = void (*)(std::int32_t, std::uint32_t, std::uint32_t, std::int32_t);

// The document's communication daughter-board configuration, as the format
// converter exchanges it: its flat image, with its Modbus maps when it has
// them. The image may be a copy made at each call: what the converter
// decodes reaches the configuration through SetFromImage.
class ICarteFilleConfig {
public:
    virtual ~ICarteFilleConfig() = default;
    virtual CarteFilleData* FlatImage() = 0;
    virtual void SetFromImage(const CarteFilleData& image) = 0;
};

// The document's network label table, as the format converter exchanges it:
// its 53282-byte image.
class ILabelTable {
public:
    virtual ~ILabelTable() = default;
    virtual std::uint8_t* Image() = 0;
    virtual void CopyFrom(const std::uint8_t* image) = 0;
};
