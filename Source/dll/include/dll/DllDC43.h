// The bridge to the monitoring library K7dc43_Monitoring: block values and
// parameters from the data read from a target, parameters written back, the
// target's screen, and the monitoring image of physical inputs and outputs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "DeviceRecords.h"
#include "K52Entries.h"
#include "ProgramTable.h"
#include "dll/DllBase.h"

// What the monitoring operations need of the loader bridge bound to the
// current session: the library lock it holds around every loader call, and
// the two orders they chain with. The orders are called inside the lock, so
// they must report without a box (the text still goes to the trace); the
// monitoring operation reports their error word after leaving the lock.
class IDllMonitoringLoader {
public:
    virtual ~IDllMonitoringLoader() = default;
    virtual void EnterDllLock() = 0;
    virtual void LeaveDllLock() = 0;
    // Order ECRIRE_PARAMS: 1 on success, otherwise 0 with the code in `error`.
    virtual int WriteParams(std::uint32_t destination, std::uint8_t* targetData, const std::uint8_t* paramBlock,
                            const DES_K7* controller, std::int32_t* error) = 0;
    // Order LIRE_ECRAN: the raw screen into `screen` (156 bytes).
    virtual int ReadEcran(std::uint32_t destination, std::uint8_t* screen, const DES_K7* controller,
                          std::int32_t* error) = 0;
};

// Arguments of the parameter and data operations.
struct Dc43DataArgs {
    std::uint32_t destination = 0;
    ProgramTable* application = nullptr;
    std::uint8_t* targetData = nullptr;  // 92160 bytes
    std::int32_t* result = nullptr;
    const DES_K7* controller = nullptr;
};

// Arguments of the screen read.
struct Dc43ScreenArgs {
    std::uint32_t destination = 0;
    std::uint8_t* screen = nullptr;      // at least 156 bytes
    std::int32_t* result = nullptr;
    const DES_K7* controller = nullptr;
};

class CDllDC43 : public CDllBase {
public:
    static constexpr std::size_t kImageSize = 128;
    enum ValueKind : int { kBit = 2, kWord = 5, kDoubleWord = 6 };

    CDllDC43();
    ~CDllDC43() override;

    int Load(const QString& path) override;
    void Unload() override;
    // Command 0 with the identity record and six nulls.
    int Init(DllIdentity* identity) override;
    // The text of `code` goes to `text` whether or not the box (format 37086)
    // is shown; the box's answer, 0 with the display off.
    virtual int ReportError(int code, QString* text = nullptr, std::uint32_t extraText = 0);

    // Where the operations find the loader bridge of the current session
    // (null: none bound).
    void SetLoaderSource(std::function<IDllMonitoringLoader*()> source) { m_loaderSource = std::move(source); }

    // Each gives 1 on success, 0 on failure (the code in the result word).
    int ReadDataParam(const Dc43DataArgs& args);   // command 4: monitored values
    int ReadParam(const Dc43DataArgs& args);       // command 3: parameters read from a target
    int WriteParam(const Dc43DataArgs& args);      // command 2, then the loader's ECRIRE_PARAMS
    int ReadEcran(const Dc43ScreenArgs& args);     // the loader's LIRE_ECRAN, then command 6

    // The monitoring image. A value is addressed by an area-coded address
    // byte, an index and a kind; LocateValue gives its first byte (and the bit
    // number of a bit), or null when its area is none of 0x00, 0x40 and 0x60
    // or it is not wholly inside the image.
    void ClearImage() { m_image.fill(0); }
    std::uint8_t* LocateValue(std::uint8_t address, std::uint32_t index, int kind, int* bit = nullptr);
    int ReadImageValue(std::uint8_t address, std::uint32_t index, int kind, std::int32_t* value);
    // A bit is set by 1 and cleared by 0; any other value leaves it.
    int WriteImageValue(std::uint8_t address, std::uint32_t index, int kind, std::int32_t value);
    const std::uint8_t* GetImage() const { return m_image.data(); }

private:
    class LibraryLock;
    int RunDataCommand(std::uint32_t command, const Dc43DataArgs& args);

    K5DC43_MONITOR_FN m_entry = nullptr;
    std::function<IDllMonitoringLoader*()> m_loaderSource;
    std::array<std::uint8_t, kImageSize> m_image{};
};
