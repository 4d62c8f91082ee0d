// The command entry of each plug-in library, driven as the workshop's bridge
// drives it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "PluginTestSupport.h"
#include "platform/Module.h"
#include "platform/Picture.h"
#include "platform/gfx/QtPicture.h"

#include <QImage>

namespace {

using plugintest::MetierModule;

// What one library must report about itself. kLibraries fills the fields by position, so their
// order must match its rows.
struct LibraryCase {
    const char* name;
    std::uint16_t type;
    std::uint8_t index;
    std::uint16_t simuSize;
    std::uint8_t minor;
    std::uint8_t pluginSlots;
    std::uint32_t value;
    std::uint8_t inputs, outputs;
    std::uint16_t parameters;
    std::uint8_t variables;
};

const LibraryCase kLibraries[] = {
    {"K7DC1A40422", 40422, 2, 310, 2, 14, 26, 8, 11, 43, 7},
    {"K7DC1A40415", 40415, 4, 272, 4, 3, 30, 4, 3, 3, 0},
    {"K7DC1A40421", 40421, 0, 282, 0, 15, 95, 6, 2, 3, 4},
};

// Lists the dynamic symbols a library defines, one per line, or nothing when nm cannot be started.
// The name is what follows the last space of a line, and fgets leaves the newline on it, which
// separates the entries.
std::string Exports(const std::string& path)
{
    std::string out;
    if (FILE* pipe = ::popen(("nm -D --defined-only '" + path + "'").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string text(line);
            out += text.substr(text.rfind(' ') + 1);
        }
        ::pclose(pipe);
    }
    return out;
}

// Runs its tests once for each library.
class MetierEntryTest : public ::testing::TestWithParam<LibraryCase> {
protected:
    const MetierModule& Library() const { return MetierModule::Get(GetParam().name); }
    // The module is fetched by name from MetierModule::Get, so a library is closed after each test
    // to let the next one start before command 1. Closing one that was never initialised is
    // answered with kMetierOk too.
    void TearDown() override { Library().Call(kMetierClose); }
};

TEST_P(MetierEntryTest, ExportsExactlyTheTwoEntries)
{
    // nm sorts by name, so the two entries can be compared as one fixed string. A third visible
    // symbol would make the test fail.
    EXPECT_EQ(Exports(Library().path()), "K52DC1A_METIER\nK5DC1A_SIMU\n");
}

TEST_P(MetierEntryTest, IdentityModelAndDescriptors)
{
    const LibraryCase& c = GetParam();
    DllIdentity identity{};
    MetierArgs args{};
    // Arguments with no command set ask for the identity, which is available before Initialise.
    // The null destination is tried first.
    EXPECT_EQ(Library().Call(args), kMetierNullPointer);
    args.identity = &identity;
    ASSERT_EQ(Library().Call(args), kMetierOk);
    EXPECT_EQ(identity.component, 0x1A);
    EXPECT_EQ(identity.version, 1);
    EXPECT_EQ(identity.index, c.index);

    ASSERT_EQ(Library().Initialise(1), kMetierOk);
    auto model = std::make_unique<BlockModelRecord>();
    args = {};
    args.command = kMetierModel;
    EXPECT_EQ(Library().Call(args), kMetierNullPointer);
    args.model = model.get();
    ASSERT_EQ(Library().Call(args), kMetierOk);
    EXPECT_EQ(model->typeCode, c.type);
    EXPECT_EQ(model->inputCount, c.inputs);
    EXPECT_EQ(model->outputCount, c.outputs);
    EXPECT_EQ(model->parameterCount, c.parameters);
    EXPECT_EQ(model->internalVariableCount, c.variables);
    EXPECT_EQ(model->inputs[0].defaultValue, 1);
    // Only the enable input carries the flag; the next input has none.
    EXPECT_EQ(model->inputs[1].defaultValue, 0);
    EXPECT_EQ(model->origin, 2);
    EXPECT_EQ(model->versionMajor, 1);
    EXPECT_EQ(model->versionMinor, c.minor);
    EXPECT_STREQ(model->targetCode, "K5DC51");
    EXPECT_EQ(model->option1, 1);
    EXPECT_EQ(model->option3, 0);
    EXPECT_STREQ(model->physicalConnection, "NON_CONNECTEE");
    EXPECT_EQ(model->instanceFlag, 1u);
    // Names come from the English texts; the parameter names stay "NULL".
    EXPECT_STRNE(model->name, "1");
    EXPECT_GT(std::strlen(model->inputs[0].name), 0u);
    EXPECT_STRNE(model->inputs[0].name, "101");
    // Each pin's name tells its number and side, as the workshop places the
    // pins by them: "I1L_...", "O1R_...".
    for (int i = 0; i < c.inputs; ++i)
        EXPECT_EQ(std::string(model->inputs[i].name).rfind("I" + std::to_string(i + 1) + "L_", 0), 0u)
            << model->inputs[i].name;
    EXPECT_EQ(std::string(model->outputs[0].name).rfind("O1R_", 0), 0u) << model->outputs[0].name;
    EXPECT_STREQ(model->parameters[0].name, "NULL");
    // Two of the libraries have only three parameters, so index 19 shows that "NULL" is written
    // beyond the parameter count as well.
    EXPECT_STREQ(model->parameters[19].name, "NULL");
    // The first input after the last used one keeps an empty name.
    EXPECT_STREQ(model->inputs[c.inputs].name, "");

    MetierPerfDescriptor descriptor{};
    args = {};
    args.command = kMetierDescriptor;
    // Index 2 fails with and without a destination, while index 1 without one gives the null
    // pointer code. The two codes together fix the order of the checks.
    args.descriptorIndex = 2;
    EXPECT_EQ(Library().Call(args), kMetierNoDescriptor) << "index tested before the destination";
    args.descriptor = &descriptor;
    EXPECT_EQ(Library().Call(args), kMetierNoDescriptor);
    args.descriptorIndex = 1;
    args.descriptor = nullptr;
    EXPECT_EQ(Library().Call(args), kMetierNullPointer);
    args.descriptor = &descriptor;
    ASSERT_EQ(Library().Call(args), kMetierOk);
    EXPECT_EQ(descriptor.blockType, c.type);
    EXPECT_EQ(descriptor.versionMajor, 1);
    EXPECT_EQ(descriptor.versionMinor, c.minor);
    EXPECT_STREQ(descriptor.blockName, "K5DC51");
    EXPECT_EQ(descriptor.triple1, 1);
    EXPECT_EQ(descriptor.triple2, 0);
    EXPECT_EQ(descriptor.triple3, 0);
    EXPECT_EQ(descriptor.pluginSlots, c.pluginSlots);
    EXPECT_EQ(descriptor.executionTime, c.value);
    args.descriptorIndex = 0x100;  // only the low byte counts
    ASSERT_EQ(Library().Call(args), kMetierOk);
    // Index 0x100 is cut to 0, and descriptor 0 is the last 44 bytes of the model record. They are
    // zero here, which is why blockType is 0 below.
    EXPECT_EQ(std::memcmp(&descriptor, reinterpret_cast<const std::uint8_t*>(model.get()) + sizeof *model - 44, 44), 0);
    EXPECT_EQ(descriptor.blockType, 0);
}

TEST_P(MetierEntryTest, CommandsAndTheirFailures)
{
    const LibraryCase& c = GetParam();
    // These numbers are refused even though no other argument is set, whereas 14, 15 and 17 are
    // accepted without any.
    EXPECT_EQ(Library().Call(4), kMetierUnknownCommand);
    EXPECT_EQ(Library().Call(18), kMetierUnknownCommand);
    EXPECT_EQ(Library().Call(0xFFFFFFFF), kMetierUnknownCommand);
    for (std::uint32_t command : {14u, 15u, 17u})
        EXPECT_EQ(Library().Call(command), kMetierOk);

    MetierPageRecord page{};
    MetierArgs args{};
    args.command = kMetierPage;
    EXPECT_EQ(Library().Call(args), kMetierNullPointer);
    // The record is supplied from here on, so the results that follow depend only on whether the
    // library is initialised.
    args.page = &page;
    EXPECT_EQ(Library().Call(args), kMetierNoPage) << "before command 1";
    ASSERT_EQ(Library().Initialise(0), kMetierOk);
    // A second command 1 without a close in between is refused; a repeated close is not.
    EXPECT_EQ(Library().Initialise(0), kMetierNoPage) << "command 1 repeated";
    EXPECT_EQ(Library().Call(kMetierClose), kMetierOk);
    EXPECT_EQ(Library().Call(kMetierClose), kMetierOk);
    EXPECT_EQ(Library().Call(args), kMetierNoPage) << "after command 9";
    // The pictures and the simulation record below are asked for in the initialised state, so the
    // library is opened again.
    ASSERT_EQ(Library().Initialise(0), kMetierOk);

    std::array<k52::platform::PictureHandle, kMetierPictureCount> pictures;
    args = {};
    args.command = kMetierPictures;
    EXPECT_EQ(Library().Call(args), kMetierNullPointer);
    args.pictures = pictures.data();
    ASSERT_EQ(Library().Call(args), kMetierOk);
    // Of the slots tested, 0, 16 and the extra one are filled, and their neighbours 1 and 17 stay
    // null.
    EXPECT_FALSE(pictures[0].IsNull());
    EXPECT_FALSE(pictures[16].IsNull());
    EXPECT_FALSE(pictures[kMetierPictureExtra].IsNull());
    EXPECT_TRUE(pictures[1].IsNull());
    EXPECT_TRUE(pictures[17].IsNull());
    // The handles now belong to the caller, which gives them up before the library is closed
    // further down.
    for (auto& picture : pictures)
        picture.Reset();

    MetierInfoWords words{};
    MetierSimuRecord record{};
    args = {};
    args.command = kMetierSimulation;
    // The info words alone are not enough: without a record the command still reports a null
    // pointer.
    args.infoWords = &words;
    EXPECT_EQ(Library().Call(args), kMetierNullPointer);
    args.simuRecord = &record;
    ASSERT_EQ(Library().Call(args), kMetierOk);
    EXPECT_NE(record.routine, 0u);
    EXPECT_EQ(record.size, c.simuSize);
    EXPECT_EQ(record.index, c.index);
    EXPECT_EQ(words.ownPage, 1u);
    EXPECT_EQ(words.variableCount, 0u);
    // The record carries a number, not an address; K52dc37_Routine turns it back into the
    // library's simulation entry.
    EXPECT_EQ(K52dc37_Routine(record.routine), Library().SimuEntry());
    const std::uint32_t first = record.routine;
    // Asking again must not register the routine a second time, so the number has to stay the
    // same.
    ASSERT_EQ(Library().Call(args), kMetierOk);
    EXPECT_EQ(record.routine, first) << "the same index every time";
    EXPECT_EQ(Library().Call(kMetierClose), kMetierOk);
    EXPECT_EQ(K52dc37_Routine(first), nullptr) << "command 9 withdraws the routine";

    args = {};
    // From here on the library is closed, and the commands below still answer. A missing table
    // gives the unknown command code here, unlike the null pointer code of the other commands.
    args.command = kMetierVariableTable;
    EXPECT_EQ(Library().Call(args), kMetierUnknownCommand);
    // The sevens are markers: the command succeeds, yet must leave both arrays as they were.
    std::uint32_t ids[2] = {7, 7}, counts[2] = {7, 7};
    MetierVariableTable table{ids, counts};
    args.variables = &table;
    EXPECT_EQ(Library().Call(args), kMetierOk);
    EXPECT_EQ(ids[0], 7u);
    EXPECT_EQ(counts[0], 7u);

    ParamBlock block{};
    // One marked entry goes in with kMetierSetParams and must come out in a second, zeroed block,
    // which proves that the library kept the values itself.
    block.Entries[5].Val = 1234;
    args = {};
    args.command = kMetierSetParams;
    EXPECT_EQ(Library().Call(args), kMetierNullPointer);
    args.params = &block;
    ASSERT_EQ(Library().Call(args), kMetierOk);
    ParamBlock back{};
    args.command = kMetierGetParams;
    args.params = &back;
    ASSERT_EQ(Library().Call(args), kMetierOk);
    EXPECT_EQ(back.Entries[5].Val, 1234);

    args = {};
    args.command = kMetierPrintText;
    EXPECT_EQ(Library().Call(args), kMetierNullPointer);
    // An empty print record passes the first null check, so the next two calls reach the checks on
    // the buffer and on the surface.
    MetierPrintRecord print{};
    args.print = &print;
    EXPECT_EQ(Library().Call(args), kMetierNullPointer) << "no buffer";
    args.command = kMetierMeasurePrint;
    EXPECT_EQ(Library().Call(args), kMetierNullPointer) << "no surface";
}

// The pictures handed over at start are decoded only where they are drawn:
// what is drawn then is the library's own picture file, pixel for pixel.
TEST_P(MetierEntryTest, PicturesDrawTheLibrarysPictureFiles)
{
    ASSERT_EQ(Library().Initialise(0), kMetierOk);
    std::array<k52::platform::PictureHandle, kMetierPictureCount> pictures;
    MetierArgs args{};
    args.command = kMetierPictures;
    args.pictures = pictures.data();
    ASSERT_EQ(Library().Call(args), kMetierOk);
    // The expected pictures come from the source tree through a folder set at build time, not from
    // the library under test.
    const QString folder = QStringLiteral(K52_PLUGIN_SOURCE_DIR "/%1/res/").arg(QLatin1String(GetParam().name));
    // Slots 0 and 16 are drawn from the same file, so their pixels are equal; the check after the
    // loop tells the two handles apart.
    const struct {
        int slot;
        const char* file;
    } drawn[] = {{0, "7000.png"}, {16, "7000.png"}, {kMetierPictureExtra, "7005.png"}};
    for (const auto& picture : drawn) {
        const QImage expected(folder + QLatin1String(picture.file));
        ASSERT_FALSE(expected.isNull()) << picture.file;
        EXPECT_EQ(pictures[picture.slot].Width(), expected.width()) << picture.slot;
        EXPECT_EQ(pictures[picture.slot].Height(), expected.height()) << picture.slot;
        const QImage* image = k52::platform::GetQtImage(pictures[picture.slot]);
        ASSERT_NE(image, nullptr) << picture.slot;
        // Both images are brought to one pixel format first, since images of different formats
        // would not compare equal even with the same colours.
        EXPECT_EQ(image->convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32))
            << picture.slot;
    }
    // The active picture is a picture of its own, even where it looks the same.
    EXPECT_FALSE(pictures[0] == pictures[16]);
}

