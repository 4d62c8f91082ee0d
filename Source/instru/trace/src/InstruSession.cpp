// The trace session: recording control, folder and file name, clock, and the
// frame of the trace file.
#include "instru/InstruSession.h"

#include "instru/InstruKeywords.h"
#include "instru/InstruXmlText.h"

#include <QDir>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// Holds a plain pointer and owns nothing; whoever created the session also destroys it.
std::atomic<CInstruSession*> g_session{nullptr};

// The program's version in the trace header.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 4;
constexpr int kVersionRelease = 0;

// The bridges whose version the header names, in the order it names them.
constexpr struct {
    int family;
    const char* element;
} kHeaderVersions[4] = {{42, "VR_DC42"}, {43, "VR_DC43"}, {45, "VR_DC45"}, {46, "VR_DC46"}};

// Tries "_2", "_3", ... after a default name that already exists.
constexpr int kMaxDefaultNameTries = 1000;

// The dot must have something on both sides: "run.Log" passes, ".Log" and "run." do not.
bool HasExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 && dot + 1 < name.size();
}

// Puts the number before the extension, so "a.Log" with 2 becomes "a_2.Log". The name must contain
// a dot, as default names do.
QString WithSuffix(const QString& name, int n)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return name.left(dot) + QStringLiteral("_%1").arg(n) + name.mid(dot);
}

std::filesystem::path ToPath(const QString& text)
{
    return std::filesystem::path(text.toStdString());
}

}  // namespace

