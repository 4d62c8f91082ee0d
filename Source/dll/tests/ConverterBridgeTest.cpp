// The converter bridge over the real K7dc49_FormatDC46: identity, the
// program-transfer permission, the trace of its arguments and the copies
// after a program read.
#include <cstring>

#include "DC46_Msg.pb.h"
#include "LoaderFixture.h"
#include "dll/DllDC49.h"
#include "instru/InstruSession.h"
#include "instru/InstruXmlDocument.h"
#include "instru/elements/CarteFilleElements.h"
#include "instru/elements/InstruDllTrace.h"

#include <QTemporaryDir>

namespace converter_bridge_test {

// Label table backed by a plain buffer. It starts filled with 0xEE, so bytes that were really
// copied stand out, and it counts the copies. CopyFrom reads the full table size, so its source
// must be at least that long.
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

// Turns an answer message into the wire bytes that the converter is given to decode.
std::vector<std::uint8_t> Serialised(const RespChargeur& answer)
{
    const std::string bytes = answer.SerializeAsString();
    return {bytes.begin(), bytes.end()};
}

// Fixture around one loaded converter bridge. Encode and Decode hide the fixed arguments, so a
// test names only the order, the destination and the inputs or outputs it cares about, and then
// looks at the result code or the trace.
class ConverterBridgeTest : public LoaderTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(converter.Load(ProgramModule(K52_MODULE_FORMAT)), 1);
    }

    std::int32_t Encode(std::uint32_t order, std::uint32_t destination, const ConverterInputs& in = {})
    {
        // Each call starts from a cleared buffer, and the length goes in as its capacity of 40000.
        request.assign(40000, 0);
        std::uint32_t length = 40000;
        return converter.EncodeRequest(nullptr, &bridge->Area(), &session.link, request.data(), &length, order,
                                       destination, in);
    }
    std::int32_t Decode(std::uint32_t order, const RespChargeur& answer, const ConverterOutputs& out)
    {
        // Kept in a local so that the pointer handed to the converter stays valid for the whole
        // call.
        const std::vector<std::uint8_t> bytes = Serialised(answer);
        return converter.DecodeResponse(nullptr, &bridge->Area(), order, bytes.data(),
                                        static_cast<std::uint32_t>(bytes.size()), 5, out);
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
    RecordingTrace& trace = Trace();
    // Without permission, order 6 is refused.
    EXPECT_EQ(Encode(6, 5), kLoaderForbidden);
    EXPECT_TRUE(trace.lines.empty()) << "refused before the trace";

    area.transferPermission = 1;
    // One permission covers one transfer: this call succeeds and resets the field to 0, so the
    // next two are refused, whichever order or destination they use.
    EXPECT_EQ(Encode(6, 5), 0);
    EXPECT_EQ(area.transferPermission, 0) << "consumed";
    EXPECT_EQ(Encode(5, 1), kLoaderForbidden);
    EXPECT_EQ(Encode(9, 5), kLoaderForbidden);

    // The simulator needs none and leaves the permission alone.
    area.transferPermission = 1;
    // Only the absence of a refusal is checked, since the order is sent without any program data.
    EXPECT_NE(Encode(9, 3), kLoaderForbidden);
    EXPECT_EQ(area.transferPermission, 1);
}