// The library's name becomes the suffix of the test name, so a failure tells which library it
// concerns.
INSTANTIATE_TEST_SUITE_P(Libraries, MetierEntryTest, ::testing::ValuesIn(kLibraries),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy of the cam library in a folder of the test's, with texts the test
// writes, loaded while the working folder is elsewhere.
class MetierCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep test runs at the same time out of each other's
        // folder. Anything left there by an earlier run is deleted before use.
        m_folder = std::filesystem::temp_directory_path() /
                   ("i61-metier-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        const std::filesystem::path source = plugintest::ProgramFolder() + "/K7DC1A/K7DC1A40422/K7DC1A40422.so";
        std::filesystem::copy_file(source, m_folder / "K7DC1A40422.so");
        // The old working folder is remembered for TearDown. Moving elsewhere means that a text
        // file looked up relative to the working folder would not be found.
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::temp_directory_path());
    }
    void TearDown() override
    {
        // The order matters: the close command needs the code of the library, so it comes before
        // Unload, and the working folder is restored before the test folder is deleted. m_entry is
        // null when a test never loaded the library.
        if (m_entry) {
            MetierArgs args{};
            args.command = kMetierClose;
            m_entry(args);
        }
        m_module.Unload();
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_folder);
    }
    void WriteTexts(int language, const std::string& body)
    {
        // The file carries the library's base name and the language number, the form the library
        // looks for beside itself. The stream is a temporary, so the file is written out and
        // closed by the end of the statement.
        std::ofstream(m_folder / ("K7DC1A40422_" + std::to_string(language) + ".ini")) << "[CHAINES]\n" << body;
    }
    int Initialise(std::uint32_t language)
    {
        // The library is loaded on the first call only. Later calls in the same test reuse it,
        // which lets a test change the texts and initialise again.
        if (!m_module.IsLoaded()) {
            EXPECT_TRUE(m_module.Load(m_folder / "K7DC1A40422.so")) << m_module.error();
            m_entry = reinterpret_cast<MetierEntry>(m_module.Entry(K52DC1A_METIER_NAME));
        }
        return plugintest::InitialiseEntry(m_entry, language);
    }
    std::string PrintText()
    {
        std::array<char, kMetierPrintBufferSize> buffer;
        // Filling the buffer with 'x' makes a missing terminator visible in the result, and
        // strnlen keeps the read inside the buffer even then.
        buffer.fill('x');
        MetierPrintRecord print{nullptr, nullptr, buffer.data()};
        MetierArgs args{};
        args.command = kMetierPrintText;
        args.print = &print;
        EXPECT_EQ(m_entry(args), kMetierOk);
        return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
    }
    // Fetches the model again and returns only the block's name, the quickest way to see which
    // texts were loaded.
    std::string ModelName()
    {
        auto model = std::make_unique<BlockModelRecord>();
        MetierArgs args{};
        args.command = kMetierModel;
        args.model = model.get();
        EXPECT_EQ(m_entry(args), kMetierOk);
        return model->name;
    }
    // Writes the texts the cam library needs to initialise: key 1, 101 to 108 for its eight inputs
    // and 201 to 211 for its eleven outputs. A test that leaves one out gets kMetierTextsFailed.
    static std::string Names(const std::string& name)
    {
        std::string body = "1=" + name + "\n";
        for (int i = 0; i < 8; ++i)
            body += std::to_string(101 + i) + "=in\n";
        for (int i = 0; i < 11; ++i)
            body += std::to_string(201 + i) + "=out\n";
        return body;
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_previous;
    k52::platform::Module m_module;
    MetierEntry m_entry = nullptr;
};

