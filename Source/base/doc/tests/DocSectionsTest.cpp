// The data parts the document keeps for its sections: print information,
// pictures and the daughter-board image, through a whole project file.
#include "DocFileTestSupport.h"

#include "base/BaseException.h"
#include "base/BaseFile.h"
#include "base/ProgCarteFille.h"
#include "doc/DocLoaderImages.h"
#include "doc/GfxGestBitmap.h"
#include "doc/IhmPrintInfo.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace doc_sections_test {

// Writes the document's data parts to memory or to a project file, reads them back and compares
// the result. StoreWith and LoadWith are the two halves of the memory round trip: they give the
// stream the same family and version, because the records' layout depends on them, and hand it to
// the caller's Serialize. The file tests use a whole document with its own print information,
// pictures and daughter-board data. The last test covers the images through which a loader
// exchanges such data with the document.
QByteArray StoreWith(const std::function<void(CBaseBuffer&)>& write, std::uint8_t family = 4,
                     std::uint8_t version = 71)
{
    CBaseFile stream(true, true);
    stream.CreateFileObject(CBaseFile::kDefaultGrowth);
    stream.SetHeaderBytes(1, 4, 0, family, version);
    write(stream);
    return stream.GetMemFile()->GetBytes();
}

// Family and version must describe the format of the bytes, as a record read under another version
// expects other fields.
void LoadWith(const QByteArray& bytes, const std::function<void(CBaseBuffer&)>& read, std::uint8_t family = 4,
              std::uint8_t version = 71)
{
    CBaseFile stream(false, true);
    stream.CreateFileObject(CBaseFile::kDefaultGrowth);
    stream.GetMemFile()->SetBytes(bytes);
    stream.SetHeaderBytes(1, 4, 0, family, version);
    read(stream);
    // Leftover bytes mean that reader and writer disagree about the layout, even if the values
    // look right. A read that throws does not get this far.
    EXPECT_TRUE(stream.IsEnd());
}

class DocSectionsTest : public DocFileTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the loop below replaces part of what it prepared.
        DocFileTest::SetUp();
        // The document's own data parts, not the tagged fakes.
        for (DocSection section : {DocSection::kCarteFille, DocSection::kPrintInfo, DocSection::kPictures})
            SetDocSectionFactory(section, nullptr);
    }
};

}  // namespace
using namespace doc_sections_test;

TEST_F(DocSectionsTest, PrintInformationRecord)
{
    CIhmPrintInfo info;
    info.m_nSheetsEdit = 4;
    info.m_bSupervisionWindow = true;
    info.m_nZoneEdit = 2;
    info.m_dMargins[2] = 0.75;
    info.m_strHeaderFooter[4] = QStringLiteral("{36078}");
    info.m_bMacros = false;
    info.m_nZoneMacros = 0;
    const QByteArray bytes = StoreWith([&](CBaseBuffer& s) { info.Serialize(s); });
    // The bytes are little-endian: the record begins with the kind 0x2000000A.
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("0a000020"));
    // 95 bytes in all. An empty text takes 3 bytes, and "{36078}" takes 3 plus 7 characters of 2
    // bytes. The 32 are four margins of 8 bytes, and the final 3 are the macro fields that the
    // older format lacks.
    EXPECT_EQ(bytes.size(), 8 + 8 + 6 + 2 + 1 + 3 + 32 + 5 * 3 + (3 + 14) + 3);

    CIhmPrintInfo read;
    LoadWith(bytes, [&](CBaseBuffer& s) { read.Serialize(s); });
    EXPECT_EQ(read.m_nSheetsEdit, 4);
    EXPECT_FALSE(read.m_bSupervisionWindow);  // never kept
    EXPECT_EQ(read.m_nZoneEdit, 2);
    EXPECT_EQ(read.m_dMargins[2], 0.75);
    // A margin that was not changed comes back with its default, here exactly equal because
    // doubles are stored in full.
    EXPECT_EQ(read.m_dMargins[0], 1 / 2.54);
    EXPECT_EQ(read.m_strHeaderFooter[4], QStringLiteral("{36078}"));
    EXPECT_FALSE(read.m_bMacros);

    // Format 19 of family 4 has no macro fields: they keep their values.
    const QByteArray old = bytes.left(bytes.size() - 3);
    CIhmPrintInfo older;
    // Set to true while the writer had false, so a value wrongly taken from the record would show.
    older.m_bMacros = true;
    LoadWith(old, [&](CBaseBuffer& s) { older.Serialize(s); }, 4, 19);
    EXPECT_TRUE(older.m_bMacros);
    EXPECT_EQ(older.m_nZoneMacros, 1);
}

