// The converter bridge over the real K7dc49_FormatDC46: identity, the
// program-transfer permission, the trace of its arguments and the copies
// after a program read.
#include <cstring>

#include "DC46_Msg.pb.h"
#include "DllFixture.h"
#include "dll/DllK52DC49.h"

namespace {

// Tests the converter bridge on the real converter module: requests are encoded into a buffer and
// protobuf answers are decoded into the outputs a test supplies. The exchange area comes from the
// fixture's loader bridge and holds the transfer permission that program orders use up. Trace
// checks enclose a conversion between StartTrace and StopTrace and search the text. This label
// table starts out filled with 0xEE and counts the copies made into it, so a decoded label zone is
// easy to tell from an untouched one.
class FakeLabels : public ILabelTable {
public:
    FakeLabels() : image(kLabelTableBytes, 0xEE) {}
    std::uint8_t* Image() override { return image.data(); }
    void CopyFrom(const std::uint8_t* from) override
    {
        std::memcpy(image.data(), from, image.size());
        ++copies;
    }
    std::vector<std::uint8_t> image;
    int copies = 0;
};

class ConverterBridgeTest : public DllTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(converter.Load(QString::fromStdString(ModulePath(kDc49ModuleFile))), 1);
        // No block models: a program write stops at the packer, after the permission.
        converter.SetModules(nullptr);
    }

    // Encodes into a zeroed 40000-byte buffer and returns the converter's code. The buffer is
    // renewed on each call, so nothing of an earlier request remains.
    std::int32_t Encode(std::uint32_t order, std::uint32_t destination, const ConverterInputs& in = {})
    {
        request.assign(40000, 0);
        std::uint32_t length = 40000;
        return converter.EncodeRequest(nullptr, &bridge->Area(), &session.link, request.data(), &length, order,
                                       destination, in);
    }

    CDllK52DC49 converter;
    std::vector<std::uint8_t> request;
};

TEST_F(ConverterBridgeTest, IdentityOfTheConverter)
{
    DllIdentity identity{};
    EXPECT_EQ(converter.Init(&identity), 1);
    EXPECT_EQ(identity.component, 49);
    QString version;
    converter.GetVersionText(version);
    EXPECT_EQ(version, QStringLiteral("1.0"));
}

TEST_F(ConverterBridgeTest, ProgramTransfersNeedAFreshPermission)
{
    LoaderExchangeArea& area = bridge->Area();
    StartTrace(kInstruLoaderOrder);
    // The permission is 0 in a new exchange area, so reading the program is refused.
    EXPECT_EQ(Encode(6, 5), kLoaderForbidden);
    std::string text = StopTrace();
    EXPECT_EQ(text.find("LIRE_PROGRAMME"), std::string::npos) << "refused before the trace";

    area.transferPermission = 1;
    EXPECT_EQ(Encode(6, 5), 0);
    EXPECT_EQ(area.transferPermission, 0) << "consumed";
    // The read above has used up the permission, so a program write that follows it straight away
    // is refused.
    EXPECT_EQ(Encode(5, 1), kLoaderForbidden);

    // The simulator needs none and leaves the permission alone.
    area.transferPermission = 1;
    auto image = std::make_unique<std::uint8_t[]>(kProgramImageBytes);
    std::memset(image.get(), 0, kProgramImageBytes);
    ConverterInputs in;
    in.programImage = image.get();
    // With no block models the write cannot succeed, so the check is only that the refusal is not
    // the one for a missing permission.
    EXPECT_NE(Encode(9, 3, in), kLoaderForbidden);
    EXPECT_EQ(area.transferPermission, 1);
}

