// Controllers and extensions in project streams, current and older formats.
#include "DevTestSupport.h"

#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"

#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

// Family and format version that Load uses unless a test names older ones. Together they decide
// which record sizes the reader expects.
constexpr std::uint8_t kFamily = 4;
constexpr std::uint8_t kCurrentVersion = 71;

// Serializes twice: first into a counter that only measures, then into a block of exactly that
// size. Both passes must write the same amount, which the end check confirms.
QByteArray Store(CBaseObjet& object)
{
    CBaseBufferTaille counter(kBaseMediumFile);
    object.Serialize(counter);
    QByteArray block(static_cast<qsizetype>(counter.GetCount()), '\0');
    CBaseBuffer stream(true, kBaseMediumFile);
    stream.Attach(block.data(), static_cast<uint32_t>(block.size()));
    object.Serialize(stream);
    EXPECT_TRUE(stream.IsEnd());
    return block;
}

// Loads `object` from the bytes as a file of that family and format version.
void Load(CBaseObjet& object, QByteArray bytes, std::uint8_t family = kFamily,
          std::uint8_t version = kCurrentVersion)
{
    // The bytes came in by value, so the stream works on this function's own copy and the caller's
    // data stays intact for another load. If Serialize throws, the exception reaches the test and
    // the end check is not run.
    CBaseBuffer stream(false, kBaseMediumFile);
    stream.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream.SetFamily(family);
    stream.SetFormatVersion(version);
    object.Serialize(stream);
    EXPECT_TRUE(stream.IsEnd());
}