TEST_F(ConverterBridgeTest, TraceOfTheArguments)
{
    const char path[] = "/tmp/export/app.bin";
    // If these bytes were taken for Latin-1 and encoded once more, C3 would become C3 83. That
    // pair is the text that must be absent in the second case.
    const char accented[] = "/tmp/\xC3\xA9t\xC3\xA9.bin";  // UTF-8, as the system names files
    const std::uint8_t digits[2] = {0x12, 0x34};
    const std::uint8_t bytes[3] = {1, 2, 3};
    // Each case names a text the trace must contain and one it must not. For orders 65 to 67 the
    // traced type is the data byte plus one, so 2 gives 3 and 1 gives 2, while 9 gives 0. Order 4
    // shows asterisks in place of its data, so the digits 1234 must not appear.
    struct Case {
        std::uint32_t order;
        std::vector<std::uint8_t> data;
        const char* traced;
        const char* absent;
    } cases[] = {
        {62, {path, path + sizeof path - 1}, "6:62:FIC_BINAIRE=/tmp/export/app.bin", "Data="},
        {62, {accented, accented + sizeof accented - 1}, "6:62:FIC_BINAIRE=/tmp/\xC3\xA9t\xC3\xA9.bin", "\xC3\x83"},
        {66, {2}, "6:66:TypeDevice=3", "Data="},
        {65, {1}, "6:65:TypeDevice=2", "Data="},
        {67, {9}, "6:67:TypeDevice=0", "Data="},
        {4, {digits, digits + 2}, "DEST_CHARGEUR=5\n6:4:Data=********\n", "1234"},
        {40, {bytes, bytes + 3}, "6:40:Data=010203", "FIC_BINAIRE"},
    };
    for (const Case& c : cases) {
        RecordingTrace& trace = Trace();
        // The trace object is shared by the cases; lines left from an earlier one would make the
        // absence checks fail.
        trace.lines.clear();
        ConverterInputs in;
        in.data = c.data.data();
        in.dataLength = static_cast<std::uint32_t>(c.data.size());
        // The result is ignored, because the arguments are traced whether or not the converter
        // accepts them.
        Encode(c.order, 5, in);
        // Stops here if lines are missing, before the indexed reads below.
        ASSERT_GE(trace.lines.size(), 3u) << c.order;
        EXPECT_EQ(trace.lines[0], "open");
        EXPECT_EQ(trace.channel, 4);
        EXPECT_EQ(trace.lines[1], "4:" + std::to_string(c.order) + ":DEST_CHARGEUR=5");
        EXPECT_TRUE(trace.Has(c.traced)) << trace.Text();
        EXPECT_FALSE(trace.Has(c.absent)) << trace.Text();
    }

    // Keep-alive requests stay out unless they are recorded.
    RecordingTrace& trace = Trace();
    trace.lines.clear();
    Encode(71, 5);
    EXPECT_TRUE(trace.lines.empty());
    // The same order 71 that left no line above is now recorded.
    trace.keepAlive = true;
    Encode(71, 5);
    EXPECT_FALSE(trace.lines.empty());

    // A clock write traces the whole clock record: time, summer-time rules, drift.
    const std::uint8_t clock[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    ConverterInputs withClock;
    withClock.clock = clock;
    trace.lines.clear();
    Encode(30, 5, withClock);
    // The line break at the end of the expected text proves that the record stops after its 14th
    // byte, 0E.
    EXPECT_TRUE(trace.Has("6:30:HEURE_DATE=0102030405060708090A0B0C0D0E\n")) << trace.Text();
}

TEST_F(ConverterBridgeTest, PlugInListTracedForVersionsOnly)
{
    std::vector<std::uint8_t> list(2178, 0);
    ConverterOutputs out;
    out.metierList = list.data();
    RecordingTrace& trace = Trace();

    RespChargeur listing;
    // Order 10 fills the plug-in list but must leave neither the list nor its address in the
    // trace; order 11 below must trace both.
    listing.set_cr(0);
    listing.set_ordre(10);
    listing.set_zonemetier(std::string(544, '\0'));
    Decode(10, listing, out);
    EXPECT_FALSE(trace.Has("FONC_MET_K3"));
    EXPECT_FALSE(trace.Has("AdrDep"));

    RespChargeur version;
    version.set_cr(0);
    version.set_ordre(11);
    version.set_zonemetier(std::string(64, '\x01'));
    list[0] = 1;
    // This is the value that comes out as AdrDep=0.
    out.addressOffset = 0;
    EXPECT_EQ(Decode(11, version, out), 0);
    EXPECT_TRUE(trace.Has("7:11:FONC_MET_K3=")) << trace.Text();
    EXPECT_TRUE(trace.Has("7:11:AdrDep=0"));
}

TEST_F(ConverterBridgeTest, ProgramReadWithoutImageStillFillsTheLabels)
{
    RespChargeur answer;
    answer.set_cr(0);
    answer.set_ordre(6);
    // The answer carries labels and no program image. Checking the first and the last of the 34338
    // bytes, both 7 instead of 0xEE, shows that the whole block was copied.
    answer.set_zonelabels(std::string(34338, '\x07'));
    FakeLabels labels;
    ConverterOutputs out;
    out.labelTable = &labels;
    Decode(6, answer, out);
    EXPECT_EQ(labels.copies, 1);
    EXPECT_EQ(labels.image[0], 7);
    EXPECT_EQ(labels.image[34337], 7);
}

TEST_F(ConverterBridgeTest, MissingConverterIs16)
{
    // Never loaded, so both calls must give up before they use any of the null pointers they
    // receive.
    CDllK52DC49 missing;
    // Keeps the failure from opening a message box.
    missing.SetErrorDisplay(0);
    std::uint32_t length = 0;
    EXPECT_EQ(missing.EncodeRequest(nullptr, &bridge->Area(), nullptr, nullptr, &length, 1, 5, {}), kLoaderNoConverter);
    EXPECT_EQ(missing.DecodeResponse(nullptr, &bridge->Area(), 1, nullptr, 0, 5, {}), kLoaderNoConverter);
}

}  // namespace
using namespace converter_bridge_test;

