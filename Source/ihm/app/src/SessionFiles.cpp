/*
 * Loads and saves the session settings and the recipient directory as binary files. Each format's
 * write and read paths meet in one routine that asks the CBaseFile for its direction, so both
 * sides must keep the same field order. A save is built in memory first and reaches the disk
 * through ReplaceWholeFile. A load that finds a file unreadable, foreign or cut short hands it to
 * SetAside, which renames it. The settings load also relies on m_userBarDefaulted, which
 * SaveOrLoadSessionFile sets for LoadSettings to judge the end of the file.
 */
#include "app/SessionFiles.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/BaseFile.h"
#include "platform/MessageBox.h"
#include "shell/FormatMessageText.h"
#include "shell/PathUtil.h"

using k52::platform::kMbIconStop;
using k52::platform::kMbOk;

namespace {

constexpr std::uint32_t kFileAccessError = 37095;
// Eleven placement values of 4 bytes each: 11 * 4 = 44. The size is written ahead of them, and the
// reader refuses a file that gives another one.
constexpr std::uint32_t kPlacementSize = 44;
// Files of a minor version below 3 carry this many 32-bit values after the reserved word. They are
// read and dropped to reach the fields behind them.
constexpr int kLegacyValues = 8;
// One create, then six more tries; a pause before the third to sixth of them.
constexpr int kCreateTries = 7;
constexpr int kFirstPausedTry = 4;
constexpr int kReplaceNamesInAnyLanguage = 1;
constexpr mode_t kOwnerOnly = 0600;

std::filesystem::path NativePath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Tells whether a save got as far as creating its new file: only a file that
// could not be created is tried again.
class CreationWatch : public k52::platform::FileReplaceSink {
public:
    // Both arms of the choice are lvalues of one type, so the reference binds to the caller's sink
    // or to m_disk without a copy. A copied watch would still refer to the first one's m_disk.
    explicit CreationWatch(k52::platform::FileReplaceSink* inner) : m_inner(inner ? *inner : m_disk) {}
    int Create(std::string& pattern) override
    {
        const int fd = m_inner.Create(pattern);
        // Descriptor 0 is a valid one, so only a negative result counts as a failed creation.
        m_created = fd >= 0;
        return fd;
    }
    bool Write(int fd, std::string_view bytes) override { return m_inner.Write(fd, bytes); }
    bool Sync(int fd) override { return m_inner.Sync(fd); }
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override
    {
        return m_inner.Rename(from, to);
    }
    bool Created() const { return m_created; }

private:
    k52::platform::FileReplaceSink m_disk;
    k52::platform::FileReplaceSink& m_inner;
    bool m_created = false;
};

// A file of its own that holds these bytes already, for its owner's eyes
// only: the session files are saved at every exit, mostly unchanged, and a
// rewrite waits for the disk.
bool HoldsAlready(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    // isFile() follows links, hence the separate link test. The size test spares reading a file
    // that can't match. The user bits are masked out with the owner's because Qt reports them for
    // the current user. A file of mode 0640 still has the group bit left, so it is written anew
    // with kOwnerOnly even when its bytes are the same.
    if (info.isSymLink() || !info.isFile() || info.size() != bytes.size() ||
        (info.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

std::uint32_t ReadU32(CBaseFile& file)
{
    // Starts at 0, so the result is defined even if the read delivers nothing. Callers find a
    // short file through HasReadPastEnd, not through the value.
    std::uint32_t value = 0;
    file.ReadDword(value);
    return value;
}

std::uint16_t ReadU16(CBaseFile& file)
{
    std::uint16_t value = 0;
    file.ReadWord(value);
    return value;
}

bool ReadBoolean(CBaseFile& file)
{
    bool value = false;
    file.ReadBool(value);
    return value;
}

QString ReadText(CBaseFile& file)
{
    QString text;
    file.ReadString(text);
    return text;
}

}  // namespace

CSessionFiles::CSessionFiles(SessionFilesConfig config) : m_config(std::move(config)) {}

void CSessionFiles::ShowFileError(const QString& text)
{
    if (m_config.message)
        m_config.message(text, kMbOk);
}

// Stays silent unless both the message callback and the text source are set, as the wording comes
// from the texts.
void CSessionFiles::ShowAccessError(const QString& fileName)
{
    if (m_config.message && m_config.texts)
        m_config.message(FormatMessageText(m_config.texts(kFileAccessError), {fileName}), kMbOk | kMbIconStop);
}

void CSessionFiles::DefaultTemplates(CSessionSettings& settings)
{
    for (int index = 0; index < kHeaderFooterCount; ++index) {
        // A fresh string for each template, so one template's error is not shown again for the
        // next.
        QString error;
        GetDefaultHeaderFooter(settings.templates[index], index, m_config.programFolder, &error);
        if (!error.isEmpty())
            ShowFileError(error);
    }
}

void CSessionFiles::CreateDefaultUserTabs()
{
    if (m_config.userBar)
        m_config.userBar->CreateDefaultOnglets();
}

// Returns false only for a file whose magic or format differs, before any setting is read. A
// placement size that differs or a body that is cut short throws std::invalid_argument instead. A
// field added to the write side needs its read in ReadSessionSettingsBody at the same place, under
// a minor version test if older files are still to load.
bool CSessionFiles::SaveOrLoadSessionFile(CBaseFile& file, CSessionSettings& settings)
{
    if (file.IsStoring()) {
        file.WriteString(kSessionMagic);
        file.WriteDword(kSessionFormat);
        file.WriteDword(kSessionMinorVersion);
        file.WriteDword(0);
        file.WriteString(settings.userFolder);
        // The live port's name wins over the one in the settings, which serves only when there is
        // no port object.
        file.WriteString(m_config.serialPort ? m_config.serialPort->GetPortCom() : settings.serialPort);
        file.WriteDword(kPlacementSize);
        const WindowPlacement& p = settings.placement;
        // The order must match the pointer list in ReadSessionSettingsBody. Negative coordinates
        // survive the casts: -8 is stored as 4294967288 and comes back as -8.
        for (std::int32_t value : {p.length, p.flags, p.showCommand, p.minX, p.minY, p.maxX, p.maxY, p.left,
                                   p.top, p.right, p.bottom})
            file.WriteDword(static_cast<std::uint32_t>(value));
        file.WriteBool(settings.simulationBarShown);
        file.WriteWord(0);
        file.WriteBool(settings.showCompileResults);
        file.WriteDword(settings.controllerLanguage);
        file.WriteBool(settings.controllerLanguageOption);
        file.WriteDword(settings.thirdLanguage);
        file.WriteBool(settings.thirdLanguageOption);
        file.WriteBool(settings.showBeginnerDialog);
        file.WriteBool(settings.startSimulationPaused);
        file.WriteWord(settings.refreshPeriod);
        file.WriteWord(settings.debugRefreshPeriod);
        file.WriteWord(settings.simuCyclesPerStep);
        file.WriteDword(settings.simuRunsPerRefresh);
        file.WriteBool(settings.showRefreshPeriod);
        file.WriteDword(settings.reserved23);
        // No count is written: the reader takes as many texts as its own array holds, so another
        // array size means another file format.
        for (const QString& text : settings.templates)
            file.WriteString(text);
        if (m_config.userBar)
            m_config.userBar->Save(file);
        return true;
    }

    // The format number is read only once the magic has matched.
    if (ReadText(file) != kSessionMagic || ReadU32(file) != kSessionFormat)
        return false;
    const std::uint32_t minorVersion = ReadU32(file);
    ReadU32(file);  // reserved
    ReadSessionSettingsBody(file, minorVersion, settings);
    // One check stands for all the reads above. It comes before the user bar is touched, so a body
    // cut short leaves the bar's tabs alone.
    if (file.HasReadPastEnd())
        throw std::invalid_argument("cut short");
    // The user bar follows the templates in files of minor version 1 on.
    m_userBarDefaulted = false;
    if (m_config.userBar) {
        // A file of minor version 0 has no bar record. It gets the default tabs while
        // m_userBarDefaulted stays false, so LoadSettings still expects it to end right after the
        // templates.
        if (minorVersion >= 1)
            m_userBarDefaulted = !m_config.userBar->Load(file);
        else
            m_config.userBar->CreateDefaultOnglets();
    }
    return true;
}

// Fills the settings in file order and may throw with only part of them set, which is why
// LoadSettings passes a copy.
void CSessionFiles::ReadSessionSettingsBody(CBaseFile& file, std::uint32_t minorVersion, CSessionSettings& s)
{
    s.userFolder = ReadText(file);
    s.serialPort = ReadText(file);
    // Any other size would shift every field behind the placement, so reading stops here.
    if (ReadU32(file) != kPlacementSize)
        throw std::invalid_argument("placement size");
    WindowPlacement& p = s.placement;
    for (std::int32_t* value : {&p.length, &p.flags, &p.showCommand, &p.minX, &p.minY, &p.maxX, &p.maxY, &p.left,
                                &p.top, &p.right, &p.bottom})
        *value = static_cast<std::int32_t>(ReadU32(file));
    s.simulationBarShown = ReadBoolean(file);
    ReadU16(file);  // reserved
    if (minorVersion < 3) {
        for (int i = 0; i < kLegacyValues; ++i)
            ReadU32(file);
    }
    s.showCompileResults = ReadBoolean(file);
    s.controllerLanguage = ReadU32(file);
    s.controllerLanguageOption = ReadBoolean(file);
    s.thirdLanguage = ReadU32(file);
    s.thirdLanguageOption = ReadBoolean(file);
    s.showBeginnerDialog = ReadBoolean(file);
    s.startSimulationPaused = ReadBoolean(file);
    s.refreshPeriod = ReadU16(file);
    s.debugRefreshPeriod = ReadU16(file);
    s.simuCyclesPerStep = ReadU16(file);
    s.simuRunsPerRefresh = ReadU32(file);
    s.showRefreshPeriod = ReadBoolean(file);
    s.reserved23 = ReadU32(file);
    for (QString& text : s.templates)
        text = ReadText(file);
}

// Returns true only when the file's settings were taken. Otherwise the caller's settings keep
// their values, apart from the templates, which are set to their defaults.
bool CSessionFiles::LoadSettings(CSessionSettings& settings)
{
    // Copies that a save ended before its rename left behind.
    k52::platform::RemoveStaleTemporaries(NativePath(m_config.settingsPath));
    CBaseFile file(false);
    // A missing or empty file counts as no settings yet: no message, and nothing is set aside.
    if (!file.Open(m_config.settingsPath) || file.IsEnd()) {
        file.Close();
        DefaultTemplates(settings);
        return false;
    }
    // Read into a copy: only a whole file replaces the defaults.
    CSessionSettings read = settings;
    // matches alone being false means that nobody has been told yet, so SetAside shows the
    // message. failed means that a catch block has already shown one.
    bool matches = false;
    bool failed = false;
    try {
        matches = SaveOrLoadSessionFile(file, read);
        // The user bar is the last record: one that could not be read has
        // given way to the default tabs, and its unread rest takes none of
        // the settings read before it along.
        const bool wholeFileRead = matches && !m_userBarDefaulted;
        // With a bar that fell back to its default tabs, wholeFileRead is false, both end checks
        // are skipped and the settings are kept. With a bar that loaded, the file must end exactly
        // where the bar did.
        if (wholeFileRead && file.HasReadPastEnd())
            throw std::invalid_argument("cut short");
        // Bytes after a whole file are no part of it: the file is not ours
        // as we wrote it.
        if (wholeFileRead && !file.IsEnd())
            matches = false;
    } catch (const CBaseFileException& error) {
        QString text;
        error.GetErrorMessage(text);
        ShowFileError(text);
        failed = true;
    } catch (const std::exception&) {
        ShowAccessError(QStringLiteral("Infos.env"));
        failed = true;
    }
    // Closed before SetAside renames the file.
    file.Close();
    if (failed || !matches) {
        SetAside(m_config.settingsPath, QStringLiteral("Infos.env"), failed);
        DefaultTemplates(settings);
        return false;
    }
    for (QString& text : read.templates) {
        if (m_config.printTokens)
            text = m_config.printTokens->ReplacePrintFieldNamesWithTokens(text, kReplaceNamesInAnyLanguage);
        text = MigrateOldPrintTokens(text);
    }
    // The live port is changed only here, after the file has been accepted, so a refused file
    // can't switch it.
    if (m_config.serialPort)
        m_config.serialPort->SetPortCom(read.serialPort);
    settings = read;
    return true;
}

// Returns true when the file holds the bytes, whether written now or found there already.
// openTries limits how often the creation of the new file is tried; a failure after that point is
// final.
bool CSessionFiles::ReplaceWholeFile(const QString& path, const QByteArray& bytes, int openTries)
{
    if (HoldsAlready(path, bytes))
        return true;
    // The folder may not exist yet at the first save.
    CreateFolderPath(QFileInfo(path).absolutePath());
    m_createAttempts = 0;
    bool written = false;
    bool created = false;
    int reason = 0;
    // Goes round again only while creation itself fails. If the file was created but the write,
    // sync or rename failed, created is true and the loop ends with written false.
    for (int attempt = 1; attempt <= openTries && !written && !created; ++attempt) {
        // Without a random source the pause is 50. With one that gives 430, it is 50 + 430 % 150 =
        // 180.
        if (attempt >= kFirstPausedTry && m_config.sleep)
            m_config.sleep(50 + (m_config.random ? m_config.random() : 0) % 150);
        ++m_createAttempts;
        // A new watch for each try, so Created() speaks of this try alone.
        CreationWatch steps(m_config.sink);
        const std::string_view content(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        written = k52::platform::ReplaceFileContents(NativePath(path), content, kOwnerOnly, &steps);
        // Kept at once, before a later call can change errno; the message after the loop needs it.
        reason = errno;
        created = steps.Created();
    }
    if (!written) {
        ShowFileError(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(reason))));
        return false;
    }
    return true;
}

// reported tells that the user has already had a message for this file, so that a second one isn't
// shown.
void CSessionFiles::SetAside(const QString& path, const QString& fileName, bool reported)
{
    // Kept for the user to look at, never deleted, and not overwritten by the
    // defaults written at exit.
    const QString aside = path + QStringLiteral(".bad");
    // QFile::rename refuses a target that exists, so the .bad file of an earlier time has to go
    // first. Only the latest one is kept.
    QFile::remove(aside);
    QFile::rename(path, aside);
    if (!reported)
        ShowAccessError(fileName);
}

// The settings are turned into bytes in memory, so an exception on the way leaves the file on disk
// as it was.
void CSessionFiles::SaveSettings(const CSessionSettings& settings)
{
    // Without the user bar the file could not be whole: the old one stays.
    if (!m_config.userBar)
        return;
    CBaseFile memory(true, true);
    memory.CreateFileObject(CBaseFile::kDefaultGrowth);
    try {
        // The shared routine takes a changeable reference because it also loads; the copy keeps
        // the caller's settings const.
        CSessionSettings copy = settings;
        SaveOrLoadSessionFile(memory, copy);
    } catch (const CBaseFileException& error) {
        QString text;
        error.GetErrorMessage(text);
        ShowFileError(text);
        return;
    } catch (const std::exception&) {
        ShowAccessError(QStringLiteral("Infos.env"));
        return;
    }
    ReplaceWholeFile(m_config.settingsPath, memory.GetMemFile() ? memory.GetMemFile()->GetBytes() : QByteArray(),
                     kCreateTries);
}

// Must run before the directory's own Serialize, in both directions. On reading, it passes the
// file's version on to the CBaseFile first, and returns false for a wrong magic or a header cut
// short.
bool CSessionFiles::SerializeDirectoryHeader(CBaseFile& file)
{
    if (file.IsStoring()) {
        file.WriteString(kSessionMagic);
        file.WriteDword(kDirectoryVersion);
        file.WriteDword(0);
        file.WriteDword(0);
        return true;
    }
    if (ReadText(file) != kSessionMagic)
        return false;
    file.SetFormatVersion(static_cast<std::uint8_t>(ReadU32(file)));
    ReadU32(file);
    ReadU32(file);
    return !file.HasReadPastEnd();
}

void CSessionFiles::LoadRecipientDirectory()
{
    if (!m_config.directory)
        return;  // its owner is missing: the file stays as it is
    k52::platform::RemoveStaleTemporaries(NativePath(m_config.directoryPath));
    CBaseFile file(false);
    // A directory file that can't be opened is passed over without a message.
    if (!file.Open(m_config.directoryPath))
        return;
    bool readable = false;
    bool reported = false;
    try {
        readable = SerializeDirectoryHeader(file);
        if (readable) {
            m_config.directory->Serialize(file);
            // Both ends are checked: reading too far means a file cut short, and bytes left over
            // mean one that doesn't match its records. Either way it is set aside.
            readable = !file.HasReadPastEnd() && file.IsEnd();
        }
    } catch (const CBaseFileException& error) {
        readable = false;
        reported = true;
        QString text;
        error.GetErrorMessage(text);
        ShowFileError(text);
    } catch (const std::exception&) {
        readable = false;
        reported = true;
        ShowAccessError(QStringLiteral("PhoneBook.ak7"));
    }
    file.Close();
    if (!readable)
        SetAside(m_config.directoryPath, QStringLiteral("PhoneBook.ak7"), reported);
}

void CSessionFiles::SaveRecipientDirectory()
{
    // Without the directory object there is nothing to write, and the file on disk stays.
    if (!m_config.directory)
        return;
    // The whole directory is written in memory first, then replaces the old
    // file in one step: a failure anywhere leaves the old file as it was.
    CBaseFile memory(true, true);
    memory.CreateFileObject(CBaseFile::kDefaultGrowth);
    try {
        SerializeDirectoryHeader(memory);
        m_config.directory->Serialize(memory);
    } catch (const CBaseFileException& error) {
        QString text;
        error.GetErrorMessage(text);
        ShowFileError(text);
        return;
    } catch (const std::exception&) {
        ShowAccessError(QStringLiteral("PhoneBook.ak7"));
        return;
    }
    // Names, numbers and addresses: for the user's eyes only.
    ReplaceWholeFile(m_config.directoryPath,
                     memory.GetMemFile() ? memory.GetMemFile()->GetBytes() : QByteArray(), 1);
}
