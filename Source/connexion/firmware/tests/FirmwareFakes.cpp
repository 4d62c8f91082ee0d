#include "FirmwareFakes.h"

#include <algorithm>

// Works on the copy that Lines() returns, so the log is not locked during the search. Lines must
// match a kind in full.
std::vector<std::string> EventLog::Only(const std::vector<std::string>& kinds) const
{
    std::vector<std::string> out;
    for (const std::string& line : Lines())
        if (std::find(kinds.begin(), kinds.end(), line) != kinds.end())
            out.push_back(line);
    return out;
}

int EventLog::Count(const std::string& line) const
{
    // Kept in a variable because both iterators have to come from the same copy; two calls to
    // Lines() would give two different vectors.
    const std::vector<std::string> lines = Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Takes the block apart again as ReadFirmwarePart built it. The image must hold four bytes of
// count and then that many bytes of data. Returns 1 for code 0, and 0 for any other code, which
// also goes out through result.
int FakeLoaderOperations::Run(int order, const std::uint8_t* image, std::int32_t* result)
{
    std::int32_t code = 0;
    {
        std::lock_guard lock(m_lock);
        std::uint32_t count = 0;
        // The bytes are copied straight into the integer, which gives the right count on a
        // little-endian machine: 2C 01 00 00 reads as 300.
        std::copy(image, image + 4, reinterpret_cast<std::uint8_t*>(&count));
        blockCounts[order] = count;
        blocks[order].assign(image + 4, image + 4 + count);
        if (const auto found = codes.find(order); found != codes.end())
            code = found->second;
    }
    // Logged after the lock is released, so the lock of this object and that of the log are never
    // held together.
    m_log.Add(std::to_string(order));
    *result = code;
    return code == 0 ? 1 : 0;
}

// Returns at once and moves the time on instead, so a pause of 5000 ms costs the test nothing.
void FakeClock::Sleep(std::uint32_t milliseconds)
{
    now += milliseconds;
    // The 500 ms polls would flood the log.
    if (milliseconds != 500)
        m_log.Add("sleep " + std::to_string(milliseconds));
}

// Exactly one language gives code 0. With the default of 1, a probe from 0 up logs two tests and
// stops at 1; with -1 no index matches.
int FakeBridge::TesterLangue(std::uint8_t language, std::int32_t* result)
{
    m_log.Add("test language " + std::to_string(language));
    *result = language == controllerLanguage ? 0 : 1;
    return *result == 0 ? 1 : 0;
}

int FakeBridge::ModifierLangue(std::uint8_t language, std::int32_t* result)
{
    m_log.Add("set language " + std::to_string(language));
    *result = 0;
    return 1;
}

// The attempt is logged even when the session is set to refuse.
int FakeSession::Open()
{
    m_log.Add("open session");
    return opens ? 1 : 0;
}

std::vector<FirmwareLanEntry> FakeLan::Entries()
{
    std::lock_guard lock(m_lock);
    return m_entries;
}

void FakeLan::SetEntries(std::vector<FirmwareLanEntry> entries)
{
    std::lock_guard lock(m_lock);
    m_entries = std::move(entries);
}

void FakeLan::AnswerSearchesWith(std::vector<std::vector<FirmwareLanEntry>> answers)
{
    std::lock_guard lock(m_lock);
    m_answers = std::move(answers);
}

// Each search uses up one scripted list, which replaces the entries whole. With lists A and B, the
// first search shows A, the second B, and a third leaves B in place. It takes the lock itself, so
// callers must not hold it.
void FakeLan::Answer()
{
    ++m_searches;
    std::lock_guard lock(m_lock);
    if (m_answers.empty())
        return;
    m_entries = m_answers.front();
    m_answers.erase(m_answers.begin());
}

// The log line puts the product first, the reverse of the parameters: code8 3 with product 7 gives
// "delete by ids 7/3". Both must match for an entry to go.
void FakeLan::DeleteByProdId(std::uint32_t code8, std::uint32_t productId)
{
    m_log.Add("delete by ids " + std::to_string(productId) + "/" + std::to_string(code8));
    std::lock_guard lock(m_lock);
    std::erase_if(m_entries, [&](const FirmwareLanEntry& entry) {
        return entry.code8 == code8 && entry.productId == productId;
    });
}

bool FakeLan::IsLabelKnown(const std::string& label)
{
    std::lock_guard lock(m_lock);
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const FirmwareLanEntry& entry) { return entry.label == label; });
}

bool FakeLan::SendSearchLabel(const std::string& label, std::uint32_t, std::uint32_t, std::uint32_t port)
{
    lastPort = port;
    m_log.Add("search label " + label);
    Answer();
    return true;
}

// Does not count as a search and uses up no scripted answer.
bool FakeLan::AddController(std::uint32_t, std::uint32_t port)
{
    lastPort = port;
    m_log.Add("add host");
    return true;
}

bool FakeLan::SendSearchToIp(std::uint32_t, std::uint32_t port)
{
    lastPort = port;
    m_log.Add("search host");
    Answer();
    return true;
}

void FakeProgressUi::Open(const QString& text)
{
    title = text;
    m_log.Add("open dialog");
}

// Blocks until the event is set, so whoever sets it must already be at work on another thread.
void FakeProgressUi::RunUntil(k52::platform::Event& done)
{
    done.Wait();
}

void RecordingFirmwareTrace::Parameter(const char* name, const QString& text)
{
    lines.push_back(std::string("param:") + name + "=" + text.toStdString());
}

void RecordingFirmwareTrace::Result(const char* name, const QString& text)
{
    lines.push_back(std::string("result:") + name + "=" + text.toStdString());
}

void RecordingFirmwareTrace::ResultByte(const char* name, std::uint8_t value)
{
    lines.push_back(std::string("result:") + name + "=" + std::to_string(value));
}

// The revision is not padded here: 1, 2, 5 is kept as 1.2.5, unlike in FormatFirmwareVersion.
void RecordingFirmwareTrace::Header(const char* name, const DevSectionHeader& header)
{
    lines.push_back(std::string("header:") + name + "=" + std::to_string(header.major) + "." +
                    std::to_string(header.minor) + "." + std::to_string(header.revision));
}

// Keeps the size, not the content, so a test can expect a short line whatever the data.
void RecordingFirmwareTrace::Data(const char* name, const std::vector<std::uint8_t>& bytes)
{
    lines.push_back(std::string("data:") + name + "=" + std::to_string(bytes.size()));
}

void RecordingFirmwareTrace::Error(const QString& text)
{
    lines.push_back("error:" + text.toStdString());
}

void RecordingFirmwareTrace::Report(int result)
{
    lines.push_back("report:" + std::to_string(result));
}

bool RecordingFirmwareTrace::Has(const std::string& line) const
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The colon and the equals sign around the name rule out partial names, and the kind in front does
// not matter: FWR_FILE is found in "result:FWR_FILE=...", but FILE is not.
bool RecordingFirmwareTrace::HasName(const std::string& name) const
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(":" + name + "=") != std::string::npos; });
}
