// Log sinks: what receives the XML text of the trace. The trace file writes
// it to disk; a unit's buffer keeps it until the unit closes. Texts are
// 8-bit (ISO-8859-1) and already XML; every line break is a line feed, which
// the trace file writes as CR LF.
#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

class CInstruLogFile {
public:
    virtual ~CInstruLogFile() = default;

    // 1 opened, 0 not.
    virtual int Open(const std::filesystem::path& path) = 0;
    virtual int Close() = 0;
    // Each writer answers 0 when written, 1 when there is nothing to write to.
    virtual int Write(std::string_view text) = 0;
    // "<name>" (close 0) or "</name>" (close 1); nothing for other flags.
    virtual int WriteTag(int close, std::string_view name);
    // The end tag of the name when one is given, then a line break.
    virtual int WriteEndLine(const char* name);
    // "<!-- text -->", the text already fit for a comment.
    virtual int WriteComment(std::string_view text);
    virtual void Flush() {}
    std::string GetText() const { return m_text; }

protected:
    std::string m_text;
};

// The trace file. Created with owner-only access and never through a
// symbolic link; each write goes to the file at once.
class CInstruLogFileTxt : public CInstruLogFile {
public:
    enum class Mode {
        CreateNew,     // a default name: never replaces an existing file
        ReplaceTrace,  // an explicit name: replaces only an empty file or a trace
    };

    CInstruLogFileTxt() = default;
    explicit CInstruLogFileTxt(Mode mode) : m_mode(mode) {}
    ~CInstruLogFileTxt() override;
    CInstruLogFileTxt(const CInstruLogFileTxt&) = delete;
    CInstruLogFileTxt& operator=(const CInstruLogFileTxt&) = delete;

    // Writes the XML declaration, with no line break after it.
    int Open(const std::filesystem::path& path) override;
    int Close() override;
    int Write(std::string_view text) override;

    bool IsOpen() const { return m_fd >= 0; }
    // Why the last Open failed; for CreateNew, whether it failed only
    // because the file exists.
    const QString& LastError() const { return m_error; }
    bool LastOpenFoundFile() const { return m_foundFile; }

private:
    bool WriteAll(std::string_view bytes);
    bool MayReplace(int fd);

    Mode m_mode = Mode::ReplaceTrace;
    int m_fd = -1;
    QString m_error;
    bool m_foundFile = false;
};

// The text of one trace unit, kept in memory.
class CInstruLogBuffer : public CInstruLogFile {
public:
    ~CInstruLogBuffer() override { m_text.clear(); }
    // Both empty the text; the path is ignored.
    int Open(const std::filesystem::path&) override;
    int Close() override;
    int Write(std::string_view text) override;
};

// The first bytes of every trace file.
inline constexpr std::string_view kInstruXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
