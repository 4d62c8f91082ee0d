/*
 * Lets blocks reach the document's picture store through IFctPictureEntry. An adapter comes in two
 * states: one from CreateEntry owns a new record until AddEntry moves that record into the store,
 * and one from AdapterOf merely points at a stored record. The second sort is cached by record
 * address in m_adapters, so asking again for a picture gives the same adapter.
 */
#include "gfx/GfxPictureSection.h"

#include "base/BaseBuffer.h"
#include "gfx/GfxPictures.h"
#include "platform/gfx/QtPicture.h"

namespace {

constexpr int kBlockPictureSide = 43;

}  // namespace

// A picture entry as blocks see it: owns its entry until the store takes it.
class CGfxPictureEntry : public IFctPictureEntry {
public:
    // m_info is taken from m_owned, which works because m_owned is declared first and members are
    // initialised in the order of declaration.
    CGfxPictureEntry() : m_owned(std::make_unique<CGfxBitmapInfo>()), m_info(m_owned.get()) {}
    explicit CGfxPictureEntry(CGfxBitmapInfo* info) : m_info(info) {}

    std::uint32_t GetPictureId() const override { return m_info->id; }
    QString GetPictureName() const override { return m_info->name; }
    void AddUser(CBaseObjet* user) override { m_info->AddUser(user); }
    void RemoveUser(CBaseObjet* user) override { m_info->RemoveUser(user); }
    bool CheckFileExists() override { return m_info->CheckFileExists(); }
    // The entry's record: name, id, length and bytes, as the section writes
    // each entry; the bytes are kept as read.
    void Serialize(CBaseBuffer& stream) override
    {
        if (stream.IsStoring()) {
            stream.WriteString(m_info->name);
            stream.WriteDword(m_info->id);
            stream.WriteDword(static_cast<std::uint32_t>(m_info->bytes.size()));
            stream.WriteRaw(m_info->bytes.constData(), static_cast<std::uint32_t>(m_info->bytes.size()));
            return;
        }
        stream.ReadString(m_info->name);
        stream.RequireBytes(8);
        stream.ReadDword(m_info->id);
        ReservePictureId(m_info->id);
        std::uint32_t length = 0;
        stream.ReadDword(length);
        stream.RequireBytes(length);  // before anything is allocated
        QByteArray bytes(static_cast<qsizetype>(length), '\0');
        stream.ReadRaw(bytes.data(), length);
        m_info->bytes = bytes;
        // The checksum is not part of the record, so it is worked out again from the bytes;
        // gfxpicture::FindSame compares it.
        m_info->checksum = PictureChecksum(bytes);
    }
    k52::platform::PictureHandle MakeBlockBitmap() override
    {
        const QImage image = gfxpicture::Decode(m_info->bytes);
        // Bytes were taken from the stream without decoding, so this is where an unreadable
        // picture shows up, as an empty handle.
        if (image.isNull())
            return {};
        // The proportions are not kept: a picture of 86 by 43 is squeezed to half its width.
        return k52::platform::MakeQtPicture(
            image.scaled(kBlockPictureSide, kBlockPictureSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }

    // m_info keeps pointing at the record after it has moved on. A second call returns null, which
    // AddEntry takes as a record already handed over.
    std::unique_ptr<CGfxBitmapInfo> TakeOwned() { return std::move(m_owned); }
    CGfxBitmapInfo* Info() const { return m_info; }

private:
    std::unique_ptr<CGfxBitmapInfo> m_owned;
    CGfxBitmapInfo* m_info;
};

CGfxPictureSection::CGfxPictureSection() = default;
CGfxPictureSection::~CGfxPictureSection() = default;

IFctPictureEntry* CGfxPictureSection::AdapterOf(CGfxBitmapInfo* info)
{
    if (!info)
        return nullptr;
    // The key is the record's address, so a record must stay where it is as long as its adapter is
    // in use.
    auto& adapter = m_adapters[info];
    if (!adapter)
        adapter = std::make_unique<CGfxPictureEntry>(info);
    return adapter.get();
}

IFctPictureEntry* CGfxPictureSection::FindByNameAndId(const QString& name, std::uint32_t id)
{
    return AdapterOf(GetData().FindByNameAndId(name, id));
}

std::unique_ptr<IFctPictureEntry> CGfxPictureSection::CreateEntry()
{
    return std::make_unique<CGfxPictureEntry>();
}

// The adapter passed in is destroyed on return, so callers must go on with the returned pointer.
// An entry of another class gives null and is destroyed too.
IFctPictureEntry* CGfxPictureSection::AddEntry(std::unique_ptr<IFctPictureEntry> entry)
{
    auto* picture = dynamic_cast<CGfxPictureEntry*>(entry.get());
    if (!picture)
        return nullptr;
    std::unique_ptr<CGfxBitmapInfo> owned = picture->TakeOwned();
    if (!owned)
        return AdapterOf(picture->Info());
    return AdapterOf(&GetData().Add(std::move(owned)));
}

IFctPictureEntry* CGfxPictureSection::FindOrLoad(const QString& fileName)
{
    // Gives an adapter even when the file could not be loaded; its record then has no bytes.
    return AdapterOf(&gfxpicture::FindOrLoad(GetData(), fileName));
}

void RegisterGfxPictureSection()
{
    SetDocSectionFactory(DocSection::kPictures,
                         [](CIhmProjetDoc&) { return std::make_unique<CGfxPictureSection>(); });
}
