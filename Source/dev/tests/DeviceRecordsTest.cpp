// Fields written through the description records land at the byte offsets that
// project files, the block-model library and the compiler rely on.
#include "DeviceRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Pins the binary layout of the controller and extension records. Each test zeroes a record,
// writes fields by name and reads them back by absolute byte offset through U32At and ByteAt, so a
// changed field size, order or packing fails even where the code still compiles. Multi-byte values
// are expected with the low byte first.
template <typename Record>
std::uint32_t U32At(const Record& record, std::size_t offset)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    // The top byte is cast before the shift because a byte is promoted to int, where a value of
    // 128 or more shifted by 24 would reach the sign bit.
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

template <typename Record>
std::uint8_t ByteAt(const Record& record, std::size_t offset)
{
    return reinterpret_cast<const std::uint8_t*>(&record)[offset];
}

TEST(DeviceRecords, ControllerFieldsSitAtTheirOffsets)
{
    auto record = std::make_unique<DES_K7>();
    std::memset(record.get(), 0, sizeof(DES_K7));
    record->Compat = 0x01020304;
    // Eight characters fill the field without a terminating zero, so it cannot be read as a C
    // string.
    std::memcpy(record->RefCtlg, "5174ABCD", 8);
    record->TabEK7[1].NbTypes = 2;
    // Lies at 6066 + 289 * 19 + 33 + 7 * 32 = 11814. Such a high index multiplies any error in the
    // entry size.
    std::strcpy(record->TabSK7[19].NomType[7], "PWM");
    record->RelBootLoad = 0x77;
    record->RelFWFille = 0x66;
    record->Memoire.NbSlots = 0x0A0B;
    record->Memoire.Endian = 1;
    record->Temps.TpsNonDispoApp = 0x11223344;
    record->Temps.CategPerfK7 = 9;

    EXPECT_EQ(U32At(*record, 256), 0x01020304u);
    EXPECT_EQ(ByteAt(*record, 260), '5');
    EXPECT_EQ(ByteAt(*record, 267), 'D');
    EXPECT_EQ(ByteAt(*record, 286 + 289 + 32), 2);
    EXPECT_EQ(ByteAt(*record, 6066 + 289 * 19 + 33 + 7 * 32), 'P');
    EXPECT_EQ(ByteAt(*record, 22416), 0x77);
    EXPECT_EQ(ByteAt(*record, 22464), 0x66);
    EXPECT_EQ(ByteAt(*record, 22516 + 52), 0x0B);
    EXPECT_EQ(ByteAt(*record, 22516 + 53), 0x0A);
    EXPECT_EQ(U32At(*record, 22516 + 56), 1u);
    EXPECT_EQ(U32At(*record, 22576 + 8), 0x11223344u);
    EXPECT_EQ(ByteAt(*record, 22576 + 12), 9);
}

TEST(DeviceRecords, ExtensionFieldsSitAtTheirOffsets)
{
    auto record = std::make_unique<DES_X_K5>();
    std::memset(record.get(), 0, sizeof(DES_X_K5));
    record->TypeX = 2;
    record->NumX = 7;
    // Sits at 262, not 261: the byte after NumX is skipped.
    record->NumGene = 0x1234;
    std::memcpy(record->RefCtlg, "K52XAN01", 8);
    record->TabS[0].Nom[0] = 'Q';
    record->Version3[2] = 5;
    record->TpsNonDispoApp = 300;

    EXPECT_EQ(U32At(*record, 256), 2u);
    EXPECT_EQ(ByteAt(*record, 260), 7);
    EXPECT_EQ(ByteAt(*record, 262), 0x34);
    EXPECT_EQ(ByteAt(*record, 263), 0x12);
    EXPECT_EQ(ByteAt(*record, 264), 'K');
    EXPECT_EQ(ByteAt(*record, 6068), 'Q');
    EXPECT_EQ(ByteAt(*record, 11856), 5);
    EXPECT_EQ(U32At(*record, 11860), 300u);
}

}  // namespace
