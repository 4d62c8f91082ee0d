/*
 * Holds the pictures of a project and carries them through the project stream. Saving writes the
 * entries that have users, with name, id and bytes. Loading also puts the bytes of a picture into
 * a temporary file in a per-user folder, so that the entry has a path as well as the bytes. Ids
 * come from one counter shared by the process. The collection owns its entries, and the finders
 * hand out borrowed pointers.
 */
#include "doc/GfxGestBitmap.h"

#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseUserInteraction.h"
#include "doc/DocFileText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <numeric>

namespace {

std::atomic<std::uint32_t> g_nextPictureId{1};

// A temporary "cbmp" file holding the bytes, created exclusively in the
// private folder; empty when it cannot be made.
QString WriteTemporary(const QByteArray& bytes)
{
    const QString folder = PrivatePictureFolder();
    if (folder.isEmpty())
        return {};
    QTemporaryFile file(folder + QStringLiteral("/cbmpXXXXXX"));
    // The file must outlive this object, whose destructor would otherwise delete it. Its removal
    // falls to the entry that is marked temporary, in that entry's destructor.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    if (file.write(bytes) != bytes.size()) {
        file.remove();
        return {};
    }
    return file.fileName();
}

}  // namespace

void ReservePictureId(std::uint32_t id)
{
    std::uint32_t next = g_nextPictureId.load();
    // A failed exchange reloads next, so the test runs again on the value another thread left.
    // With next at 5, id 9 moves the counter to 10 and id 3 leaves it alone. UINT32_MAX is left
    // out because id + 1 would wrap to 0.
    while (id >= next && id != UINT32_MAX && !g_nextPictureId.compare_exchange_weak(next, id + 1)) {
    }
}

std::uint8_t PictureChecksum(const QByteArray& bytes)
{
    // The sum is cut to its low byte: bytes 200 and 100 add up to 300 and give 44.
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u,
                                                     [](unsigned sum, char c) { return sum + static_cast<std::uint8_t>(c); }));
}

QString PrivatePictureFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/k52-pictures-") + QString::number(getuid());
    const QByteArray native = QFile::encodeName(folder);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // Someone else's folder, a link or a folder others may enter is refused.
    struct stat info {};
    if (lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 0077) != 0)
        return {};
    return folder;
}

CGfxBitmapInfo::CGfxBitmapInfo() : id(g_nextPictureId++) {}

CGfxBitmapInfo::~CGfxBitmapInfo()
{
    // The file goes with the entry when it is marked temporary and its path is not also its name;
    // other files stay on disk.
    if (temporary && path != name)
        QFile::remove(path);
}

bool CGfxBitmapInfo::CheckFileExists() const
{
    if (QFile::exists(path))
        return true;
    MessageBoxIdStr(kDocTextFileAccess, path, kBaseMbOk | kBaseMbIconError);
    return false;
}

void CGfxBitmapInfo::RemoveUser(CBaseObjet* user)
{
    // Takes out one registration per call, so a user listed twice is still a user after the first
    // removal.
    auto it = std::find(users.begin(), users.end(), user);
    if (it != users.end())
        users.erase(it);
}

CGfxBitmapInfo* CGfxGestBitmap::FindById(std::uint32_t id) const
{
    for (const auto& entry : m_entries) {
        if (entry->id == id)
            return entry.get();
    }
    return nullptr;
}

CGfxBitmapInfo* CGfxGestBitmap::FindByNameAndId(const QString& name, std::uint32_t id) const
{
    for (const auto& entry : m_entries) {
        if (entry->id == id && entry->name == name)
            return entry.get();
    }
    return nullptr;
}

int CGfxGestBitmap::CountUsed() const
{
    return static_cast<int>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const auto& entry) { return !entry->users.empty(); }));
}

CGfxBitmapInfo& CGfxGestBitmap::Add(std::unique_ptr<CGfxBitmapInfo> entry)
{
    m_entries.push_back(std::move(entry));
    return *m_entries.back();
}

void CGfxGestBitmap::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        stream.WriteDword(kKindGestBitmap);
        // The count must use the same test as the loop below, which skips entries without users,
        // or the reader would expect the wrong number of entries.
        stream.WriteDword(static_cast<std::uint32_t>(CountUsed()));
        for (const auto& entry : m_entries) {
            if (entry->users.empty())
                continue;
            stream.WriteString(entry->name);
            stream.WriteDword(entry->id);
            stream.WriteDword(static_cast<std::uint32_t>(entry->bytes.size()));
            stream.WriteRaw(entry->bytes.constData(), static_cast<std::uint32_t>(entry->bytes.size()));
        }
        return;
    }
    std::uint32_t kind = 0, count = 0;
    stream.ReadDword(kind);
    if (kind != kKindGestBitmap)
        ThrowBaseException(CBaseException::kUnexpectedData);
    stream.ReadDword(count);
    // Each entry holds at least an empty name, its id and its length.
    stream.RequireBytes(std::uint64_t{count} * 9);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<CGfxBitmapInfo>();
        stream.ReadString(entry->name);
        stream.ReadDword(entry->id);
        // The stored id has replaced the one drawn by the constructor. The counter moves past it
        // so that a later picture cannot draw the same number.
        ReservePictureId(entry->id);
        std::uint32_t length = 0;
        stream.ReadDword(length);
        stream.RequireBytes(length);
        QByteArray bytes(static_cast<qsizetype>(length), '\0');
        stream.ReadRaw(bytes.data(), length);
        entry->path = WriteTemporary(bytes);
        if (entry->path.isEmpty()) {
            // The bytes are read; the picture is dropped, the rest of the
            // project still reads.
            MessageBoxIdStr(kDocTextFileAccess, entry->name, kBaseMbOk | kBaseMbIconError);
            continue;
        }
        entry->temporary = true;
        entry->checksum = PictureChecksum(bytes);
        entry->bytes = bytes;
        m_entries.push_back(std::move(entry));
    }
}
