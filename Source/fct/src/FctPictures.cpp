/*
 * Loads and caches the pictures of blocks. A block asks the shared cache, which tries a file named
 * after type, index and state, then a bitmap resource. Loading goes through the registered
 * IFctResources; while none is set, loads give an empty handle.
 */
#include "fct/FctPictures.h"

#include "base/BaseUserInteraction.h"
#include "fct/FctBase.h"

namespace {

IFctResources* g_resources = nullptr;
IFctPicturePainter* g_painter = nullptr;

constexpr std::uint32_t kKeyActive = 0x80000000u;

k52::platform::PictureHandle LoadFile(const QString& name)
{
    return g_resources ? g_resources->LoadPictureFile(name) : k52::platform::PictureHandle{};
}

k52::platform::PictureHandle LoadResource(std::uint32_t number)
{
    return g_resources ? g_resources->LoadBitmapResource(number) : k52::platform::PictureHandle{};
}

}  // namespace

void SetFctPicturePainter(IFctPicturePainter* painter)
{
    g_painter = painter;
}

IFctPicturePainter* GetFctPicturePainter()
{
    return g_painter;
}

void SetFctResources(IFctResources* resources)
{
    g_resources = resources;
}

IFctResources* GetFctResources()
{
    return g_resources;
}

CFctPictureCache& CFctPictureCache::Instance()
{
    static CFctPictureCache cache;
    return cache;
}

// Type in bits 0 to 15, the index's low byte in bits 16 to 23, bit 31 for state 1. Type 300 with
// index 2 and state 1 gives 0x8002012C; index -1 is stored as 0xFF.
std::uint32_t CFctPictureCache::MakeKey(std::uint16_t type, int index, int state)
{
    std::uint32_t key = type | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(index)) << 16);
    if (state == 1)
        key |= kKeyActive;
    return key;
}

k52::platform::PictureHandle CFctPictureCache::GetBitmap(std::uint16_t type, std::uint32_t resource, int index,
                                                         int state)
{
    Entry& entry = m_entries.try_emplace(MakeKey(type, index, state), Entry{{}, type}).first->second;
    // An empty picture is not final: the load is tried again on the next call, so a file or
    // resource that becomes available later is still picked up.
    if (entry.bitmap.IsNull()) {
        entry.bitmap = LoadBlockBitmap(type, index, state);
        if (entry.bitmap.IsNull() && resource != 0)
            entry.bitmap = LoadResource(resource);
    }
    return entry.bitmap;
}

// Keyed by the plain resource number, in the same map as the block pictures. Unlike in GetBitmap,
// an empty result is kept and not retried.
k52::platform::PictureHandle CFctPictureCache::GetTypeBitmap(std::uint32_t resource, std::uint16_t type)
{
    const auto found = m_entries.find(resource);
    if (found != m_entries.end())
        return found->second.bitmap;
    return m_entries.emplace(resource, Entry{LoadResource(resource), type}).first->second.bitmap;
}

k52::platform::PictureHandle CFctPictureCache::LoadBlockBitmap(std::uint16_t type, int index, int state)
{
    const QString number = QStringLiteral("%1").arg(type, 5, 10, QLatin1Char('0'));
    // Index -1 asks for the icon: type 42 tries "00042_ico.bmp", then its first picture
    // "00042_0_0.bmp". Index 1 in state 0 reads "00042_1_0.bmp".
    if (index == -1) {
        k52::platform::PictureHandle icon = LoadFile(number + QStringLiteral("_ico.bmp"));
        return icon.IsNull() ? LoadFile(number + QStringLiteral("_0_0.bmp")) : icon;
    }
    return LoadFile(QStringLiteral("%1_%2_%3.bmp").arg(number).arg(index).arg(state));
}

const CFctPictureCache::Entry* CFctPictureCache::Find(std::uint32_t key) const
{
    const auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &found->second;
}

int CFctBitmapException::GetErrorMessage(QString& buffer, qsizetype size) const
{
    // An unknown type leaves the buffer untouched, yet the result is still 1.
    if (type < kNoBitmapInfo || type > kCannotClose)
        return 1;
    buffer = LoadResString(36650 + static_cast<std::uint32_t>(type));
    // The size includes room for a closing zero: a size of 10 keeps at most 9 characters.
    if (size <= 0)
        buffer.clear();
    else if (buffer.size() >= size)
        buffer.truncate(size - 1);
    return 1;
}

// --- The block's pictures ------------------------------------------------------

k52::platform::PictureHandle CFctBase::GetBitmap(std::uint32_t resource, int index, int state)
{
    return CFctPictureCache::Instance().GetBitmap(GetType(), resource, index, state);
}

void CFctBase::RebuildCustomBitmap()
{
    SetCustomPicture(m_pictureEntry ? m_pictureEntry->MakeBlockBitmap() : k52::platform::PictureHandle{});
}

// Without an active entry the present active picture stays, whereas RebuildCustomBitmap sets an
// empty one.
void CFctBase::RebuildCustomActiveBitmap()
{
    if (m_activePictureEntry)
        SetCustomActivePicture(m_activePictureEntry->MakeBlockBitmap());
}
