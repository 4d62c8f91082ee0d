#include "TraceRecorder.h"

namespace {

std::string Hex(const std::uint8_t* bytes, std::size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; bytes && i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

class RecordingUnit : public IDllTraceUnit {
public:
    explicit RecordingUnit(std::vector<std::string>& lines) : m_lines(lines) {}
    void WriteIS41(int kind, int code, const ProgramTable*) override { Add(kind, code, "IS41"); }
    void WriteDesK7(int kind, int code, const DES_K7*) override { Add(kind, code, "DES_K7"); }
    void WriteDesXK5(int kind, int code, const DES_X_K5* x) override
    {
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
        Add(kind, code, std::string(name) + (record ? "[" + std::to_string(size) + "]" : " none"));
    }
    void WriteInt(int kind, int code, std::int32_t value, const char* name) override
    {
        Add(kind, code, std::string(name) + "=" + std::to_string(value));
    }
    void WriteByte(int kind, int code, std::uint8_t value, const char* name) override
    {
        Add(kind, code, std::string(name) + "=" + std::to_string(value));
    }
    void WriteBytes(int kind, int code, const std::uint8_t* data, std::size_t count, const char* name) override
    {
        Add(kind, code, std::string(name) + "=" + Hex(data, count));
    }
    void WriteMasked(int kind, int code, const char* name) override { Add(kind, code, std::string(name) + "=********"); }
    void WriteDestChargeur(int kind, int code, std::uint8_t destination) override
    {
        Add(kind, code, "DEST_CHARGEUR=" + std::to_string(destination));
    }
    void WriteReport(int code) override { Add(8, code, "CMPT_RDU"); }
    int SetCompareMode(int on) override
    {
        const int previous = m_compare;
        m_compare = on;
        return previous;
    }

private:
    void Add(int kind, int code, const std::string& what)
    {
        m_lines.push_back(std::to_string(kind) + ":" + std::to_string(code) + ":" + what);
    }
    std::vector<std::string>& m_lines;
    int m_compare = 1;
};

}  // namespace

IDllTraceUnit* RecordingTrace::OpenUnit(int channelAsked)
{
    channel = channelAsked;
    lines.push_back("open");
    return new RecordingUnit(lines);
}

void RecordingTrace::CloseUnit(IDllTraceUnit* unit)
{
    lines.push_back("close");
    delete unit;
}

std::string RecordingTrace::Text() const
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
