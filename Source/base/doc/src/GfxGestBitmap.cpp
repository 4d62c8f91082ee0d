#include "doc/GfxGestBitmap.h"

#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseUserInteraction.h"
#include "doc/DocFileText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>
#include <atomic>
#include <numeric>

namespace {

std::atomic<std::uint32_t> g_nextPictureId{1};

std::uint8_t Checksum(const QByteArray& bytes)
{
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u,
                                                     [](unsigned sum, char c) { return sum + static_cast<std::uint8_t>(c); }));
}

// A temporary "cbmp" file holding the bytes; empty when it cannot be made.
QString WriteTemporary(const QByteArray& bytes)
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/cbmpXXXXXX"));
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

CGfxBitmapInfo::CGfxBitmapInfo() : id(g_nextPictureId++) {}

CGfxBitmapInfo::~CGfxBitmapInfo()
{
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
        stream.WriteDword(static_cast<std::uint32_t>(CountUsed()));
        for (const auto& entry : m_entries) {
            if (entry->users.empty())
                continue;
            if (!entry->CheckFileExists())
                ThrowBaseException(CBaseException::kUnexpectedData);
            QFile file(entry->path);
            // A file that exists but cannot be read cannot be carried either.
            if (!file.open(QIODevice::ReadOnly)) {
                MessageBoxIdStr(kDocTextFileAccess, entry->path, kBaseMbOk | kBaseMbIconError);
                ThrowBaseException(CBaseException::kUnexpectedData);
            }
            const QByteArray bytes = file.readAll();
            stream.WriteString(entry->name);
            stream.WriteDword(entry->id);
            stream.WriteDword(static_cast<std::uint32_t>(bytes.size()));
            stream.WriteRaw(bytes.constData(), static_cast<std::uint32_t>(bytes.size()));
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
        entry->checksum = Checksum(bytes);
        m_entries.push_back(std::move(entry));
    }
}