// Overwrites four bytes in place, lowest first, without changing the length, so all later offsets
// stay valid.
void PutU32(QByteArray& bytes, qsizetype at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

void PutU16(QByteArray& bytes, qsizetype at, std::uint16_t value)
{
    // Low byte first, as in the stream: 11863 is 0x2E57 and is written as 57 2E.
    bytes[at] = static_cast<char>(value);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

class DevVexaStream : public DevTest {
protected:
    // A controller in mode 3 with an extension in each place.
    std::unique_ptr<CDevVexa> Sample()
    {
        auto controller = MakeController("5174ABCD", 12);
        controller->reservedWord1 = 7;
        controller->reservedWord2 = 0x1234;
        controller->registrationFlag = 0;
        // The mode is created before it is selected, and its number 3 is what the stream should
        // bring back as the selected mode.
        controller->AddOperatingMode().number = 3;
        controller->SelectOperatingMode(3);
        controller->Record().ParticulariteFille[4] = 0x55;
        auto first = MakeExtension("K52XMB21", kDevFamilyXcs1, 4);
        first->position = 2;
        auto second = MakeExtension("K52XET31", kDevFamilyXcs2, 5);
        second->position = 3;
        std::uint8_t settings[kDevSettingsSize] = {};
        settings[4] = 1;
        settings[6] = 192;
        // Index 36 is the last byte of the 37-byte settings, so a copy that stops one byte early
        // loses this marker.
        settings[36] = 0xEE;
        second->SetCommSettings(settings);
        // The controller takes ownership through release, so the extensions must not be deleted
        // here.
        controller->AddExtension(first.release());
        controller->AddExtension(second.release());
        return controller;
    }
};

TEST_F(DevVexaStream, AControllerWithTwoExtensionsRoundTrips)
{
    auto original = Sample();
    const QByteArray bytes = Store(*original);
    // The controller takes 12 header bytes, a 22592-byte record, a 4-byte mode and a 2-byte count:
    // 22610. Each extension takes 4 for the kind, 1 for the position, 2 for the record size, 11864
    // for the record, 2 for the settings size and 37 for the settings: 11910.
    ASSERT_EQ(bytes.size(), 22610 + 2 * 11910);
    // Little-endian fields in order: kind 0x2000000B, reserved words 7 and 0x1234, then record
    // size 0x5840, which is 22592.
    EXPECT_EQ(bytes.left(12), QByteArray::fromHex("0b0000200700341240580000"));

    CDevVexa loaded;
    Load(loaded, bytes);
    EXPECT_EQ(RecordBytes(loaded.Record()), RecordBytes(original->Record()));
    EXPECT_EQ(loaded.GetSelectedMode(), 3);
    EXPECT_EQ(loaded.reservedWord1, 7);
    EXPECT_EQ(loaded.reservedWord2, 0x1234);
    ASSERT_EQ(loaded.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const CDevExtension* expected = original->GetExtensionByIndex(i);
        const CDevExtension* extension = loaded.GetExtensionByIndex(i);
        ASSERT_NE(extension, nullptr);
        // The back pointer must name the new owner, since it cannot come from the stream.
        EXPECT_EQ(extension->GetController(), &loaded);
        EXPECT_EQ(extension->position, expected->position);
        EXPECT_EQ(RecordBytes(extension->Record()), RecordBytes(expected->Record()));
        EXPECT_EQ(extension->GetCommSettings(), expected->GetCommSettings());
    }
    // Storing the loaded controller again also covers stream fields that have no check of their
    // own above.
    EXPECT_EQ(Store(loaded), bytes);
}

TEST_F(DevVexaStream, AnXncontExtensionIsDroppedOnLoading)
{
    auto original = Sample();
    // Changed after the extension was added, so storing still writes two extensions and the drop
    // has to happen while loading.
    original->GetExtensionByIndex(0)->SetFamily(kDevFamilyXncont);
    CDevVexa loaded;
    Load(loaded, Store(*original));
    // The end check in Load still holds, so the dropped extension's bytes are read past, and the
    // one after it moves up to index 0.
    ASSERT_EQ(loaded.GetCount(), 1);
    EXPECT_EQ(loaded.GetExtensionByIndex(0)->GetReference(), QStringLiteral("K52XET31"));
    EXPECT_EQ(loaded.FindXncontExtension(), nullptr);
}

TEST_F(DevVexaStream, DamagedStreamsFailTheLoad)
{
    const QByteArray bytes = Store(*Sample());
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
        bool invalidArgument;  // else a stream exception (data cut short)
    };
    // The offsets follow the layout of the round-trip test: the extension count is at 22608 and
    // the first extension starts at 22610. Its record size is 5 bytes in, and its settings size
    // follows the 7 leading bytes and the record. Wrong sizes or kinds must give invalid_argument;
    // data that runs out must give a stream exception.
    const Case cases[] = {
        {"controller record size", [](QByteArray& b) { PutU32(b, 8, 22591); }, true},
        {"controller kind", [](QByteArray& b) { PutU32(b, 0, 0x2000000c); }, true},
        {"extension record size", [](QByteArray& b) { PutU16(b, 22610 + 5, 11863); }, true},
        {"settings size", [](QByteArray& b) { PutU16(b, 22610 + 7 + 11864, 36); }, true},
        {"extension count", [](QByteArray& b) { PutU16(b, 22608, 60000); }, false},
        {"cut short", [](QByteArray& b) { b.chop(1); }, false},
        {"cut in the record", [](QByteArray& b) { b.truncate(1000); }, false},
    };
    for (const Case& c : cases) {
        QByteArray damaged = bytes;
        c.damage(damaged);
        // Counted before the target exists, so the target itself accounts for the 1 added in the
        // check below.
        const std::size_t before = CBaseObjet::GetLiveObjectCount();
        CDevVexa loaded;
        bool invalid = false, stream = false;
        try {
            Load(loaded, damaged);
        } catch (const std::invalid_argument&) {
            invalid = true;
        } catch (const CBaseException&) {
            stream = true;
        }
        // Both flags are checked, so a load that throws nothing fails the case just as the wrong
        // kind of exception does.
        EXPECT_EQ(invalid, c.invalidArgument) << c.name;
        EXPECT_EQ(stream, !c.invalidArgument) << c.name;
        // The two extensions in the stream are intact, so a reader that built them before running
        // out of data could leave them in the target and raise the count.
        if (std::string_view(c.name) == "extension count") {
            EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), before + 1) << "no extension made";
        }
    }
}

