#include "project/DevCommandLine.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include "app/BaseRessources.h"
#include "app/Languages.h"
#include "base/BaseUserInteraction.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "shell/PathUtil.h"

namespace {

constexpr std::uint32_t kTextOk = 36060;
constexpr std::uint32_t kTextLoadingConfig = 61030;
constexpr std::uint32_t kTextFileAccess = 37095;
constexpr std::uint32_t kTextNoSuchFile = 37556;
constexpr std::uint32_t kTextWritten = 38031;
constexpr std::uint32_t kTextError = 38214;
constexpr std::uint32_t kTextFirmware = 41795;
constexpr std::uint32_t kTextComPort = 41887;
constexpr std::uint32_t kTextSucceeded = 41894;
constexpr std::uint32_t kTextFailed = 41895;
constexpr std::uint32_t kTitleConfig = 41896;
constexpr std::uint32_t kTitleProgram = 41897;
constexpr std::uint32_t kTitleFirmware = 41898;
constexpr std::uint32_t kTitleStatus = 41899;
constexpr std::uint32_t kTextLogNotCreated = 61757;
constexpr int kProfileValueMax = 128;

QString Text(std::uint32_t number)
{
    return LoadShellString(number);
}

void WriteAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

// Creates the missing folders of `folder`, readable by the user only.
void MakePrivateFolders(const QString& folder)
{
    const QStringList pieces = folder.split(u'/', Qt::SkipEmptyParts);
    QString path = folder.startsWith(u'/') ? QStringLiteral("/") : QString();
    for (const QString& piece : pieces) {
        path += piece;
        ::mkdir(QFile::encodeName(path).constData(), 0700);
        path += u'/';
    }
}

}  // namespace

QString BatchTimeStamp()
{
    // The report speaks the interface's language, its dates included.
    const QLocale locale = CLanguages::InterfaceLocale();
    const QDateTime now = QDateTime::currentDateTime();
    // The locale's long time format names the time zone: the log keeps the
    // date and the time with its seconds.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    return locale.toString(now.date(), QLocale::LongFormat) + u' ' + locale.toString(now.time(), timeFormat.trimmed());
}

CDevCommandLine::CDevCommandLine(BatchTaskContext context) : m_context(std::move(context))
{
    if (!m_context.timeStamp)
        m_context.timeStamp = BatchTimeStamp;
    if (!m_context.standardOutput)
        m_context.standardOutput = [](const QByteArray& bytes) { WriteAll(STDOUT_FILENO, bytes); };
    if (!m_context.standardError)
        m_context.standardError = [](const QByteArray& bytes) { WriteAll(STDERR_FILENO, bytes); };
}

CDevCommandLine::~CDevCommandLine()
{
    EndUnattended();
    CloseStatusFile();
    CloseFile();
}

const QString& CDevCommandLine::OptionValue(int index) const
{
    static const QString kNone;
    return m_context.texts ? (*m_context.texts)[static_cast<std::size_t>(index)] : kNone;
}

QString CDevCommandLine::UserPath(const QString& path) const
{
    return IsAbsolutePath(path) ? path : m_context.dataFolder + QStringLiteral("K7User/") + path;
}

int CDevCommandLine::Init()
{
    m_active = false;
    if (OptionValue(kConfigFile).isEmpty() && OptionValue(kFirmware).isEmpty() && OptionValue(kUserProgram).isEmpty() &&
        OptionValue(kStatusFile).isEmpty())
        return 0;
    m_active = true;
    if (m_context.host && m_context.host->HasMainWindow()) {
        m_context.host->PushSilentMode();
        m_context.host->HideMainWindow();
    }
    SetOutput(OptionValue(kOutputFile), 1);
    // Nobody is there to answer a question: it goes to the log with the
    // answer that changes nothing, and the run goes on to its end.
    m_previousUnattended = k52::platform::SetUnattended([this](const QString& text) { Write(text + u'\n'); });
    return 1;
}

int CDevCommandLine::Run()
{
    if (!m_active)
        return 1;
    struct Task {
        int option;
        std::uint32_t title;
        int (CDevCommandLine::*run)(const QString&);
    };
    const std::array<Task, 3> tasks{{{kConfigFile, kTitleConfig, &CDevCommandLine::LoadConfigFile},
                                     {kFirmware, kTitleFirmware, &CDevCommandLine::UpdateFirmware},
                                     {kUserProgram, kTitleProgram, &CDevCommandLine::LoadUserProgram}}};
    int last = 1;
    const auto after = [this, &last](int result) {
        last = result;
        Write(QStringLiteral("\n==> ") + Text(result ? kTextSucceeded : kTextFailed) + u'\n');
        return result != 0;
    };
    for (const Task& task : tasks) {
        const QString& value = OptionValue(task.option);
        if (value.isEmpty())
            continue;
        WriteTaskHeader();
        Write(Text(task.title) + u'\n');
        if (!after((this->*task.run)(value))) {
            Finish(1);
            return 0;
        }
    }
    if (!OptionValue(kStatusFile).isEmpty()) {
        // The report goes to its own file, the output file's logs end here.
        OpenStatusFile(OptionValue(kStatusFile));
        WriteTaskHeader();
        Write(Text(kTitleStatus) + u'\n');
        const bool reported = after(ReadControllerInfo());
        CloseStatusFile();
        if (!reported) {
            Finish(1);
            return 0;
        }
    }
    Finish(0);
    return last;
}

