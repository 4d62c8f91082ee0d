// A trace session of the bridge tests that records the elements written.
#pragma once

#include <string>
#include <vector>

#include "dll/DllTrace.h"

// Records the elements written, as "kind:code:name".
class RecordingTrace : public IDllTraceSession {
public:
    // Filled by the units as well as by the session, in the order things happen, so one unit with
    // one write gives "open", the element, "close".
    std::vector<std::string> lines;
    int channel = 0;

    IDllTraceUnit* OpenUnit(int channelAsked) override
    {
        // Only the latest channel is kept: a second unit opened on another channel overwrites the
        // first.
        channel = channelAsked;
        lines.push_back("open");
        // The unit writes straight into this session's list, so the session has to outlive it.
        // CloseUnit frees it.
        return new Unit(lines);
    }
    void CloseUnit(IDllTraceUnit* unit) override
    {
        lines.push_back("close");
        // The pointer is dead after this; the lines it wrote stay in the session.
        delete unit;
    }

private:
    class Unit : public IDllTraceUnit {
    public:
        explicit Unit(std::vector<std::string>& lines) : m_lines(lines) {}
        void WriteIS41(int kind, int code, const ProgramTable*) override { Add(kind, code, "IS41"); }
        void WriteDesK7(int kind, int code, const DES_K7*) override { Add(kind, code, "DES_K7"); }
        void WriteDesXK5(int kind, int code, const DES_X_K5* x) override
        {
            // A null extension gets its own text, so a test can tell an empty slot from a filled
            // one.
            Add(kind, code, x ? "DES_X_K5" : "DES_X_K5 none");
        }
        void WriteUInt(int kind, int code, std::uint32_t value, const char* name) override
        {
            Add(kind, code, std::string(name) + "=" + std::to_string(value));
        }
        void WriteString(int kind, int code, const QString& text, const char* name) override
        {
            Add(kind, code, std::string(name) + "=" + text.toStdString());
        }
        void WriteIS42(int kind, int code, const void*) override { Add(kind, code, "IS42"); }
        void WriteIS88(int kind, int code, const void*) override { Add(kind, code, "IS88"); }
        void WriteApplication(int kind, int code, const ProgramTable*, int entries, const char* name) override
        {
            Add(kind, code, std::string(name) + "[" + std::to_string(entries) + "]");
        }
        void WriteRecord(int kind, int code, const void* record, std::size_t size, const char* name) override
        {
            // A null record gives "name none" and its size is dropped; a 12-byte record gives
            // "name[12]". The content is not recorded.
            Add(kind, code, std::string(name) + (record ? "[" + std::to_string(size) + "]" : " none"));
        }

    private:
        void Add(int kind, int code, const std::string& what)
        {
            // Kind 2, code 30 and "IS41" become "2:30:IS41".
            m_lines.push_back(std::to_string(kind) + ":" + std::to_string(code) + ":" + what);
        }
        std::vector<std::string>& m_lines;
    };
};