TEST_F(DocSectionsTest, PicturesCarryTheirFilesBytes)
{
    // Just a path: the test never creates this file, so the picture can come from nowhere but the
    // bytes kept in the entry.
    const QString file = PathOf(QStringLiteral("logo.bmp"));
    CBaseObjet user;
    CGfxGestBitmap pictures;
    auto& used = pictures.Add(std::make_unique<CGfxBitmapInfo>());
    used.name = used.path = file;
    used.bytes = QByteArray("BM-picture-bytes");
    // The user is what makes the entry worth writing; the second entry has none and is left out.
    used.AddUser(&user);
    auto& unused = pictures.Add(std::make_unique<CGfxBitmapInfo>());
    unused.name = unused.path = PathOf(QStringLiteral("gone.bmp"));
    // The bytes kept from placement are written: the file need not exist.
    ui.boxes.clear();
    const QByteArray bytes = StoreWith([&](CBaseBuffer& s) { pictures.Serialize(s); });
    EXPECT_TRUE(ui.boxes.empty());

    // Declared outside the block so that the path outlives the collection, whose end must delete
    // the file.
    QString temporary;
    {
        CGfxGestBitmap read;
        LoadWith(bytes, [&](CBaseBuffer& s) { read.Serialize(s); });
        ASSERT_EQ(read.Entries().size(), 1u);  // only the entry in use was written
        const CGfxBitmapInfo& entry = *read.Entries()[0];
        // The name keeps the original path, while the path leads to a temporary copy written from
        // the stored bytes.
        EXPECT_EQ(entry.name, file);
        EXPECT_EQ(entry.id, used.id);
        EXPECT_EQ(entry.bytes, QByteArray("BM-picture-bytes"));
        const QFileInfo info(entry.path);
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("cbmp")));
        EXPECT_EQ(info.absolutePath(), PrivatePictureFolder());
        // Masks the folder's rights for group and others; nothing may remain, so the extracted
        // pictures are open to the owner alone.
        EXPECT_EQ(QFileInfo(PrivatePictureFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther |
                                                                      QFile::ExeGroup | QFile::ExeOther),
                  QFile::Permissions());
        EXPECT_EQ(ReadAll(entry.path), QByteArray("BM-picture-bytes"));
        // The lookup needs the original name together with the id, both of which came through the
        // stream.
        EXPECT_EQ(read.FindByNameAndId(file, used.id), &entry);
        temporary = entry.path;
    }
    EXPECT_FALSE(QFile::exists(temporary));  // deleted with its entry

    // An entry that never had bytes is written with length 0.
    used.bytes.clear();
    CGfxGestBitmap empty;
    LoadWith(StoreWith([&](CBaseBuffer& s) { pictures.Serialize(s); }), [&](CBaseBuffer& s) { empty.Serialize(s); });
    ASSERT_EQ(empty.Entries().size(), 1u);
    EXPECT_TRUE(empty.Entries()[0]->bytes.isEmpty());
}

TEST_F(DocSectionsTest, PictureIdsReadAreReservedAndBadRecordsFail)
{
    CBaseObjet user;
    CGfxGestBitmap pictures;
    // The higher id comes first, so reserving merely the last one read would not be enough: after
    // 57 and 3 the next new id must be at least 58.
    for (const std::uint32_t id : {57u, 3u}) {
        auto& entry = pictures.Add(std::make_unique<CGfxBitmapInfo>());
        entry.name = QStringLiteral("p%1").arg(id);
        entry.AddUser(&user);
        entry.id = id;
    }
    QByteArray bytes = StoreWith([&](CBaseBuffer& s) { pictures.Serialize(s); });
    CGfxGestBitmap read;
    LoadWith(bytes, [&](CBaseBuffer& s) { read.Serialize(s); });
    // At least, not exactly, because the counter is shared and other entries may have moved it
    // further.
    EXPECT_GE(CGfxBitmapInfo().id, 58u);

    // Not a picture record, or a length beyond the bytes left: type 2,
    // before anything is allocated.
    const QByteArray wrongKind = StoreWith([](CBaseBuffer& s) {
        s.WriteDword(0x2000000F);
        s.WriteDword(0);
    });
    // One entry named "x" whose final number announces 0x7FFFFFF0 bytes, almost 2 GB, with none
    // following. The length has to be checked against what is left in the stream.
    const QByteArray tooLong = StoreWith([](CBaseBuffer& s) {
        s.WriteDword(kKindGestBitmap);
        s.WriteDword(1);
        s.WriteString(QStringLiteral("x"));
        s.WriteDword(5);
        s.WriteDword(0x7FFFFFF0);
    });
    for (const QByteArray& bad : {wrongKind, tooLong}) {
        CGfxGestBitmap refused;
        try {
            LoadWith(bad, [&](CBaseBuffer& s) { refused.Serialize(s); });
            // Reached when the bad record is accepted without an exception, which would otherwise
            // pass unnoticed.
            ADD_FAILURE() << "read";
        } catch (const CBaseException& error) {
            EXPECT_EQ(error.GetType(), CBaseException::kUnexpectedData);
        }
        // A failed read leaves no half-filled entry behind.
        EXPECT_TRUE(refused.Entries().empty());
    }
}

