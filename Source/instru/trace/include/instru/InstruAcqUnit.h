// A trace unit: the XML text of one exchange (one library call, one loader
// order or one user command). The code that performs the exchange gets it from
// CInstruSession::OpenUnit, writes into it and gives it back with
// CInstruSession::CloseUnit.
//
// Every writer takes the trace kind first: the unit's own kind (1 to 5, 11)
// writes the command header, then a DATA_IN section with the value; 6, 7 and 9
// a DATA_IN, DATA_OUT or MESSAGE section holding the value; 8 the report
// CMPT_RDU with the code, then a DATA_OUT section with the value; 0 an element
// inside the section or element already open. A null name writes the bare value.
#pragma once

#include "instru/ConnexionList.h"
#include "instru/InstruKeywords.h"
#include "instru/InstruLogFile.h"
#include "instru/InstruStorage.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class CInstruSession;

class CInstruAcqUnit {
public:
    CInstruAcqUnit(CInstruSession& session, int kind, bool enabled);
    virtual ~CInstruAcqUnit();
    CInstruAcqUnit(const CInstruAcqUnit&) = delete;
    CInstruAcqUnit& operator=(const CInstruAcqUnit&) = delete;

    virtual uint32_t GetElapsed(uint32_t* delta);

    // --- Value writers. 1 when nothing was written (the unit does not log,
    // or the kind wrote only a header), else the result of the value's write.
    int WriteSByte(int kind, int code, int8_t value, const char* name);
    int WriteShort(int kind, int code, int16_t value, const char* name);
    int WriteInt(int kind, int code, int32_t value, const char* name);
    int WriteByte(int kind, int code, uint8_t value, const char* name);
    int WriteUShort(int kind, int code, uint16_t value, const char* name);
    int WriteUInt(int kind, int code, uint32_t value, const char* name);
    // 8-bit text stops at its first zero byte; it is written byte for byte.
    int WriteText(int kind, int code, const QString& text, const char* name);
    int WriteString(int kind, int code, std::string_view text, const char* name);
    // Arrays: "..." when the same bytes were traced last under the same key.
    int WriteBytes(int kind, int code, const uint8_t* data, size_t count, const char* name,
                   bool asText = false, bool compact = false);
    int WriteWords(int kind, int code, const uint16_t* data, size_t count, const char* name,
                   bool compact = false);
    int WriteDWords(int kind, int code, const uint32_t* data, size_t count, const char* name,
                    bool compact = false);
    // Only what the kind opens: command header, report, or an empty section.
    int TraceStep(int kind, int code, const char* name = nullptr);
    // A secret: the element holds "********", is never compared nor stored.
    int WriteMasked(int kind, int code, const char* name);
    // The loader's destination, one byte, element DEST_CHARGEUR by default.
    int WriteDestChargeur(int kind, int code, uint8_t destination, const char* name = nullptr);
    // The report element CMPT_RDU holding the code as an unsigned byte.
    void WriteReport(int code);

    // --- Building blocks of the writers (and of the element writers).
    // 0 nothing to write, 1 stop here, 2 write the value now; `kind` becomes
    // the section kind that holds the value.
    int BeginItem(int& kind, int code, bool hasValue, const char* name);
    void EndItem(int kind, const char* name);
    int WriteSection(int kind, int code);
    void WriteCommandHeader(int kind, const char* family, int code);
    void OpenSection(int kind);
    void WriteTiming();
    // Writes XML text as it is; wrapped in `name` when wrap is 1.
    int WriteValue(std::string_view xml, int wrap, const char* name);
    // A comment "<!-- text -->"; with newLine 1 after an empty line.
    void WriteLine(const QString& text, int newLine);
    void WriteTag(int close, const char* name);
    void WriteIndent();
    void Indent(bool write);
    void Unindent(bool write);
    void SetIndent(int width, bool write);
    void SetLevel(int level);
    void SetBaseIndent();
    int GetLevel() const { return m_level; }
    int GetKind() const { return m_kind; }
    // The kind of the section opened last (6, 7 or 9; 0 before any).
    int GetSectionKind() const { return m_key.section; }

    // Called by the session only.
    void BeginLog();
    void EndLog();
    bool IsLogOpen() const { return m_logOpen.load(); }

    // --- Store of copies under (unit kind, code, section kind, tag).
    int SetCompareMode(int on);
    int GetCompareMode() const { return m_compareMode; }
    void StoreData(int tag, const void* bytes, size_t size, int kind);
    int CompareStored(int tag, const void* bytes, size_t size, int compare);
    size_t GetStoredSize(int tag);
    size_t ReadStored(int tag, void* destination, size_t capacity);

    const char* GetKeyword(int id) const;
    // The numbers of the connection records this unit has written.
    CConnexionList& GetConnexions() { return m_connexions; }
    static const char* GetCommandName(int kind, int code);
    std::string GetText() const;
    bool IsLogging() const;

    // Holds the unit for a writer made of several calls, so that a parent
    // closing on another thread never splits it. Writers above take it.
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(m_lock); }

private:
    friend class CInstruSession;
    int WriteFormatted(int kind, int code, std::string_view value, const char* name);
    int WriteArray(int kind, int code, const void* data, size_t count, int width, int tag,
                   const char* name, bool asText, bool compact);
    void NewLine();
    void Emit(std::string_view text);
    // The session hands a closed child's text over while this unit logs.
    bool AppendChild(std::string_view text);

    CInstruSession& m_session;
    const int m_kind;
    const bool m_enabled;
    const uint32_t m_recording;   // the recording the unit writes into

    mutable std::recursive_mutex m_lock;   // guards everything below
    CInstruLogBuffer m_buffer;
    std::vector<std::string> m_openTags;   // elements open inside Log
    CInstruStorageKey m_key;
    int m_level = 0;
    std::atomic<bool> m_logOpen{false};
    int m_compareMode = 1;
    CConnexionList m_connexions;
    int m_indent = 0;
    int m_sectionIndent = 0;
};
