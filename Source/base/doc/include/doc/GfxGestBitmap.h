// The pictures of a project's diagrams: one shared entry per distinct image
// file, whose bytes the project file carries so that it opens on another
// computer without the image files. This is the stored part; decoding and
// drawing belong to the diagram editor, which reads the entry's path.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CBaseBuffer;
class CBaseObjet;

inline constexpr std::uint32_t kKindGestBitmap = 0x2000000E;

// Ids read from a project are kept: the next id drawn is above every one.
void ReservePictureId(std::uint32_t id);
// The sum of the bytes modulo 256, which tells two contents of a name apart.
std::uint8_t PictureChecksum(const QByteArray& bytes);
// The private folder (0700, the user's own) of the temporary picture files;
// empty when it cannot be made safely.
QString PrivatePictureFolder();

class CGfxBitmapInfo {
public:
    CGfxBitmapInfo();  // draws an id from the process-wide counter
    virtual ~CGfxBitmapInfo();
    CGfxBitmapInfo(const CGfxBitmapInfo&) = delete;
    CGfxBitmapInfo& operator=(const CGfxBitmapInfo&) = delete;

    // The file at the path exists; otherwise 37095 names it.
    bool CheckFileExists() const;
    void AddUser(CBaseObjet* user) { users.push_back(user); }
    void RemoveUser(CBaseObjet* user);

    QString name;  // the image file as the user chose it: the key of sharing
    std::uint32_t id;
    QString path;  // the file read: the name, or a temporary copy after a load
    // The picture file's bytes from placement or from the project: saving
    // writes them, so that a file gone from disk does not stop a save.
    QByteArray bytes;
    std::uint8_t checksum = 0;
    std::vector<CBaseObjet*> users;
    bool temporary = false;  // the path is this entry's own temporary file
};

class CGfxGestBitmap {
public:
    virtual ~CGfxGestBitmap() = default;

    // Writes the entries in use with the bytes they keep (an entry that
    // never had any with length 0); reads them back, keeping the bytes and
    // a temporary file of them in the private folder.
    void Serialize(CBaseBuffer& stream);

    CGfxBitmapInfo* FindById(std::uint32_t id) const;
    CGfxBitmapInfo* FindByNameAndId(const QString& name, std::uint32_t id) const;
    int CountUsed() const;
    CGfxBitmapInfo& Add(std::unique_ptr<CGfxBitmapInfo> entry);
    const std::vector<std::unique_ptr<CGfxBitmapInfo>>& Entries() const { return m_entries; }

private:
    std::vector<std::unique_ptr<CGfxBitmapInfo>> m_entries;
};
