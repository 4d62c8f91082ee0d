// The trace session: the one process-wide recorder of the command layer. While
// it records, the exchanges that the program traces through trace units
// (CInstruAcqUnit) are written to an XML trace file that can be replayed as a
// scenario.
#pragma once

#include "instru/InstruHost.h"
#include "instru/InstruLogFile.h"
#include "instru/InstruStorage.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

class CInstruAcqUnit;

// Recording options.
enum : uint16_t {
    kInstruRawResultFile = 0x0001,  // "K52b" file name, every buffer in full
    kInstruCompiler = 0x0008,       // trace kind 1
    kInstruMonitoring = 0x0010,     // trace kind 2
    kInstruDecompiler = 0x0020,     // trace kind 3
    kInstruLoaderOrder = 0x0040,    // trace kind 4
    kInstruUserCommand = 0x0080,    // trace kind 5
    kInstruLoaderCall = 0x0100,     // trace kind 11
    kInstruKeepAlive = 0x0200,      // loader order 71 is traced too
    kInstruDefaultOptions = kInstruUserCommand,
};

class CInstruSession {
public:
    enum State : int { Stopped = 0, Recording = 1, Paused = 2 };

    // The host may be null: unknown versions and the current folder.
    explicit CInstruSession(CInstruClock clock = CInstruClock::System(), const CInstruHost* host = nullptr);
    virtual ~CInstruSession();
    CInstruSession(const CInstruSession&) = delete;
    CInstruSession& operator=(const CInstruSession&) = delete;

    // --- Recording control; 0 done, 1 refused. LastError says why.
    int StartRecording(const QString& path);
    int Start(const QString& folder, const QString& name);
    int StopRecording();
    int Pause(int flag);
    State GetState() const { return static_cast<State>(m_state.load()); }
    QString LastError() const;
    // The file being recorded; empty while stopped.
    QString GetFilePath() const;

    virtual void SetOptions(uint16_t options);
    uint16_t GetOptions() const { return m_options.load(); }
    bool IsRawResultFile() const { return GetOptions() & kInstruRawResultFile; }
    bool IsCompilerLogged() const { return GetOptions() & kInstruCompiler; }
    bool IsMonitoringLogged() const { return GetOptions() & kInstruMonitoring; }
    bool IsDecompilerLogged() const { return GetOptions() & kInstruDecompiler; }
    bool IsLoaderOrderLogged() const { return GetOptions() & kInstruLoaderOrder; }
    bool IsUserCommandLogged() const { return GetOptions() & kInstruUserCommand; }
    bool IsLoaderCallLogged() const { return GetOptions() & kInstruLoaderCall; }
    bool IsKeepAliveLogged() const { return GetOptions() & kInstruKeepAlive; }

    // Sets the recording folder (empty: keep it, or take the user folder when
    // none is set) and creates what is missing of it; true when it exists.
    bool SetFolder(const QString& path);
    QString GetFolder(const QString& path);
    // The name itself, or the default "K52f-YYYY_MM_DD-hh_mm_ss.Log".
    QString MakeLogFileName(const QString& name) const;

    // Elapsed recording time in ms, not counting pauses; `delta` gets its
    // growth since it was last brought up to date.
    virtual uint32_t GetElapsed(uint32_t* delta);

    // --- Units
    int IsChannelEnabled(int kind) const;
    // A new unit, or null when the kind is not recorded now.
    CInstruAcqUnit* OpenUnit(int kind);
    // Ends the unit, hands its text to its parent or to the file, frees it.
    void CloseUnit(CInstruAcqUnit* unit);
    // Which recording a unit belongs to: it writes only into that one.
    uint32_t GetRecordingNumber() const { return m_recordingNumber.load(); }
    bool IsRecording() const { return GetState() == Recording; }

    // Writes XML text to the file while recording; with wrap 1 inside the
    // element `name`; a null text is "ERREUR INSTRU". 0 written, 1 not.
    int WriteMessage(const char* text, int wrap, const char* name);
    const char* GetKeyword(int id) const;

    // --- Store of copies (the "..." rule)
    void StoreData(const void* bytes, size_t size, const CInstruStorageKey& key);
    bool GetStoredSize(const CInstruStorageKey& key, size_t* size);
    // Copies the stored bytes when they fit in `capacity`; answers the stored
    // size (0 when none), also when it does not fit and nothing is copied.
    size_t ReadStored(void* destination, size_t capacity, const CInstruStorageKey& key);
    void ClearStorage();
    // 0 same bytes stored, 2 other bytes or size, 3 none stored. With compare
    // not 1 any stored copy counts as the same.
    int CompareStored(const void* bytes, size_t size, const CInstruStorageKey& key, int compare);

    // The library holder and the shell may come after the session.
    void SetHost(const CInstruHost* host) { m_host = host; }

    // --- Process-wide session (null: nothing is traced)
    static CInstruSession* Get();
    static void Install(CInstruSession* session);

private:
    bool IsKindRecorded(int kind) const;
    void CloseUnitLocked(CInstruAcqUnit* unit);
    void WriteFrameLine(int width, std::string_view text);
    void WriteHeader(const QString (&versions)[4]);
    void BeginLogs();
    void EndLogs();
    bool OpenFile(const std::filesystem::path& folder, const QString& name);
    void ResetClock();

    CInstruClock m_clock;
    std::atomic<const CInstruHost*> m_host;

    // The clock: elapsed time and the tick it is measured from.
    mutable std::mutex m_clockLock;
    uint32_t m_clockStart = 0;
    uint32_t m_elapsed = 0;

    std::atomic<int> m_state{Stopped};
    std::atomic<uint16_t> m_options{kInstruDefaultOptions};
    std::atomic<uint32_t> m_recordingNumber{0};

    // The units lock guards the open units, the file and the state changes.
    mutable std::recursive_mutex m_unitsLock;
    std::unique_ptr<CInstruLogFileTxt> m_file;
    std::filesystem::path m_filePath;
    QString m_folder;
    QString m_lastError;
    std::map<int, CInstruAcqUnit*> m_units;   // open units by nesting level

    std::mutex m_storageLock;
    CInstruStorage m_storage;
};