namespace converter_bridge_test {

// Hands out its own image directly. SetFromImage is a plain struct assignment, so it copies the
// pointers to the two maps and not the maps, which stay with whoever created them.
class FakeCarteFille : public ICarteFilleConfig {
public:
    CarteFilleData* FlatImage() override { return &image; }
    void SetFromImage(const CarteFilleData& from) override { image = from; }
    CarteFilleData image{};
};

}  // namespace

// A program write traced through the trace session: the daughter-board image
// with both maps and the label table are written as their elements and read back.
TEST_F(ConverterBridgeTest, ProgramWriteTracesItsImagesAsElements)
{
    QTemporaryDir folder;
    CInstruSession session;
    session.SetOptions(kInstruLoaderOrder);
    ASSERT_EQ(session.StartRecording(folder.path() + "/write.Log"), 0) << session.LastError().toStdString();
    CInstruDllTrace trace(session);
    SetDllTraceSession(&trace);

    CarteFilleServerMap servers;
    CarteFilleClientMap clients;
    // The map key repeats the number in the record's first field: 4 here, 7 for the client.
    servers[4] = std::make_unique<ModbusServerRecord>(ModbusServerRecord{4, "Serveur", 0x0A000004});
    clients[7] = std::make_unique<ModbusClientRecord>(ModbusClientRecord{7, 4, 100, 2, 3});
    FakeCarteFille carteFille;
    // Fills only the part before the alignment field, the same part that is compared at the end.
    std::memset(&carteFille.image, 0xFF, offsetof(CarteFilleData, alignment));
    std::memset(carteFille.image.paramCF, 0, sizeof carteFille.image.paramCF);
    carteFille.image.contacts[0] = 2;  // recipients in use
    carteFille.image.firstMap = &servers;
    carteFille.image.secondMap = &clients;
    FakeLabels labels;
    // Repeats the letters A to Z, so byte 27 is B again. Neighbouring bytes differ, so labels
    // shifted by one place would not match.
    for (std::size_t i = 0; i < labels.image.size(); ++i)
        labels.image[i] = static_cast<std::uint8_t>(0x41 + i % 26);
    ConverterInputs in;
    in.carteFille = &carteFille;
    in.labelTable = &labels;
    // Destination 3 needs no transfer permission, so the write is not refused before it is traced.
    Encode(9, 3, in);
    // Detached before the recording stops and the file is read.
    SetDllTraceSession(nullptr);
    const QString path = session.GetFilePath();
    session.StopRecording();

    pugi::xml_document document;
    ASSERT_TRUE(LoadInstruXmlFile(document, path).ok());
    const auto find = [&document](const char* name) {
        return document.find_node([name](const pugi::xml_node& n) { return std::strcmp(n.name(), name) == 0; });
    };
    CarteFilleServerMap readServers;
    CarteFilleClientMap readClients;
    auto read = std::make_unique<CarteFilleData>();
    // Starts from the same pattern as the written image, so fields that the element does not carry
    // still compare equal. The contact value 2 differs from the fill and has to come from the
    // trace.
    std::memset(read.get(), 0xFF, sizeof *read);
    std::memset(read->paramCF, 0, sizeof read->paramCF);
    // Set after the fill, which also overwrote the pointers. The reader needs valid maps to put
    // its records in.
    read->firstMap = &readServers;
    read->secondMap = &readClients;
    ASSERT_TRUE(ReadProgCarteFilleElement(find("PROG_CARTE_FILLE"), *read));
    EXPECT_EQ(std::memcmp(read.get(), &carteFille.image, offsetof(CarteFilleData, alignment)), 0);
    ASSERT_EQ(readServers.size(), 1u);
    const std::uint32_t address = readServers.at(4)->Address;  // a packed field: copied before comparing
    EXPECT_EQ(address, 0x0A000004u);
    ASSERT_EQ(readClients.size(), 1u);
    EXPECT_EQ(readClients.at(7)->Address, 100u);

    // Starts at zero while the written labels are all letters, so each matching byte was read from
    // the element.
    std::vector<std::uint8_t> readLabels(kLabelTableBytes, 0);
    ASSERT_TRUE(ReadZoneLabelElement(find("ZONE_LABEL"), readLabels.data()));
    // Everything up to the Modbus sections, the check word aside.
    EXPECT_EQ(std::memcmp(readLabels.data(), labels.image.data(), 15392), 0);
}