int CDevCommandLine::Finish(int code)
{
    if (!m_active)
        return code;
    EndUnattended();
    CloseStatusFile();
    SetOutput(QString(), 0);
    if (m_context.host && m_context.host->HasMainWindow()) {
        m_context.host->PopSilentMode();
        m_context.host->DestroyMainFrame();
    }
    m_active = false;
    return code;
}

void CDevCommandLine::EndUnattended()
{
    if (m_previousUnattended)
        k52::platform::SetUnattended(std::move(*m_previousUnattended));
    m_previousUnattended.reset();
}

void CDevCommandLine::CloseFile()
{
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
}

void CDevCommandLine::CloseStatusFile()
{
    if (m_statusFile >= 0)
        ::close(m_statusFile);
    m_statusFile = -1;
    m_reporting = false;
}

// Creates the folders of the path and opens it as a plain file, never through
// a shell, user-only when created; -1 when it cannot be opened.
QString CDevCommandLine::LogPath(const QString& path) const
{
    return IsAbsolutePath(path) ? path : m_context.dataFolder + path;
}

int CDevCommandLine::OpenLogFile(const QString& path) const
{
    const QString full = LogPath(path);
    QString folder = full;
    TruncateToFolder(folder);
    if (!folder.isEmpty())
        MakePrivateFolders(folder);
    return ::open(QFile::encodeName(full).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

void CDevCommandLine::OpenStatusFile(const QString& path)
{
    CloseStatusFile();
    // The output file named again: the report follows the logs already
    // there, which a second opening would empty and write over.
    struct stat output {}, status {};
    const QByteArray full = QFile::encodeName(LogPath(path));
    if (m_file >= 0 && ::fstat(m_file, &output) == 0 && ::stat(full.constData(), &status) == 0 &&
        output.st_dev == status.st_dev && output.st_ino == status.st_ino)
        m_statusFile = ::fcntl(m_file, F_DUPFD_CLOEXEC, 0);
    else
        m_statusFile = OpenLogFile(path);
    if (m_statusFile < 0) {
        // The report stays with the log, after the reason it is not in its file.
        Write(FormatText(Text(kTextFileAccess), {LogPath(path)}) + u'\n');
        return;
    }
    // The report is the status file's alone: the output file is done with.
    m_reporting = true;
    CloseFile();
}

void CDevCommandLine::SetOutput(const QString& path, int open)
{
    if (!open) {
        // The console is the process's standard output: nothing to release.
        CloseFile();
        m_lost = false;
        return;
    }
    CloseFile();
    m_lost = false;
    if (path.isEmpty())
        return;
    m_file = OpenLogFile(path);
    m_lost = m_file < 0;
    // The log is lost and the tasks still run: whoever reads their outcome
    // must learn where the log went, or they would look for a file never made.
    if (m_lost) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        m_context.standardError(
            (FormatText(Text(kTextLogNotCreated), {LogPath(path), reason}) + u'\n').toUtf8());
    }
}

void CDevCommandLine::Write(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (m_reporting)
        WriteAll(m_statusFile, bytes);
    else if (m_file >= 0)
        WriteAll(m_file, bytes);
    else if (!m_lost)
        m_context.standardOutput(bytes);
}

void CDevCommandLine::WriteTaskHeader()
{
    Write(QStringLiteral("------\n") + m_context.timeStamp() + u'\n');
}

int CDevCommandLine::LoadConfigFile(const QString& value)
{
    const QString path = UserPath(value);
    Write(Text(kTextLoadingConfig) + path + u'\n');
    if (!FileExists(path)) {
        Write(Text(kTextError) + QStringLiteral(" : ") + FormatText(Text(kTextNoSuchFile), {path}));
        return 0;
    }
    Write(Text(kTextComPort) + QStringLiteral(" :\n"));
    const QString com = QString::fromStdU16String(k52::platform::ReadProfileString(
                                                      QFile::encodeName(path).toStdString(), u"COMM_SETUP", u"COM", u"0"))
                            .left(kProfileValueMax);
    if (com.isEmpty())
        return 1;
    if (!m_context.host || !m_context.host->HasMainWindow()) {
        Write(Text(kTextError) + u'\n');
        return 0;
    }
    // The log names the port as the file gives it; the link set-up refuses
    // a name that is neither a listed port nor "COMn".
    const QString port = QStringLiteral("COM") + com;
    Write(port + u'\n');
    if (!m_context.comm || !m_context.comm->SetComm(port, QString(), 0, QString())) {
        Write(Text(kTextError) + u'\n');
        return 0;
    }
    Write(Text(kTextOk) + u'\n');
    return 1;
}

int CDevCommandLine::UpdateFirmware(const QString& path)
{
    // Only logged: no firmware is sent to the controller.
    Write(FormatText(QStringLiteral("%s : %s\n"), {Text(kTextFirmware), path}));
    return 1;
}

int CDevCommandLine::LoadUserProgram(const QString& value)
{
    if (!m_context.host || !m_context.host->HasMainWindow() || !m_context.projects) {
        Write(Text(kTextError));
        return 0;
    }
    const QString path = UserPath(value);
    if (!FileExists(path)) {
        Write(FormatText(Text(kTextFileAccess), {path}) + u'\n');
        return 0;
    }
    Write(path + u'\n');
    IBatchProject* project = m_context.projects->Open(path);
    // The document stays open after the write.
    if (!project || !project->WriteToController()) {
        Write(Text(kTextError) + u'\n');
        return 0;
    }
    Write(Text(kTextWritten) + u'\n');
    return 1;
}