TEST_F(ConverterBridgeTest, TraceOfTheArguments)
{
    StartTrace(kInstruLoaderOrder);
    const char path[] = "/tmp/export/app.bin";
    ConverterInputs file;
    file.data = reinterpret_cast<const std::uint8_t*>(path);
    // Leaves out the terminating zero of the path.
    file.dataLength = sizeof path - 1;
    Encode(62, 6, file);
    const std::uint8_t deviceType = 2;
    ConverterInputs device;
    device.data = &deviceType;
    device.dataLength = 1;
    Encode(66, 5, device);
    // The digits are packed two to a byte, so a hexadecimal trace of them would read 1234, the
    // text searched for below.
    const std::uint8_t digits[2] = {0x12, 0x34};
    ConverterInputs password;
    password.data = digits;
    password.dataLength = 2;
    Encode(4, 5, password);
    const std::string text = StopTrace();

    EXPECT_NE(text.find("/tmp/export/app.bin"), std::string::npos) << text;
    EXPECT_NE(text.find("FIC_BINAIRE"), std::string::npos);
    const std::size_t type = text.find("<TypeDevice>");
    ASSERT_NE(type, std::string::npos) << text;
    // 26 characters cover the 12 of the opening tag, the one digit and the 13 of the closing tag.
    EXPECT_EQ(text.substr(type, 26), "<TypeDevice>3</TypeDevice>") << "data byte 2 is traced as 3";
    EXPECT_EQ(text.find("1234"), std::string::npos) << "the typed digits stay out of the trace";
    EXPECT_NE(text.find("********"), std::string::npos);
}

TEST_F(ConverterBridgeTest, PlugInListTracedForVersionsOnly)
{
    // Both decodes below receive this list with its first byte at 1, so the order in the answer
    // decides whether the list is traced.
    std::vector<std::uint8_t> list(2178, 0);
    list[0] = 1;
    ConverterOutputs out;
    out.metierList = list.data();

    RespChargeur listing;
    listing.set_cr(0);
    listing.set_ordre(10);
    listing.set_zonemetier(std::string(544, '\0'));
    const std::string listingBytes = listing.SerializeAsString();
    StartTrace(kInstruLoaderOrder);
    converter.DecodeResponse(nullptr, &bridge->Area(), 10, reinterpret_cast<const std::uint8_t*>(listingBytes.data()),
                             static_cast<std::uint32_t>(listingBytes.size()), 5, out);
    std::string text = StopTrace();
    // Order 10 returns the plug-in listing, and its list must stay out of the trace.
    EXPECT_EQ(text.find("FONC_MET_K3"), std::string::npos);

    RespChargeur version;
    version.set_cr(0);
    version.set_ordre(11);
    version.set_zonemetier(std::string(64, '\x01'));
    const std::string versionBytes = version.SerializeAsString();
    // Set again because the first decode had the same list as its output.
    list[0] = 1;
    out.addressOffset = 0;
    // Order 11 is the version answer, for which the list and the start address are expected in the
    // trace.
    StartTrace(kInstruLoaderOrder);
    EXPECT_EQ(converter.DecodeResponse(nullptr, &bridge->Area(), 11,
                                       reinterpret_cast<const std::uint8_t*>(versionBytes.data()),
                                       static_cast<std::uint32_t>(versionBytes.size()), 5, out),
              0);
    text = StopTrace();
    EXPECT_NE(text.find("FONC_MET_K3"), std::string::npos) << text;
    EXPECT_NE(text.find("AdrDep"), std::string::npos);
}

TEST_F(ConverterBridgeTest, ProgramReadWithoutImageStillFillsTheLabels)
{
    RespChargeur answer;
    answer.set_cr(0);
    answer.set_ordre(6);
    answer.set_zonelabels(std::string(34338, '\x07'));
    const std::string bytes = answer.SerializeAsString();
    FakeLabels labels;
    ConverterOutputs out;
    // The outputs name no program image, only the label table; the labels must not depend on the
    // image being there.
    out.labelTable = &labels;
    converter.DecodeResponse(nullptr, &bridge->Area(), 6, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                             static_cast<std::uint32_t>(bytes.size()), 5, out);
    EXPECT_EQ(labels.copies, 1);
    EXPECT_EQ(labels.image[0], 7);
    // Index 34337 is the last of the 34338 bytes sent. Finding 7 there and at index 0, in place of
    // the 0xEE filling, shows that the zone was copied from end to end.
    EXPECT_EQ(labels.image[34337], 7);
}

TEST_F(ConverterBridgeTest, MissingConverterIs16)
{
    CDllK52DC49 missing;
    // This converter is never loaded. With display off, the missing module shows up in the return
    // code alone.
    missing.SetErrorDisplay(0);
    std::uint32_t length = 0;
    // Encoding and decoding both report the missing converter, even with null buffers.
    EXPECT_EQ(missing.EncodeRequest(nullptr, &bridge->Area(), nullptr, nullptr, &length, 1, 5, {}), kLoaderNoConverter);
    EXPECT_EQ(missing.DecodeResponse(nullptr, &bridge->Area(), 1, nullptr, 0, 5, {}), kLoaderNoConverter);
}

} // namespace