CInstruClock CInstruClock::System()
{
    return {
        [] {
            using namespace std::chrono;
            // The cast keeps the low 32 bits, so the tick wraps after about 49.7 days. Unsigned
            // subtraction still gives the right span: from start 4294967000 to tick 704 is 1000
            // ms.
            return static_cast<uint32_t>(
                duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
        },
        [] { return QDateTime::currentDateTime(); },
    };
}

CInstruSession::CInstruSession(CInstruClock clock, const CInstruHost* host)
    : m_clock(std::move(clock)), m_host(host)
{
}

CInstruSession::~CInstruSession()
{
    // Closes the file without the closing lines, as the process ends.
    std::lock_guard lock(m_unitsLock);
    m_file.reset();
    CInstruSession* self = this;
    // Clears the global pointer only if it still names this session, so one installed later stays
    // in place.
    g_session.compare_exchange_strong(self, nullptr);
}

CInstruSession* CInstruSession::Get()
{
    return g_session.load();
}

void CInstruSession::Install(CInstruSession* session)
{
    g_session.store(session);
}

QString CInstruSession::LastError() const
{
    std::lock_guard lock(m_unitsLock);
    return m_lastError;
}

QString CInstruSession::GetFilePath() const
{
    std::lock_guard lock(m_unitsLock);
    return m_file ? QString::fromStdString(m_filePath.string()) : QString();
}

// --- Recording control -------------------------------------------------------

int CInstruSession::StartRecording(const QString& path)
{
    if (path.isEmpty())
        return Start(QString(), QString());
    const qsizetype slash = path.lastIndexOf(u'/');
    QString folder = slash < 0 ? QString() : path.left(slash);
    // For "/run.Log" the part before the slash is empty, which Start would take as no folder
    // given; the root is therefore set explicitly. "/tmp/run.Log" splits into "/tmp" and
    // "run.Log", and "/tmp/traces/" leaves the name empty, which leads to a default name.
    if (slash == 0)
        folder = QStringLiteral("/");
    const QString last = path.mid(slash + 1);
    return Start(folder, HasExtension(last) ? last : QString());
}

// Returns 0 when recording has begun and 1 on failure, with the reason in m_lastError. m_unitsLock
// is held to the end and SetFolder locks it again, so it must be a lock that one thread can take
// twice.
int CInstruSession::Start(const QString& folder, const QString& name)
{
    // The version texts come from the bridges: ask before taking the lock.
    const CInstruHost* host = m_host;
    QString versions[4];
    for (int i = 0; i < 4; ++i)
        versions[i] = host ? host->GetVersionText(kHeaderVersions[i].family) : kInstruUnknownVersion;

    std::lock_guard lock(m_unitsLock);
    if (GetState() != Stopped) {
        m_lastError = QStringLiteral("A recording is already running");
        return 1;
    }
    // A start that fails keeps the folder that was set: the record button,
    // which records there, would otherwise fail from then on as well.
    const QString previousFolder = m_folder;
    if (!SetFolder(folder) || !OpenFile(ToPath(m_folder), name)) {
        m_folder = previousFolder;
        return 1;
    }
    m_lastError.clear();
    ++m_recordingNumber;
    m_state = Recording;
    ClearStorage();
    WriteHeader(versions);
    // The clock starts after the header is written, so that time does not count as recording time.
    ResetClock();
    BeginLogs();
    return 0;
}

bool CInstruSession::OpenFile(const std::filesystem::path& folder, const QString& name)
{
    if (!name.isEmpty()) {
        auto file = std::make_unique<CInstruLogFileTxt>(CInstruLogFileTxt::Mode::ReplaceTrace);
        if (!file->Open(folder / ToPath(name))) {
            m_lastError = file->LastError();
            return false;
        }
        // Path and file are stored only after a successful open, so a failed attempt leaves both
        // members as they were.
        m_filePath = folder / ToPath(name);
        m_file = std::move(file);
        return true;
    }
    // A default name never replaces a file: two recordings started within one
    // second keep both traces.
    const QString base = MakeLogFileName(QString());
    auto file = std::make_unique<CInstruLogFileTxt>(CInstruLogFileTxt::Mode::CreateNew);
    for (int n = 1; n <= kMaxDefaultNameTries; ++n) {
        const std::filesystem::path path = folder / ToPath(n == 1 ? base : WithSuffix(base, n));
        if (file->Open(path)) {
            m_filePath = path;
            m_file = std::move(file);
            return true;
        }
        // Only a name already taken justifies another try. Other errors, such as a missing
        // permission, would come back for each of the names.
        if (!file->LastOpenFoundFile())
            break;
    }
    m_lastError = file->LastError();
    return false;
}

// Returns 1 when nothing is open. Otherwise the closing lines go out first, since they need
// m_file, and then the file is released.
int CInstruSession::StopRecording()
{
    std::lock_guard lock(m_unitsLock);
    if (!m_file) {
        ClearStorage();
        return 1;
    }
    // Also from the paused state, so that the file is complete.
    EndLogs();
    {
        std::lock_guard clockLock(m_clockLock);
        // The last span is added only while recording; in the paused state m_elapsed already holds
        // the final value. The state must therefore change after this test.
        if (GetState() == Recording)
            m_elapsed = m_clock.tickMs() - m_clockStart;
    }
    m_state = Stopped;
    m_file.reset();
    m_filePath.clear();
    ClearStorage();
    return 0;
}

// Flag 1 pauses and 0 resumes; a repeated call changes nothing, because the state is tested too.
// The locks are taken in the order m_unitsLock, m_clockLock, as in Start and StopRecording; the
// reverse order could deadlock.
int CInstruSession::Pause(int flag)
{
    std::lock_guard lock(m_unitsLock);
    if (!m_file)
        return 0;
    std::lock_guard clockLock(m_clockLock);
    if (flag == 1 && GetState() == Recording) {
        m_elapsed = m_clock.tickMs() - m_clockStart;
        m_state = Paused;
    } else if (flag == 0 && GetState() == Paused) {
        // Moves the start forward by the length of the pause. Start 1000 and pause at 5000 save
        // 4000; resuming at 9000 sets the start to 5000, so tick 9500 reads 4500.
        m_clockStart = m_clock.tickMs() - m_elapsed;
        m_state = Recording;
    }
    return 0;
}

void CInstruSession::SetOptions(uint16_t options)
{
    m_options = options;
}

// An empty path keeps the folder already set, or takes the host's user folder when there is none.
// m_folder changes before the folders are created, which is why Start restores it after a failure.
bool CInstruSession::SetFolder(const QString& path)
{
    std::lock_guard lock(m_unitsLock);
    if (!path.isEmpty()) {
        QString folder = path;
        // Removes the trailing slashes so that exactly one is added back; "/" becomes empty and
        // then "/" again.
        while (folder.endsWith(u'/'))
            folder.chop(1);
        m_folder = folder + u'/';
    } else if (m_folder.isEmpty()) {
        const CInstruHost* host = m_host;
        QString folder = host ? host->GetUserFolder() : QDir::currentPath();
        while (folder.endsWith(u'/'))
            folder.chop(1);
        m_folder = folder + u'/';
    }

    // Create what is missing, owner-only, stopping at the first failure.
    std::filesystem::path prefix;
    for (const auto& part : ToPath(m_folder)) {
        prefix /= part;
        // The final slash gives an empty last part, which names no further folder.
        if (part.empty())
            continue;
        struct stat info {};
        if (::stat(prefix.c_str(), &info) == 0) {
            if (S_ISDIR(info.st_mode))
                continue;
            m_lastError = QStringLiteral("%1: not a folder").arg(QString::fromStdString(prefix.string()));
            return false;
        }
        // EEXIST is accepted because another process may create the folder between stat and mkdir.
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            m_lastError = QStringLiteral("%1: cannot create the folder: %2")
                              .arg(QString::fromStdString(prefix.string()),
                                   QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

QString CInstruSession::GetFolder(const QString& path)
{
    std::lock_guard lock(m_unitsLock);
    SetFolder(path);
    return m_folder;
}

QString CInstruSession::MakeLogFileName(const QString& name) const
{
    if (!name.isEmpty())
        return name;
    const QDateTime now = m_clock.localNow();
    const QDate d = now.date();
    const QTime t = now.time();
    return QString::asprintf("%s-%04d_%02d_%02d-%02d_%02d_%02d.Log", IsRawResultFile() ? "K52b" : "K52f",
                             d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

// --- Clock ---------------------------------------------------------------------

void CInstruSession::ResetClock()
{
    std::lock_guard lock(m_clockLock);
    m_clockStart = m_clock.tickMs();
    m_elapsed = 0;
}

// Returns the recording time in ms and, if asked, its growth since m_elapsed was last saved. With
// start 1000 and 4000 saved, tick 5250 gives 4250 and a growth of 250. Outside recording the time
// stands still and the growth is 0.
uint32_t CInstruSession::GetElapsed(uint32_t* delta)
{
    std::lock_guard lock(m_clockLock);
    uint32_t growth = 0;
    if (GetState() == Recording) {
        const uint32_t elapsed = m_clock.tickMs() - m_clockStart;
        growth = elapsed - m_elapsed;
        m_elapsed = elapsed;
    }
    if (delta)
        *delta = growth;
    return m_elapsed;
}

// --- Frame of the file -----------------------------------------------------------

void CInstruSession::WriteFrameLine(int width, std::string_view text)
{
    // The line break comes first, so the file does not end in one until EndLogs adds it. m_file
    // must be open, as it is not tested here.
    std::string line("\n");
    line.append(static_cast<size_t>(width), ' ');
    line += text;
    m_file->Write(line);
}

void CInstruSession::WriteHeader(const QString (&versions)[4])
{
    const std::string vir = InstruKeyword(kKwVIR_OSTRANE);
    WriteFrameLine(0, std::string("<") + InstruKeyword(kKwOSTRANE) + ">");
    WriteFrameLine(2, std::string("<") + InstruKeyword(kKwHEADER) + ">");
    WriteFrameLine(4, "<" + vir + ">" +
                          QString::asprintf("%d.%d.%02d", kVersionMajor, kVersionMinor, kVersionRelease)
                              .toStdString() +
                          "</" + vir + ">");
    for (int i = 0; i < 4; ++i) {
        const std::string element = kHeaderVersions[i].element;
        std::string line = "<" + element + ">";
        // The version text comes from outside, so it is added through AppendXmlText, unlike the
        // fixed element names.
        AppendXmlText(line, versions[i]);
        line += "</" + element + ">";
        WriteFrameLine(4, line);
    }
    WriteFrameLine(2, std::string("</") + InstruKeyword(kKwHEADER) + ">");
}

void CInstruSession::BeginLogs()
{
    WriteFrameLine(2, std::string("<") + InstruKeyword(kKwLOGS) + ">");
}

void CInstruSession::EndLogs()
{
    // Closes the elements in the reverse order of BeginLogs and WriteHeader, with the same
    // indents.
    WriteFrameLine(2, std::string("</") + InstruKeyword(kKwLOGS) + ">");
    WriteFrameLine(0, std::string("</") + InstruKeyword(kKwOSTRANE) + ">");
    m_file->Write("\n");
}
