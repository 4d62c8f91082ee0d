// What the bridges write into the command trace. The command layer installs a
// session that records the exchanges; with none installed every channel is
// off, as when a channel is not being recorded.
//
// Writers take the trace kind first: the unit's own kind writes the command
// header and opens the inputs, 0 an element inside the section already open,
// 6 inputs, 7 outputs, 8 the result code then the outputs, 9 an error.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QString>

#include "K52Entries.h"

struct CarteFilleData;

namespace dlltrace {
inline constexpr int kCompilerUnit = 1;
inline constexpr int kMonitoringUnit = 2;
inline constexpr int kDecompilerUnit = 3;
inline constexpr int kLoaderOrderUnit = 4;   // a loader order as the workshop builds it
inline constexpr int kUserCommandUnit = 5;   // a user command of the workshop
inline constexpr int kLoaderCallUnit = 11;   // a call of the loader entry as executed
inline constexpr int kInKind = 0;      // inside the open section
inline constexpr int kInputs = 6;
inline constexpr int kOutputs = 7;
inline constexpr int kResult = 8;
inline constexpr int kError = 9;
inline constexpr int kMessage = 9;
}  // namespace dlltrace

class IDllTraceUnit {
public:
    virtual ~IDllTraceUnit() = default;
    virtual void WriteIS41(int kind, int code, const ProgramTable* program) = 0;    // "IS41"
    virtual void WriteDesK7(int kind, int code, const DES_K7* controller) = 0;      // "DES_K7"
    virtual void WriteDesXK5(int kind, int code, const DES_X_K5* extension) = 0;    // "DES_X_K5"
    virtual void WriteUInt(int kind, int code, std::uint32_t value, const char* name) = 0;
    virtual void WriteString(int kind, int code, const QString& text, const char* name) = 0;
    // What the kind opens and nothing more: with the unit's own kind the
    // command header of a command that takes no input, with 8 the report.
    virtual void TraceStep(int kind, int code) { (void)kind, (void)code; }
    virtual void WriteIS42(int kind, int code, const void* compiledZones) = 0;      // "IS42"
    virtual void WriteIS88(int kind, int code, const void* performance) = 0;        // "IS88"
    // The program's table of block records under `name` ("G_APPLI"), its first `entries` slots.
    virtual void WriteApplication(int kind, int code, const ProgramTable* program, int entries, const char* name)
    {
        (void)kind, (void)code, (void)program, (void)entries, (void)name;
    }
    // A record without an element of its own, as its bytes.
    virtual void WriteRecord(int kind, int code, const void* record, std::size_t size, const char* name)
    {
        (void)kind, (void)code, (void)record, (void)size, (void)name;
    }

    // The records of the loader exchanges, each as its element; a unit that
    // does not record them keeps the defaults, which write nothing.
    // "CONFIGURATION": the program configuration (its first 847 bytes).
    virtual void WriteConfiguration(int, int, const std::uint8_t*) {}
    // "DATA_CIBLE": the 92160-byte data tables of a controller.
    virtual void WriteDataCible(int, int, const std::uint8_t*) {}
    // "AFFICHER": the controller's screen, `size` bytes (at least 153).
    virtual void WriteAfficher(int, int, const std::uint8_t*, std::size_t) {}
    // "HEURE_DATE": the 14-byte clock record.
    virtual void WriteHeureDate(int, int, const std::uint8_t*) {}
    // "PROG_CARTE_FILLE": the daughter-board configuration image.
    virtual void WriteProgCarteFille(int, int, const CarteFilleData*) {}
    // "ZONE_LABEL": the 53282-byte network label table.
    virtual void WriteZoneLabel(int, int, const std::uint8_t*) {}
    // "FONC_MET" over the plug-in table, or with `olderGeneration` "FONC_MET_K3"
    // over the loader's plug-in list; `size` bytes.
    virtual void WriteFoncMet(int, int, const std::uint8_t*, std::size_t, bool) {}
    // "PARAM": the entries of a parameter write, `size` bytes of 12-byte
    // entries in the form of the compiler's parameter table; a kind of 0 ends them.
    virtual void WriteParam(int, int, const std::uint8_t*, std::size_t) {}
    // "BIN_K7": a binary block.
    virtual void WriteBinK7(int, int, const std::uint8_t*, std::uint32_t) {}

    // The writers of the loader exchanges; a unit that does not record them
    // keeps the defaults, which write nothing.
    virtual void WriteInt(int, int, std::int32_t, const char*) {}
    virtual void WriteByte(int, int, std::uint8_t, const char*) {}
    virtual void WriteBytes(int, int, const std::uint8_t*, std::size_t, const char*) {}
    // A secret (a password): a mask in place of its value.
    virtual void WriteMasked(int, int, const char*) {}
    // "DEST_CHARGEUR": the loader destination of the order `code`.
    virtual void WriteDestChargeur(int, int, std::uint8_t) {}
    // The report "CMPT_RDU" of a loader order.
    virtual void WriteReport(int) {}
    // Switches the comparison of replayed buffers; answers the previous setting.
    virtual int SetCompareMode(int) { return 0; }
};

class IDllTraceSession {
public:
    virtual ~IDllTraceSession() = default;
    // A unit of the channel, or null when the channel is not recorded.
    virtual IDllTraceUnit* OpenUnit(int channel) = 0;
    // Ends the unit and frees it.
    virtual void CloseUnit(IDllTraceUnit* unit) = 0;
    // Whether the keep-alive exchanges are recorded too.
    virtual bool IsKeepAliveLogged() const { return false; }
};

// The session in use (not owned); null: nothing is traced.
void SetDllTraceSession(IDllTraceSession* session);
IDllTraceSession* GetDllTraceSession();

// The loader's keep-alive order.
inline constexpr std::uint32_t kKeepAliveOrder = 71;

// Whether an exchange of the loader order `order` is recorded at all: a
// keep-alive only when the session in use records them, so that neither
// the order nor its call leaves a step of a keep-alive that is not recorded.
bool DllTraceRecordsOrder(std::uint32_t order);

// A trace unit for the length of one call: the caller's unit when one is
// given, otherwise one opened on `channel` and closed at the end. While it
// lives the unit's buffer comparison is off when `compareOff` is set.
class CDllTraceScope {
public:
    CDllTraceScope(IDllTraceUnit* given, int channel, bool open = true, bool compareOff = false);
    ~CDllTraceScope();
    CDllTraceScope(const CDllTraceScope&) = delete;
    CDllTraceScope& operator=(const CDllTraceScope&) = delete;

    IDllTraceUnit* get() const { return m_unit; }
    IDllTraceUnit* operator->() const { return m_unit; }
    explicit operator bool() const { return m_unit != nullptr; }

private:
    IDllTraceSession* m_session = nullptr;
    IDllTraceUnit* m_unit = nullptr;
    bool m_owned = false;
    bool m_restoreCompare = false;
    int m_compare = 0;
};