// Builds old stream bytes value by value.
class OldStream {
public:
    // Copies the value as it lies in memory, so the bytes match the little-endian stream on a
    // little-endian machine.
    OldStream& U32(std::uint32_t v) { return Raw(&v, 4); }
    OldStream& U16(std::uint16_t v) { return Raw(&v, 2); }
    OldStream& U8(std::uint8_t v) { return Raw(&v, 1); }
    OldStream& Bytes(const QByteArray& b)
    {
        bytes += b;
        return *this;
    }
    OldStream& Raw(const void* p, int n)
    {
        // Appends a copy, so passing the address of a parameter is fine. Returning the object
        // allows one chained expression to spell out a whole stream in order.
        bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
    QByteArray bytes;
};

// An old controller record of format 38 (22540 bytes) and an extension of the
// formats 20 to 63 (11860 bytes) in one stream.
TEST_F(DevVexaStream, Format38ReadsTheOldSizes)
{
    // 52 bytes shorter than the current record of 22592. Zero filling means that only the fields
    // set below carry a value.
    QByteArray controller(22540, '\0');
    std::memcpy(controller.data() + 260, "5174OLD1", 8);
    controller[22464 + 52] = 6;  // NbSlots in the old capacities
    controller[22536] = 9;       // CategPerfK7
    QByteArray extension(11860, '\0');
    std::memcpy(extension.data() + 264, "K52XAN31", 8);
    // The last four bytes of the 11860 hold the cycle time; setting the lowest to 100 gives 100 in
    // TpsNonDispoApp after loading.
    extension[11856] = 100;  // cycle time
    OldStream old;
    // After the record come the selected mode, 2, and the extension count, 1. The extension that
    // follows has position 3, its own size and 37 settings bytes.
    old.U32(kDevKindVexa).U16(255).U16(255).U32(22540).Bytes(controller).U32(2).U16(1);
    old.U32(kDevKindExtension).U8(3).U16(11860).Bytes(extension).U16(37).Bytes(QByteArray(37, '\x01'));

    CDevVexa loaded;
    Load(loaded, old.bytes, 3, 38);
    EXPECT_EQ(loaded.GetReference(), QStringLiteral("5174OLD1"));
    EXPECT_EQ(loaded.GetNbSlotsMetier(), 6);
    EXPECT_EQ(loaded.Record().Temps.CategPerfK7, 9);
    EXPECT_EQ(loaded.GetSelectedMode(), 2);
    ASSERT_EQ(loaded.GetCount(), 1);
    EXPECT_EQ(loaded.GetExtensionByIndex(0)->Record().TpsNonDispoApp, 100u);
    EXPECT_EQ(loaded.GetExtensionByIndex(0)->position, 3);

    // The same bytes as a family 2 file: the 22592-byte size is expected.
    CDevVexa current;
    // The version is still 38, so the family alone makes the 22540-byte size wrong here.
    EXPECT_THROW(Load(current, old.bytes, 2, 38), std::invalid_argument);
}

TEST_F(DevVexaStream, Format19ExtensionMovesItsCycleTime)
{
    QByteArray record(11856, '\0');
    // In this format the cycle time sits in the last four bytes, at 11852, four earlier than in
    // format 20. The bytes 34 12 read as 0x1234.
    record[11852] = 0x34;
    record[11853] = 0x12;
    OldStream old;
    old.U32(kDevKindExtension).U8(2).U16(11856).Bytes(record).U16(37).Bytes(QByteArray(37, '\0'));
    CDevExtension loaded;
    Load(loaded, old.bytes, 3, 19);
    EXPECT_EQ(loaded.Record().TpsNonDispoApp, 0x1234u);
    CDevExtension wrong;
    // Format 20 expects 11860 bytes, so the same 11856-byte record is rejected one version later.
    EXPECT_THROW(Load(wrong, old.bytes, 3, 20), std::invalid_argument);
}

TEST_F(DevVexaStream, OldProgramPropertiesMoveOrAreSkipped)
{
    QByteArray record(514, '\0');
    record[210] = 7;  // cycle multiple
    record[215] = 2;  // date format
    OldStream old;
    // Two blocks, each led by its size, then a marker word. The first has the known size 514; the
    // second has a size of 3, which the reader does not convert.
    old.U16(514).Bytes(record).U16(3).Bytes("abc").U16(0xBEEF);
    CBaseBuffer stream(false, kBaseMediumFile);
    stream.Attach(old.bytes.data(), static_cast<uint32_t>(old.bytes.size()));
    // Prefilled with 0xEE so that a value that was not moved stands out from the zeros of the old
    // record.
    std::vector<std::uint8_t> header(300, 0xEE);
    ReadProgPropertiesV514(stream, header);
    // The values change place: byte 210 of the old record lands at 216 in the header, and byte 215
    // at 233.
    EXPECT_EQ(header[216], 7);
    EXPECT_EQ(header[233], 2);
    std::vector<std::uint8_t> untouched(300, 0xEE);
    ReadProgPropertiesV514(stream, untouched);
    EXPECT_EQ(untouched, std::vector<std::uint8_t>(300, 0xEE));
    std::uint16_t next = 0;
    // Reading the marker proves that the skip consumed exactly the 3 bytes; one more or fewer
    // would give another word.
    stream.ReadWord(next);
    EXPECT_EQ(next, 0xBEEF);
}

}  // namespace