TEST_F(MetierCopyTest, TextsNextToTheLibraryWhateverTheWorkingFolder)
{
    const std::string longName(60, 'N');
    // Both texts are longer than their destination: the name of 60 bytes must come back as 47, and
    // the print text of 3000 as 1023, which leaves room for the terminator.
    WriteTexts(3, Names(longName) + "11009=" + std::string(3000, 'p') + "\n");
    ASSERT_EQ(Initialise(3), kMetierOk);
    EXPECT_EQ(ModelName(), std::string(47, 'N')) << "names are cut to 47 bytes";
    const std::string text = PrintText();
    EXPECT_EQ(text, std::string(1023, 'p'));
}

TEST_F(MetierCopyTest, MissingTextsFail)
{
    EXPECT_EQ(Initialise(2), kMetierTextsFailed) << "no file";
    MetierArgs args{};
    args.command = kMetierClose;
    // Each failed attempt is followed by a close, so the next one starts from the closed state and
    // can fail only because of its texts.
    m_entry(args);
    // The block and the first input have a text here, but key 102 does not, so a partly filled
    // file is refused as well.
    WriteTexts(2, "1=CAME\n101=a\n");
    EXPECT_EQ(Initialise(2), kMetierTextsFailed) << "a key missing";
    m_entry(args);
    WriteTexts(2, Names("NULL"));
    EXPECT_EQ(Initialise(2), kMetierTextsFailed) << "\"NULL\" is a missing text";
    m_entry(args);
    WriteTexts(2, Names("CAME"));
    ASSERT_EQ(Initialise(2), kMetierOk);
    EXPECT_EQ(ModelName(), "CAME");
    // Unlike the names, the print text under key 11009 is optional: without it initialising
    // succeeds and the buffer holds an empty string.
    EXPECT_EQ(PrintText(), "") << "a missing print text is empty";
}

