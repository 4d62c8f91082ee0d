// Recipient directories of the previous generation: read to be dropped.
#include "base/BaseAnnuaireK5.h"
#include "base/BaseBuffer.h"
#include "base/BaseException.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Serializes twice: the first pass only measures, the second writes into a buffer of exactly that
// size. Both get the same value 128, so that they agree on the length.
std::vector<std::uint8_t> Store(CBaseAnnuaireK5& directory)
{
    CBaseBufferTaille size(128);
    directory.Serialize(size);
    std::vector<std::uint8_t> bytes(size.GetCount());
    CBaseBuffer stream(true, 128);
    stream.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    directory.Serialize(stream);
    return bytes;
}

}  // namespace

TEST(AnnuaireK5Test, EmptyDirectoryIsTenBytes)
{
    CBaseAnnuaireDestinataireK5 directory;
    const std::vector<std::uint8_t> bytes = Store(directory);
    ASSERT_EQ(bytes.size(), 10u);
    EXPECT_EQ(bytes[0], 0x13);
    EXPECT_EQ(bytes[3], 0x20);
    // The last two bytes are the entry count, zero here.
    EXPECT_EQ(bytes[8], 0);
    EXPECT_EQ(bytes[9], 0);
}

TEST(AnnuaireK5Test, EntriesReadBackAndOddFlagsReadFalse)
{
    CBaseAnnuaireK5 directory;
    auto* entry = new CBaseDestinataireK5;
    entry->first = QStringLiteral("0612345678");
    entry->second = QStringLiteral("dupont@example.org");
    entry->flags = {true, true, false};
    entry->values = {1, 2, 3, 4, 5, 0xFFFFFFFF};
    directory.Add(entry);
    directory.Add(entry);  // duplicates are refused
    ASSERT_EQ(directory.GetCount(), 1);
    std::vector<std::uint8_t> bytes = Store(directory);
    // Entry header at 10; two strings; the first flag follows them.
    const std::size_t flags = 10 + 8 + (3 + 2 * 10) + (3 + 2 * 18);
    ASSERT_EQ(bytes[flags], 1);
    // Neither 0 nor 1: the read is expected to give false for it and still keep its place, so that
    // the fields behind it come out unchanged.
    bytes[flags] = 2;

    CBaseAnnuaireK5 read;
    // Without this entry the test could not tell replacing from appending; the count of 1 below
    // shows that the old one is gone.
    read.Add(new CBaseDestinataireK5);  // emptied by the read
    CBaseBuffer stream(false, 2);
    stream.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    read.Serialize(stream);
    EXPECT_TRUE(stream.IsEnd());
    ASSERT_EQ(read.GetCount(), 1);
    auto* got = static_cast<CBaseDestinataireK5*>(read.GetHead());
    EXPECT_EQ(got->first, entry->first);
    EXPECT_EQ(got->second, entry->second);
    EXPECT_EQ(got->flags, (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(got->values, entry->values);
}

TEST(AnnuaireK5Test, CountBeyondTheDataThrowsBeforeReading)
{
    // The count claims 65535 entries, yet no byte follows it. The read must throw and leave the
    // directory empty.
    std::vector<std::uint8_t> bytes = {0x13, 0, 0, 0x20, 1, 0, 0, 0, 0xFF, 0xFF};
    CBaseAnnuaireK5 read;
    CBaseBuffer stream(false, 2);
    stream.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_THROW(read.Serialize(stream), CBaseException);
    EXPECT_EQ(read.GetCount(), 0);
}