// The daughter board's passwords are stored in clear: such a project is
// written for its owner only; another keeps the rights it had.
TEST_F(DocSectionsTest, AProjectHoldingAPasswordIsTheOwnersAlone)
{
    const auto others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
    const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                        | QFile::ReadOther;
    for (const bool password : {false, true}) {
        SCOPED_TRACE(password);
        auto doc = NewFileDocument();
        const QString path = PathOf(password ? QStringLiteral("Secret.pk7") : QStringLiteral("Plain.pk7"));
        // The file exists beforehand with rights for group and others, so the save has to deal
        // with rights already granted, not just with those of a new file.
        WriteAll(path, "old");
        QFile::setPermissions(path, shared);
        if (password) {
            // Zeroed first, so the six copied characters are followed by a terminator.
            SmtpSettings smtp{};
            std::memcpy(smtp.Password, "s3cret", 6);
            doc->GetCarteFille()->SetSmtpSettings(smtp);
        }
        ASSERT_TRUE(doc->OnSaveDocument(path));
        // With a password no right for group or others may be left; without one the two read
        // rights survive and the mask is not zero.
        EXPECT_EQ((QFile::permissions(path) & others) == 0, password);
    }
}

TEST_F(DocSectionsTest, ProjectRoundTripWithTheDocumentsOwnSections)
{
    auto doc = NewFileDocument();
    // With the fake factories removed the document must have made these parts itself; the lines
    // below use them without further checks.
    ASSERT_NE(doc->GetCarteFille(), nullptr);
    ASSERT_NE(doc->GetPrintInfo(), nullptr);
    ASSERT_NE(doc->GetPictures(), nullptr);
    doc->GetCarteFille()->Recipients().RecipientCount = 1;
    std::memcpy(doc->GetCarteFille()->Recipients().Recipients[0].Name, "Durand", 6);
    doc->GetPrintInfo()->m_nSheetsEdit = 2;
    const QString path = PathOf(QStringLiteral("Essai.pk7"));
    ASSERT_TRUE(doc->OnSaveDocument(path));

    auto [read, opened] = Open(path);
    // Stops here if opening failed, as the document is used right after.
    ASSERT_TRUE(opened);
    EXPECT_EQ(read->GetCarteFille()->Recipients().RecipientCount, 1);
    EXPECT_EQ(0, std::memcmp(read->GetCarteFille()->Recipients().Recipients[0].Name, "Durand", 6));
    EXPECT_EQ(read->GetPrintInfo()->m_nSheetsEdit, 2);
    EXPECT_TRUE(read->GetPictures()->Entries().empty());
}

TEST_F(DocSectionsTest, LoaderImagesOfTheDocument)
{
    auto doc = NewFileDocument();
    // Made before the recipients change, so the next check shows that the image reads the document
    // at the time of the call, not at construction.
    CDocCarteFilleImage carteFille(*doc->GetCarteFille());
    doc->GetCarteFille()->Recipients().RecipientCount = 3;
    EXPECT_EQ(carteFille.FlatImage()->contacts[0], 3);  // the zones as they are now
    // Works on a copy, like data received from outside; the document changes when it is handed to
    // SetFromImage.
    CarteFilleData received = *carteFille.FlatImage();
    received.contacts[0] = 1;
    carteFille.SetFromImage(received);
    EXPECT_EQ(doc->GetCarteFille()->Recipients().RecipientCount, 1);

    // The Modbus maps go as copies: what the converter does to them reaches
    // the document only through SetFromImage.
    doc->GetCarteFille()->AddModbusBlock(std::make_unique<ModbusClientRecord>(ModbusClientRecord{7, 0, 1, 8, 3}));
    CarteFilleData* flat = carteFille.FlatImage();
    ASSERT_TRUE(flat->firstMap && flat->secondMap);
    // Checked before at(7), which would throw for a missing block.
    ASSERT_EQ(flat->secondMap->count(7), 1u);
    // Changes the copy from 8 to 4: the document still says 8 in the next check and 4 after
    // SetFromImage.
    flat->secondMap->at(7)->Quantity = 4;
    EXPECT_EQ(doc->GetCarteFille()->FindModbusBlock(7)->Quantity, 8u);
    carteFille.SetFromImage(*flat);
    EXPECT_EQ(doc->GetCarteFille()->FindModbusBlock(7)->Quantity, 4u);

    CDocLabelTableImage labels(*doc->GetLabelTable());
    EXPECT_EQ(labels.Image(), doc->GetLabelTable()->GetData());
    // CopyFrom receives a bare pointer without a length, so the buffer must hold the table's full
    // kSize bytes.
    std::vector<std::uint8_t> other(CFctLabelTable::kSize, 0x33);
    labels.CopyFrom(other.data());
    // The last byte proves that the copy went through to the end of the table.
    EXPECT_EQ(doc->GetLabelTable()->GetData()[CFctLabelTable::kSize - 1], 0x33);
}
