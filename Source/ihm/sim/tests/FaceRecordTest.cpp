// The front face's record of old project files: read and dropped by version,
// bounded by the stream, and found by the object loader by its kind.
#include <gtest/gtest.h>

#include <QString>

#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseLoader.h"
#include "base/BaseTypes.h"
#include "sim/IhmFaceAvantRecord.h"

namespace {

constexpr std::uint8_t kMajor = 5;

// The record as an old workshop wrote it for that minor version.
std::vector<std::uint8_t> OldRecord(std::uint8_t minor, std::uint32_t placement = 44)
{
    std::vector<std::uint8_t> bytes(512, 0);
    CBaseBuffer out(true, kBaseMediumTransfer);
    out.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    out.WriteDword(placement);
    for (int i = 0; i < 44; ++i)
        out.WriteByte(0x5A);
    if (minor <= 39)
        out.WriteWord(0x1234);
    for (int i = 0; i < 3; ++i)
        out.WriteDword(7);
    out.WriteBool(true);
    // The grid: its header, the old fields, the sheet, its picture's name.
    out.WriteDword(0x10000010);
    out.WriteDword(99);
    out.WriteByte(1);
    for (int i = 0; i < 20; ++i)
        out.WriteByte(0);
    out.WriteRect({0, 0, 100, 50});
    out.WriteByte(0);
    out.WriteString(QString());
    out.WriteDword(0);
    out.WriteWord(0);
    bytes.resize(out.GetPosition());
    return bytes;
}

struct Read {
    bool result;
    std::uint32_t position;
    bool atEnd;
};

Read ReadWith(std::vector<std::uint8_t> bytes, std::uint8_t version, std::uint8_t minor)
{
    CBaseBuffer in(false, kBaseMediumFile);
    in.SetHeaderBytes(kMajor, minor, 0, 0, version);
    in.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    const bool result = ReadOldFaceAvantRecord(in);
    return {result, in.GetPosition(), in.IsEnd()};
}

TEST(FaceRecord, ReadAsWrittenByVersion)
{
    struct Case {
        std::uint8_t version, minor;
        bool read;
    };
    const Case cases[] = {{4, 39, true}, {4, 45, true}, {3, 10, true}, {5, 39, false}, {4, 50, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version * 100 + c.minor);
        const Read read = ReadWith(OldRecord(c.minor), c.version, c.minor);
        EXPECT_TRUE(read.result);
        if (c.read)
            EXPECT_TRUE(read.atEnd) << read.position;
        else
            EXPECT_EQ(read.position, 0u) << "nothing of it is read";
    }
}

TEST(FaceRecord, ALengthPastTheEndFailsCleanly)
{
    for (const std::uint32_t length : {0x10000u, 0xFFFFFFFFu}) {
        std::vector<std::uint8_t> bytes = OldRecord(45, length);
        CBaseBuffer in(false, kBaseMediumFile);
        in.SetHeaderBytes(kMajor, 45, 0, 0, 4);
        in.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        EXPECT_THROW(ReadOldFaceAvantRecord(in), CBaseException) << length;
    }
    // Cut inside the grid.
    std::vector<std::uint8_t> cut = OldRecord(45);
    cut.resize(cut.size() - 10);
    CBaseBuffer in(false, kBaseMediumFile);
    in.SetHeaderBytes(kMajor, 45, 0, 0, 4);
    in.Attach(cut.data(), static_cast<std::uint32_t>(cut.size()));
    EXPECT_THROW(ReadOldFaceAvantRecord(in), CBaseException);
}

// A file holding the face's record loads: the record is dropped and what
// follows it is read.
TEST(FaceRecord, TheLoaderDropsItByKind)
{
    RegisterFaceAvantRecord();
    std::vector<std::uint8_t> bytes(1024, 0);
    CBaseBuffer out(true, kBaseMediumTransfer);
    out.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    out.WriteDword(BaseKind::kFaceAvantBar);
    out.WriteDword(12);
    for (const std::uint8_t byte : OldRecord(45))
        out.WriteByte(byte);
    // A second record after it.
    out.WriteDword(BaseKind::kFaceAvantBar);
    out.WriteDword(13);
    for (const std::uint8_t byte : OldRecord(45))
        out.WriteByte(byte);
    bytes.resize(out.GetPosition());

    CBaseBuffer in(false, kBaseMediumFile);
    in.SetHeaderBytes(kMajor, 45, 0, 0, 4);
    in.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::uint32_t id = 0;
    EXPECT_EQ(LoadObject(in, id), nullptr) << "detached and dropped";
    EXPECT_EQ(LoadObject(in, id), nullptr);
    EXPECT_EQ(id, 13u);
    EXPECT_TRUE(in.IsEnd());
    CleanupLoadedObjects();
}

}  // namespace