TEST_F(MetierCopyTest, APercentInATextPrintsAsWritten)
{
    // The labels contain conversion specifiers. Used as a format string, they would be replaced or
    // would read arguments that do not exist, so they must reach the surface unchanged.
    WriteTexts(0, Names("CAME") + "10000=Dim%s\n10007=%s%n\n10008=%d\n10009=ON\n10010=OFF\n10012=NA\n");
    ASSERT_EQ(Initialise(0), kMetierOk);
    ParamBlock block{};
    // Step 0 is set to on at 08:05, packed as 16384 + 2048 + 5 = 18437. The 8 and the 5 return in
    // the texts checked below.
    block.Entries[0].Val = (1 << 14) | (8 << 8) | 5;
    MetierArgs args{};
    args.command = kMetierSetParams;
    args.params = &block;
    ASSERT_EQ(m_entry(args), kMetierOk);
    plugintest::FixedSurface dc;
    k52::platform::SurfaceRect rect{0, 0, 2000, 2000};
    // Drawing needs a surface and a rectangle but no text buffer, so the third member stays null.
    MetierPrintRecord print{&dc, &rect, nullptr};
    args = {};
    args.command = kMetierDrawPrint;
    args.print = &print;
    ASSERT_EQ(m_entry(args), kMetierOk);
    // This has to be an ASSERT: the lines below index into texts and must not run when too few
    // were drawn.
    ASSERT_GE(dc.texts.size(), 6u);
    EXPECT_EQ(dc.texts[0].text, u"Dim%s");
    EXPECT_EQ(dc.texts[2].text, u"%s%n : 8");
    EXPECT_EQ(dc.texts[3].text, u"%d : 5");
}

}  // namespace
