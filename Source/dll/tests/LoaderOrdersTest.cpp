// The loader orders over the scripted test loader and the real converter.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "MonitoringRecords.h"
#include "CodeImage.h"
#include "DC46_Msg.pb.h"
#include "LoaderFixture.h"
#include "dll/DllDC43.h"
#include "dll/DllTexts.h"
#include "dll/DllWait.h"
#include "platform/Module.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Builds the bytes a scripted loader call hands back: an answer with a zero cr, the order's number
// and whatever the fill adds. The fill is a plain function pointer, so a lambda passed here can
// capture nothing; data it needs must be literal or static.
std::string Answer(std::uint32_t order, void (*fill)(RespChargeur&) = nullptr)
{
    RespChargeur answer;
    answer.set_cr(0);
    answer.set_ordre(order);
    // The fill runs after the defaults, so it may overwrite them; without one the answer carries
    // its cr and its order and no data zone.
    if (fill)
        fill(answer);
    return answer.SerializeAsString();
}

// Adds to the converter and loader fixture a zeroed program image and the result that the orders
// write their code into. The tests below share both, so a result is only meaningful right after
// the order that set it.
class OrdersTest : public ConverterLoaderTest {
protected:
    void SetUp() override
    {
        ConverterLoaderTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so without this
        // check the set-up would go on over a fixture that is half built.
        if (HasFatalFailure())
            return;
        image = std::make_unique<CodeImage>();
        std::memset(image.get(), 0, sizeof *image);
    }

    // Writes the blank program with no daughter-board configuration and no label table. The
    // default destination 5 is the controller, where the transfer permission counts; 3 is the
    // simulator.
    int Write(std::uint32_t destination = 5)
    {
        return bridge->WriteProgramme(destination, reinterpret_cast<const std::uint8_t*>(image.get()), nullptr,
                                      nullptr, &result, &device, nullptr);
    }
    // Counts the logged loader calls that carried this order. Script and Steps start the log
    // afresh, so the count covers the calls made since the last of them.
    int OrdersSent(std::uint32_t order) const
    {
        int count = 0;
        // The call counter can run past the log's capacity; the smaller of the two keeps the loop
        // inside the array, and calls beyond it are not counted.
        for (int i = 0; i < std::min(Log().calls.load(), kTestChargeurLogged); ++i)
            count += Log().orders[i] == order;
        return count;
    }

    std::unique_ptr<CodeImage> image;
    std::int32_t result = 0;
};

// Follows the transfer permission through its life: a result of 30 from the password query or an
// accepted code grants it, one program write uses it up, and results 31 to 33 withdraw it.
TEST_F(OrdersTest, PasswordGrantsOneProgramTransfer)
{
    std::uint8_t out[2];
    std::uint8_t info[10];
    Script(30, Answer(3, [](RespChargeur& a) { a.set_datacmdcrret("\x01\x02"); }));
    ASSERT_EQ(bridge->ExistePasswd(5, out, &result, info), 1);
    EXPECT_EQ(result, 30);
    EXPECT_EQ(out[1], 2);
    Script(0, Answer(9));
    EXPECT_EQ(Write(), 1);
    // Reading the boxes also empties them, so this call drops earlier messages and the check below
    // sees the refused write's box alone.
    NewBoxes();
    EXPECT_EQ(Write(), 0) << "the permission went with the first write";
    EXPECT_EQ(result, kLoaderForbidden);
    EXPECT_THAT(NewBoxes(), ElementsAre(DllText(37043) + QStringLiteral("\n(erreur n° DC46_12)")));

    // The two bytes go out as the code and are overwritten by the answer's two, so the same buffer
    // is both input and output: 0x04, 0xD2 goes in and 0, 7 comes back.
    std::uint8_t code[2] = {0x04, 0xD2};
    // The length is given because the data begins with a zero byte; taken as a C string it would
    // be empty.
    Script(0, Answer(4, [](RespChargeur& a) { a.set_datacmdcrret("\x00\x07", 2); }));
    ASSERT_EQ(bridge->VerifPasswd(5, code, &result), 1);
    EXPECT_EQ(code[1], 7) << "the answer's two bytes come back";
    EXPECT_EQ(bridge->Area().transferPermission, 1);
    Script(0, Answer(9));
    EXPECT_EQ(Write(), 1);

    // A password, a password to ask for, a locked controller: no permission.
    for (std::int32_t answer : {31, 32, 33}) {
        Script(answer, Answer(3, [](RespChargeur& a) {
            a.set_datacmdcrret("\x00\x00", 2);
            a.set_presencemdp(1);
            a.set_mdp("ABCDEFGHIJ");
        }));
        // The filler makes a byte the call did not write stand out from a real zero.
        std::memset(info, 0xEE, sizeof info);
        ASSERT_EQ(bridge->ExistePasswd(5, out, &result, info), 1) << answer;
        EXPECT_EQ(result, answer);
        EXPECT_EQ(bridge->Area().transferPermission, 0) << answer;
        if (answer == 31) {
            // The ten bytes are the presence flag, low byte first, then eight characters of the
            // password. The ten letters scripted are cut to "ABCDEFGH", which fills the buffer
            // exactly, with no terminator.
            EXPECT_EQ(info[0] | info[1] << 8, 1);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(info + 2), 8), "ABCDEFGH");
        }
    }

    // The simulator needs no permission and leaves it alone.
    Script(0, Answer(9));
    // The loop above ended with the permission at 0, so this write succeeds without one, and the
    // value is still 0 afterwards.
    EXPECT_EQ(Write(3), 1);
    EXPECT_EQ(bridge->Area().transferPermission, 0);
}

// The same loader result 11, with no answer behind it, ends differently by order. The first five
// succeed and put their own code in the result (22, 30, 40, 0 and 0), while the six after them
// fail, three with a message and three silently.
TEST_F(OrdersTest, LoaderResult11)
{
    std::uint8_t state[32];
    std::uint8_t two[2] = {};
    Script(11);
    EXPECT_EQ(bridge->ReadEtat(5, state, sizeof state, &result), 1);
    EXPECT_EQ(result, 22);
    EXPECT_EQ(bridge->ExistePasswd(5, two, &result, nullptr), 1);
    EXPECT_EQ(result, 30);
    // Set by hand, so the compare does not depend on what the password query above left in the
    // area.
    bridge->Area().transferPermission = 1;
    EXPECT_EQ(bridge->ReadAndCompare(5, reinterpret_cast<const std::uint8_t*>(image.get()), nullptr, nullptr, &result,
                                     &device),
              1);
    EXPECT_EQ(result, 40);
    EXPECT_EQ(bridge->Marche(5, &result), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bridge->EraseSlot(5, 1, 2, &result), 1);
    EXPECT_EQ(result, 0);

    std::uint32_t a, b, c, d;
    std::uint8_t table[847] = {};
    // Drops the boxes of the orders above, so the count below belongs to the next three calls
    // alone.
    NewBoxes();
    EXPECT_EQ(bridge->BeginConnection(1, &result), 0);
    EXPECT_EQ(bridge->Ordre77(5, &a, &b, &c, &d, &result), 0);
    EXPECT_EQ(bridge->Ordre78(5, nullptr, &result), 0);
    EXPECT_EQ(NewBoxes().size(), 3);
    EXPECT_EQ(bridge->KeepAlive(5, &result), 0);
    EXPECT_EQ(bridge->WriteTabConf(5, table, &result), 0);
    EXPECT_EQ(bridge->SaveToFile(6, QStringLiteral("/tmp/k52-save/app.bin"), &result, &device, 0), 0);
    EXPECT_THAT(NewBoxes(), IsEmpty()) << "these never show a message";
}

// StopTarget sends order 28, then reads the state with order 1, and sends the stop again while the
// controller still runs.
TEST_F(OrdersTest, StopTargetRepeatsAtMostThreeTimes)
{
    const std::string running = Answer(1, [](RespChargeur& a) { a.set_datacmdcrret(std::string("\0\0\0\x01", 4)); });  // state word, big-endian here
    const std::string stopped = Answer(1, [](RespChargeur& a) { a.set_datacmdcrret(std::string(4, '\0')); });
    const std::string arret = Answer(28);
    // Each call takes the next step: four stops with three "running" states between them. The
    // first stop and three repeats make 4, after which the order gives up with a message.
    Steps({{0, arret}, {0, running}, {0, arret}, {0, running}, {0, arret}, {0, running}, {0, arret}});
    NewBoxes();
    EXPECT_EQ(bridge->StopTarget(5, &result), 0);
    EXPECT_EQ(OrdersSent(28), 4);
    EXPECT_THAT(NewBoxes(), ElementsAre(DllText(37543)));

    // A state of zero after the first stop ends the loop at once, so a single order 28 goes out
    // and the result is 22.
    Steps({{0, arret}, {0, stopped}});
    EXPECT_EQ(bridge->StopTarget(5, &result), 1);
    EXPECT_EQ(result, 22);
    EXPECT_EQ(OrdersSent(28), 1);
}

// Every traced unit is a step a replay can run: its first entry is the
// header that names the order, written with the unit's own kind (4 for a
// loader order, 11 for the raw loader call inside it), never a section.
void ExpectEveryUnitNamesItsOrder(const RecordingTrace& trace)
{
    for (std::size_t i = 0; i < trace.lines.size(); ++i)
        if (trace.lines[i] == "open") {
            // An "open" on the last line has no entry after it; the empty string then fails the
            // check, so an empty unit is reported as well. The rfind at position 0 is a test for
            // the prefix.
            const std::string first = i + 1 < trace.lines.size() ? trace.lines[i + 1] : std::string();
            EXPECT_TRUE(first.rfind("4:", 0) == 0 || first.rfind("11:", 0) == 0)
                << "a unit without its order's header:\n" << trace.Text();
        }
}

// ListMetier reads a directory of slots with order 10, then asks the version of each occupied slot
// with order 11. The first count covers an empty directory, the next a directory with gaps, the
// last an error in the middle of the version reads.
TEST_F(OrdersTest, PlugInListing)
{
    std::vector<std::uint8_t> list(2178, 0);
    RecordingTrace& trace = Trace();
    Script(0, Answer(10, [](RespChargeur& a) { a.set_zonemetier(std::string(544, '\0')); }));
    EXPECT_EQ(bridge->ListMetier(5, list.data(), &result, &device), 1);
    EXPECT_EQ(result, 0);
    EXPECT_THAT(NewBoxes(), IsEmpty());
    EXPECT_EQ(Log().calls, 1) << "an empty list: the listing only";
    EXPECT_TRUE(trace.Has("7:10:FONC_MET_K3=00")) << "the empty list, with the listing\n" << trace.Text();
    ExpectEveryUnitNamesItsOrder(trace);
    // The trace goes on growing over the orders of a test; cleared here, the absence checked
    // further down speaks of the second listing alone.
    trace.lines.clear();

    // Three libraries in slots 0, 2 and 5 (little-endian directory).
    std::string directory(544, '\0');
    // A slot takes two bytes, so slot n stands at byte 2n: bytes 0, 4 and 10 are slots 0, 2 and 5,
    // and they hold 0x4001, 0x4002 and 0x4003.
    directory[0] = 0x01; directory[1] = 0x40;
    directory[4] = 0x02; directory[5] = 0x40;
    directory[10] = 0x03; directory[11] = 0x40;
    RespChargeur listing;
    listing.set_cr(0);
    listing.set_ordre(10);
    listing.set_zonemetier(directory);
    const std::string version = Answer(11, [](RespChargeur& a) { a.set_zonemetier(std::string(64, '\x05')); });
    // Two steps serve four calls: the last step answers each call after it too, so the three
    // version reads share one answer.
    Steps({{0, listing.SerializeAsString()}, {0, version}});
    ASSERT_EQ(bridge->ListMetier(5, list.data(), &result, &device), 1);
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(OrdersSent(11), 3);
    // Entry 0 of the log is the listing, so the version reads are entries 1 to 3. Each request
    // gives its slot times 256: 0, 512 and 1280 for slots 0, 2 and 5, which shows that empty slots
    // are skipped but still counted in the position.
    EXPECT_EQ(Log().metierLengths[1], 0u);
    EXPECT_EQ(Log().metierLengths[2], 2u * 256);
    EXPECT_EQ(Log().metierLengths[3], 5u * 256);
    // The list starts with four bytes that hold the count, followed by eight bytes for each
    // library; byte 4 + 8 + 4 = 16 is therefore the fifth byte of the second library's entry.
    EXPECT_EQ(list[4 + 8 + 4], 5) << "the version of the second library";
    EXPECT_FALSE(trace.Has("7:10:FONC_MET_K3")) << "a listed library: the list goes with its version reads";
    EXPECT_TRUE(trace.Has("7:11:FONC_MET_K3=03")) << trace.Text();
    ExpectEveryUnitNamesItsOrder(trace);

    // The first version read succeeds and the second returns 10, so the third library is not asked
    // for and the whole listing fails.
    Steps({{0, listing.SerializeAsString()}, {0, version}, {10, version}});
    EXPECT_EQ(bridge->ListMetier(5, list.data(), &result, &device), 0);
    EXPECT_EQ(OrdersSent(11), 2) << "the first error ends the loop";
}

// Ordre73 sends one order 73 for each page counted in the exchange area. The three parts show no
// page at all, a result that lets the read go on, and one that ends it.
TEST_F(OrdersTest, PagedRead)
{
    device.Memoire.TailleZoneParam = 0;
    Script(0, Answer(14));
    // With a page count of 0 the order succeeds without touching the loader, although an answer is
    // scripted.
    bridge->Area().pageCount = 0;
    EXPECT_EQ(bridge->Ordre73(5, &result, &device), 1);
    EXPECT_EQ(Log().calls, 0) << "no page, no exchange";

    // 5000 bytes need two full pages of 2048 and a third for the remaining 904.
    device.Memoire.TailleZoneParam = 5000;  // three pages of 2048 bytes
    bridge->Area().pageCount = 3;
    const std::string page = Answer(73, [](RespChargeur& a) { a.set_zoneparam(std::string(2048, '\x01')); });
    // The second page returns 90, and the third is still asked for: this code does not end the
    // read or make it fail.
    Steps({{0, page}, {90, page}, {0, page}});
    EXPECT_EQ(bridge->Ordre73(5, &result, &device), 1);
    EXPECT_EQ(OrdersSent(73), 3);

    // A result of 23 does end it: two of the three pages are sent, and the code reaches the
    // caller.
    Steps({{0, page}, {23, page}});
    EXPECT_EQ(bridge->Ordre73(5, &result, &device), 0);
    EXPECT_EQ(result, 23);
    EXPECT_EQ(OrdersSent(73), 2);
}

// Each page of the paged read is one step: the tables the page decodes are
// written into the page's own step, once, and no step of the converter's own
// stands inside it; a page that fails records no tables.
TEST_F(OrdersTest, APagedReadTracesEachPagesTablesInThePagesOwnStep)
{
    // 2048 bytes fill the first page and 1952 are left for the second.
    device.Memoire.TailleZoneParam = 4000;  // two pages of 2048 bytes
    const std::string page = Answer(73, [](RespChargeur& a) { a.set_zoneparam(std::string(2048, '\x01')); });
    RecordingTrace& trace = Trace();
    const struct {
        const char* name;
        std::int32_t second;  // the second page's call result
        int decoded;
    } cases[] = {{"two pages read", 0, 2}, {"the second page fails", 23, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trace.lines.clear();
        // Both are set again for each case, so the second does not depend on the page count or the
        // steps the first one left.
        bridge->Area().pageCount = 2;
        Steps({{0, page}, {c.second, page}});
        bridge->Ordre73(5, &result, &device);
        // A failing page has been sent all the same, so its step is there in both cases; only the
        // number of table entries differs, 2 against 1.
        EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "4:73:DEST_CHARGEUR=5"), 2) << trace.Text();
        EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "7:73:DATA_CIBLE[92160]"), c.decoded)
            << trace.Text();
        ExpectEveryUnitNamesItsOrder(trace);
    }
}

// TestDestination treats a range of loader results as proof that something answers, and only 10
// and 11 among those tried as failure. It shows no message in either case, and the error display
// is on again when it returns.
TEST_F(OrdersTest, DestinationTest)
{
    const std::string status = Answer(46, [](RespChargeur& a) { a.set_datacmdcrret(std::string(4, '\0')); });
    NewBoxes();
    for (std::int32_t answer : {0, 20, 88, 89, 92, 93, 94, 95, 10, 11}) {
        Script(answer, status);
        const int expected = answer == 10 || answer == 11 ? 0 : 1;
        EXPECT_EQ(bridge->TestDestination(5, &result, false), expected) << answer;
        // The condition is raised on the session's link just for the call: the loader saw 1 while
        // it ran, and the link holds 0 afterwards. Left raised, it would reach the orders that
        // follow.
        EXPECT_EQ(Log().conditions[0], 1u) << "asked during the status read";
        EXPECT_EQ(session.link.ConditionComSouhaitees, 0u) << "and not after";
    }
    EXPECT_THAT(NewBoxes(), IsEmpty());
    EXPECT_EQ(bridge->GetErrorDisplay(), 1);

    // With no session bound the test fails with 10, the same code as a failed exchange.
    bridge->UnbindSession(&session);
    EXPECT_EQ(bridge->TestDestination(5, &result, true), 0);
    EXPECT_EQ(result, 10);
}

// Init asks the loader for its identity with order 0 and keeps it for the version text. The sevens
// are a filler that tells a field the call wrote from one it left alone.
TEST_F(OrdersTest, InitReadsTheLoadersIdentity)
{
    DllIdentity identity{7, 7, 7};
    Script(0, Answer(0, [](RespChargeur& a) {
        a.mutable_id()->set_num_dc(46);
        a.mutable_id()->set_version(2);
        a.mutable_id()->set_indice(0);
    }));
    EXPECT_EQ(bridge->Init(&identity), 1);
    EXPECT_EQ(identity.component, 46);
    EXPECT_EQ(Log().destinations[0], 5u) << "built for the controller";
    EXPECT_TRUE(session.opens.empty()) << "sent to no destination: no session";
    QString version;
    bridge->GetVersionText(version);
    // The text joins the answer's version and index with a dot: 2 and 0 give "2.0".
    EXPECT_EQ(version, QStringLiteral("2.0"));

    // Result 11 counts as success for Init too, but brings no identity, so the caller's structure
    // keeps its sevens.
    identity = {7, 7, 7};
    Script(11);
    EXPECT_EQ(bridge->Init(&identity), 1);
    EXPECT_EQ(identity.component, 7);

    NewBoxes();
    // Two 0xFF bytes are no valid message: the call itself succeeds, the parse does not, and the
    // order fails with 96 in its message.
    Script(0, "\xFF\xFF");
    EXPECT_EQ(bridge->Init(&identity), 0);
    EXPECT_THAT(NewBoxes(), ElementsAre(DllText(37052) + QStringLiteral("\n(erreur n° DC46_96)")));
}

// Checks the byte layouts of small orders in both directions: how an answer's words reach the
// output arguments, how long the data sent is, and that an answer too short for its order gives
// 96.
TEST_F(OrdersTest, SmallOrderLayouts)
{
    Script(0, Answer(77, [](RespChargeur& a) {
        // Four 32-bit words, low byte first, with the values 1 to 4. The zeros inside make the
        // explicit length of 16 necessary.
        a.set_datacmdcrret(std::string("\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0", 16));
    }));
    std::uint32_t a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(bridge->Ordre77(5, &a, &b, &c, &d, &result), 1);
    // The first argument receives the last word and the other three the first to third, hence 4,
    // 1, 2, 3. A change of the argument order has to keep this rotation.
    EXPECT_EQ(std::vector<std::uint32_t>({a, b, c, d}), std::vector<std::uint32_t>({4, 1, 2, 3}));
    Script(0, Answer(77, [](RespChargeur& r) { r.set_datacmdcrret(std::string(15, '\0')); }));
    EXPECT_EQ(bridge->Ordre77(5, &a, &b, &c, &d, &result), 0);
    EXPECT_EQ(result, 96) << "fewer than 16 bytes";

    Script(0, Answer(40));
    ASSERT_EQ(bridge->EraseSlot(5, 0x0102, 0x0304, &result), 1);
    // The two numbers passed travel as 16 bits each, which makes 4 bytes.
    EXPECT_EQ(Log().dataLengths[0], 4u);
    Script(0, Answer(34));
    ASSERT_EQ(bridge->WriteSimuTime(3, 9, &result), 1);
    EXPECT_EQ(Log().dataLengths[0], 10u);

    Script(0, Answer(35));
    std::uint8_t value = 0xEE;
    EXPECT_EQ(bridge->ReadSimuTime(3, &value, &result), 0) << "no byte in the answer";
    EXPECT_EQ(result, 96);
}

// The inputs a session wrote into the monitoring image (the analogue
// sliders of a simulation, a forced physical value) are gone when the next
// session starts its monitoring, in the simulator or on the controller; the
// controller's own monitoring (destination 5) leaves them.
TEST_F(OrdersTest, AStartOfMonitoringClearsTheInputsOfTheSessionBefore)
{
    // The object lives in this test while the bridge belongs to the fixture and outlives it, so
    // the bridge is given a null monitoring again at the end.
    CDllDC43 monitoring;
    bridge->SetMonitoring(&monitoring);
    // The seventh analogue word of the base's inputs.
    constexpr std::uint8_t kInputs = 0x00;
    constexpr std::uint32_t kSeventh = 6;
    for (const std::uint32_t destination : {3u, 1u, 5u}) {
        SCOPED_TRACE(destination);
        // Written again on each turn, because the start for destinations 3 and 1 clears it; the
        // value is then 2084 before each start and only the start can have changed it.
        ASSERT_EQ(monitoring.WriteImageValue(kInputs, kSeventh, CDllDC43::kWord, 2084), 1);
        Script(0, Answer(14));
        ASSERT_EQ(bridge->StartMonitoring(destination, &result, &device), 1);
        // Neither of the two values expected, so a read that left the variable untouched could not
        // pass.
        std::int32_t value = -1;
        ASSERT_EQ(monitoring.ReadImageValue(kInputs, kSeventh, CDllDC43::kWord, &value), 1);
        EXPECT_EQ(value, destination == 5 ? 2084 : 0);
    }
    bridge->SetMonitoring(nullptr);
}

// Shows how each order treats an answer whose length does not match the caller's buffer: Ordre75
// refuses one that is too long, ReadEtat cuts it, and ReadIdentiteCible fills a short one up with
// zeros.
TEST_F(OrdersTest, WholeAnswerCopiesStopAtTheCallersCapacity)
{
    // Two bytes more than the capacity of 4 given to the order; their filler shows a write past
    // the end.
    std::uint8_t output[6];
    std::memset(output, 0xEE, sizeof output);
    Script(0, Answer(75, [](RespChargeur& a) { a.set_zonedata(std::string(4, '\x05')); }));
    ASSERT_EQ(bridge->Ordre75(5, output, 4, 1234, &result), 1);
    EXPECT_EQ(bridge->Area().ordre75Parameter, 1234u);
    // The parentheses round the braced list keep the preprocessor from taking its commas for
    // separators of macro arguments.
    EXPECT_EQ(std::vector<std::uint8_t>(output, output + 6), (std::vector<std::uint8_t>{5, 5, 5, 5, 0xEE, 0xEE}));
    // A data-log area longer than the caller's buffer is refused, nothing copied.
    std::memset(output, 0xEE, sizeof output);
    Script(0, Answer(75, [](RespChargeur& a) { a.set_zonedata(std::string(10, '\x05')); }));
    EXPECT_EQ(bridge->Ordre75(5, output, 4, 1234, &result), 0);
    EXPECT_EQ(result, 15);
    EXPECT_EQ(std::vector<std::uint8_t>(output, output + 6), std::vector<std::uint8_t>(6, 0xEE));
    Script(0, "\xFF");
    EXPECT_EQ(bridge->Ordre75(5, output, 4, 1234, &result), 0);
    EXPECT_EQ(result, 96) << "an answer that does not parse";

    std::uint8_t state[3];
    std::memset(state, 0xEE, sizeof state);
    Script(0, Answer(1, [](RespChargeur& a) { a.set_datacmdcrret(std::string(8, '\0')); }));
    // Eight bytes are answered for a capacity of 2. Unlike Ordre75, this read succeeds with what
    // fits, and the third byte keeps its filler.
    EXPECT_EQ(bridge->ReadEtat(5, state, 2, &result), 1);
    EXPECT_EQ(state[2], 0xEE);

    // A short identity record is zero-filled.
    std::vector<std::uint8_t> identity(kIdentityRecordBytes, 0xEE);
    // No length is needed here, as neither byte is zero: the answer is two bytes long, and the
    // rest of the record has to come from the zero fill.
    Script(0, Answer(2, [](RespChargeur& a) { a.set_datacmdcrret("\x01\x02"); }));
    ASSERT_EQ(bridge->ReadIdentiteCible(5, identity.data(), &result), 1);
    EXPECT_EQ(identity[1], 2);
    EXPECT_EQ(std::count(identity.begin() + 2, identity.end(), 0), kIdentityRecordBytes - 2);
}

// An answer without a table gives 847 zeros and success for the simulator; for the controller the
// answer's table is copied, and an answer that does not parse gives 96.
TEST_F(OrdersTest, ConfigurationTableOfTheSimulatorIsZeros)
{
    std::uint8_t table[847];
    std::memset(table, 0xEE, sizeof table);
    Script(0, Answer(69));
    ASSERT_EQ(bridge->ReadTabConf(3, table, &result), 1);
    EXPECT_EQ(std::count(table, table + 847, 0), 847);

    Script(0, Answer(69, [](RespChargeur& a) { a.set_zonetabconf(std::string(847, '\x55')); }));
    ASSERT_EQ(bridge->ReadTabConf(5, table, &result), 1);
    EXPECT_EQ(table[846], 0x55);
    Script(0, "\xFF");
    EXPECT_EQ(bridge->ReadTabConf(5, table, &result), 0);
    EXPECT_EQ(result, 96);
}

// ReadGammeProduit skips the first byte of the answer and returns the rest as the reference.
TEST_F(OrdersTest, ProductRange)
{
    QString reference;
    // Nine bytes: one in front, then the eight characters of the reference. The escape ends at the
    // S, which is no hexadecimal digit.
    Script(0, Answer(59, [](RespChargeur& a) { a.set_datacmdcrret(std::string("\x04SR3B101B", 9)); }));
    ASSERT_EQ(bridge->ReadGammeProduit(5, &result, &reference), 1);
    EXPECT_EQ(reference, QStringLiteral("SR3B101B"));

    NewBoxes();
    // A single byte leaves no reference behind it, so the order fails with its own message
    // although the exchange succeeded.
    Script(0, Answer(59, [](RespChargeur& a) { a.set_datacmdcrret(std::string("\x03", 1)); }));
    EXPECT_EQ(bridge->ReadGammeProduit(5, &result, &reference), 0);
    EXPECT_THAT(NewBoxes(), ElementsAre(DllText(37105)));

    // A failed exchange reports its own error only.
    Script(10);
    EXPECT_EQ(bridge->ReadGammeProduit(5, &result, &reference), 0);
    EXPECT_THAT(NewBoxes(), ElementsAre(DllText(37040) + QStringLiteral("\n(erreur n° DC46_10)")));
}

// CompareProgramme gives its result 40 without asking the loader. The script is there to reset the
// call log, so that the count of 0 belongs to this order.
TEST_F(OrdersTest, CompareMakesNoLoaderCall)
{
    Script(0);
    EXPECT_EQ(bridge->CompareProgramme(5, nullptr, nullptr, nullptr, &result), 1);
    EXPECT_EQ(result, 40);
    EXPECT_EQ(Log().calls, 0);
}

// The target-data reads clear the tables, then decode the answer into them. The test marks a place
// before each read to tell an old value from a decoded one.
TEST_F(OrdersTest, TargetDataReads)
{
    bridge->GetTargetData()[100] = 9;
    Script(0, Answer(16, [](RespChargeur& a) { a.set_zoneparam(std::string(10, '\x03')); }));
    ASSERT_EQ(bridge->ReadParams(5, &result, &device), 1);
    // A view of the bridge's own buffer, not a copy: the checks after the later reads look through
    // the same reference and see the tables as those reads left them.
    const auto& tables = *reinterpret_cast<const TargetData*>(bridge->GetTargetData());
    // Ten bytes of 3 are ten parameters of one byte each; index 9 is the last, its value is
    // widened into the table and its validity flag is set.
    EXPECT_EQ(tables.Param[9], 3u);
    EXPECT_EQ(tables.ValParam[9], 1);
    EXPECT_EQ(bridge->GetTargetData()[100], 0) << "cleared first";

    // An answer that comes with an error is still decoded; the error stands.
    Script(10, Answer(20, [](RespChargeur& a) { a.set_zonedata(std::string(4, '\x07')); }));
    EXPECT_EQ(bridge->ReadDonneesMonitoring(5, &result, &device), 0);
    EXPECT_EQ(result, 10);
    EXPECT_TRUE(tables.ValBit[0] || tables.ValMot[0]) << "the data zone decoded";
    EXPECT_EQ(tables.ValParam[9], 0) << "cleared first";

    Script(0, "\xFF");
    EXPECT_EQ(bridge->ReadParams(5, &result, &device), 0);
    EXPECT_EQ(result, 96);
    // The same unreadable answer that made ReadParams fail with 96 is accepted by this read.
    Script(0, "\xFF");
    EXPECT_EQ(bridge->ReadDonnees(5, &result, &device), 1) << "only the parameter read insists on an answer";
}

// The tables of a target-data read are written once, into the read's own
// step, whatever the read gave: decoded, decoded behind the call's error, or
// as they stand when the answer does not parse.
TEST_F(OrdersTest, ATargetDataReadTracesItsTablesOnceInItsOwnStep)
{
    const std::string data = Answer(19, [](RespChargeur& a) { a.set_zonedata(std::string(4, '\x07')); });
    const struct {
        const char* name;
        std::int32_t called;
        std::string answer;
    } cases[] = {{"decoded", 0, data}, {"decoded behind the call's error", 10, data}, {"not decoded", 0, "\xFF"}};
    RecordingTrace& trace = Trace();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trace.lines.clear();
        Script(c.called, c.answer);
        // The return value is not checked, since it differs between the cases; the trace is what
        // has to be the same for the three.
        bridge->ReadDonnees(5, &result, &device);
        EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "7:19:DATA_CIBLE[92160]"), 1) << trace.Text();
        EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "4:19:DEST_CHARGEUR=5"), 1) << trace.Text();
        ExpectEveryUnitNamesItsOrder(trace);
    }
}

// An order refused before anything is sent, for want of the transfer
// permission or of the converter, is traced in its own step as the order
// with its inputs, then the refusal's code and its error, as a replay reads
// a step; nothing of it stands in a step that names no order.
TEST_F(OrdersTest, ARefusedOrderIsTracedAsItsOrderWithTheRefusal)
{
    std::uint8_t state[32];
    // The orders are held as std::function because their lambdas capture the fixture and the local
    // buffer.
    const struct {
        const char* header;
        std::int32_t refusal;
        std::function<int()> order;
    } cases[] = {
        {"4:9:DEST_CHARGEUR=5", kLoaderForbidden, [&] { return Write(); }},
        {"4:6:DEST_CHARGEUR=5", kLoaderForbidden,
         [&] { return bridge->ReadProgramme(5, reinterpret_cast<std::uint8_t*>(image.get()), nullptr, nullptr,
                                            &result, &device); }},
        {"4:1:DEST_CHARGEUR=5", kLoaderNoConverter,
         [&] {
             // The converter stays unloaded from here on, and the next case relies on it. The two
             // permission cases therefore have to come before this one, or they would be refused
             // for the missing converter instead.
             converter.Unload();
             return bridge->ReadEtat(5, state, sizeof state, &result);
         }},
        {"4:7:DEST_CHARGEUR=5", kLoaderNoConverter,
         [&] { return bridge->CompareProgramme(5, nullptr, nullptr, nullptr, &result); }},
    };
    RecordingTrace& trace = Trace();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        trace.lines.clear();
        // Cleared for each case, so the first two are refused for the permission whatever ran
        // before them.
        bridge->Area().transferPermission = 0;
        EXPECT_EQ(c.order(), 0);
        EXPECT_EQ(result, c.refusal);
        // Fatal on purpose: the next lines index the first two entries and would read past the end
        // of a shorter trace.
        ASSERT_GE(trace.lines.size(), 2u) << trace.Text();
        EXPECT_EQ(trace.lines[0], "open");
        EXPECT_EQ(trace.lines[1], c.header) << trace.Text();
        EXPECT_TRUE(trace.Has(":ERREUR=")) << trace.Text();
        ExpectEveryUnitNamesItsOrder(trace);
    }
    EXPECT_EQ(Log().calls, 0) << "nothing was sent";
}

// A keep-alive is recorded only when the session records keep-alives: with
// the loader's orders recorded and keep-alives not, it opens no step at all,
// where its report alone would stand in a step that names no command.
TEST_F(OrdersTest, AKeepAliveOpensAStepOnlyWhenKeepAlivesAreRecorded)
{
    RecordingTrace& trace = Trace();
    for (const bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "keep-alives recorded" : "keep-alives not recorded");
        trace.lines.clear();
        trace.keepAlive = recorded;
        Script(0, Answer(71));
        EXPECT_EQ(bridge->KeepAlive(5, &result), 1) << result;
        if (recorded) {
            // The searched text spans several lines, so it checks neighbours as well as presence:
            // the header has to come straight after its "open".
            EXPECT_TRUE(trace.Has("open\n4:71:DEST_CHARGEUR=5\n")) << trace.Text();
            // The first "close" ends the raw loader call's unit; the report follows it and still
            // stands before the "close" of the order's step.
            EXPECT_TRUE(trace.Has("close\n8:0:CMPT_RDU\nclose")) << "the report in the order's step\n" << trace.Text();
        } else {
            EXPECT_THAT(trace.lines, IsEmpty());
        }
        ExpectEveryUnitNamesItsOrder(trace);
    }
}

// Records the wait dialog with the loader calls made when it opened and closed.
class RecordingWaitHost : public IDllWaitHost {
public:
    // Registers itself as the wait host for as long as it lives, and the destructor takes it out
    // again, so no order can call a host that is gone. Only one can be in place at a time.
    explicit RecordingWaitHost(const TestChargeurLog& log) : m_log(log) { SetDllWaitHost(this); }
    ~RecordingWaitHost() override { SetDllWaitHost(nullptr); }
    void ShowWait(const QString& text) override { events.push_back(Event("show", text)); }
    void CloseWait() override { events.push_back(Event("close", {})); }

    std::vector<QString> events;

private:
    QString Event(const char* what, const QString& text) const
    {
        // The count is read at the moment of the event, which is what places the dialog before or
        // after the loader call. A close passes an empty text, hence the two spaces in "close
        // after 1 calls".
        return QStringLiteral("%1 %2 after %3 calls").arg(QLatin1String(what), text).arg(m_log.calls.load());
    }
    const TestChargeurLog& m_log;
};

// The dialog has to open before the loader is called and close once it has answered, also when the
// order fails; a plug-in load to a file or to XML shows none.
TEST_F(OrdersTest, LongOrdersShowTheirWaitAroundTheCall)
{
    const QString loadMetier = DllText(dlltext::kWaitLoadMetier);
    const QString readProgram = DllText(dlltext::kWaitReadProgram);
    // Pins one of the texts, so the expected events cannot match merely because the text table
    // gave nothing.
    ASSERT_EQ(loadMetier, QStringLiteral("Chargement des fonctions métier en cours"));
    const std::vector<std::uint8_t> metier(139264);
    struct Case {
        const char* name;
        std::function<int()> order;
        std::int32_t scripted;
        std::vector<QString> expected;
    };
    // The one expected pair of events: shown with 0 calls made, closed with 1 made.
    const auto wait = [](const QString& text) {
        return std::vector<QString>{QStringLiteral("show %1 after 0 calls").arg(text),
                                    QStringLiteral("close  after 1 calls")};
    };
    const std::vector<Case> cases = {
        {"LoadMetier", [&] { return bridge->LoadMetier(5, metier.data(), &result, &device); }, 0, wait(loadMetier)},
        {"LoadMetier failing", [&] { return bridge->LoadMetier(5, metier.data(), &result, &device); }, 10,
         wait(loadMetier)},
        {"LoadMetier to a file", [&] { return bridge->LoadMetier(6, metier.data(), &result, &device); }, 0, {}},
        {"LoadMetier to XML", [&] { return bridge->LoadMetier(7, metier.data(), &result, &device); }, 0, {}},
        {"ReadParams", [&] { return bridge->ReadParams(5, &result, &device); }, 0, wait(readProgram)},
        {"ReadParams failing", [&] { return bridge->ReadParams(5, &result, &device); }, 10, wait(readProgram)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first letter of the name chooses the order number in the answer, 13 for LoadMetier
        // and 16 for ReadParams, so a new case has to keep to that naming.
        Script(c.scripted, Answer(c.name[0] == 'L' ? 13 : 16));
        // Made anew for each case, after the script has reset the call count: its events start
        // empty and its counts start at 0.
        RecordingWaitHost host(Log());
        const int done = c.order();
        EXPECT_EQ(done, c.scripted == 0 ? 1 : 0);
        EXPECT_EQ(host.events, c.expected);
    }
}

// The record accessors take an index of 0, 2 or 3 to choose the block they read; 1 names no block
// and gives a null pointer, a zero or, for the code check, acceptance.
TEST(IdentityRecord, AccessorsReadTheirBytes)
{
    std::uint8_t record[kIdentityRecordBytes];
    // Each byte holds its own offset, so a value read back tells where it came from. Offsets above
    // 255 wrap: byte 308 holds 52.
    for (std::size_t i = 0; i < sizeof record; ++i)
        record[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(CDllK52DC46::GetIdentityCode(record, 0), record + 18);
    EXPECT_EQ(CDllK52DC46::GetIdentityCode(record, 2), record + 116);
    EXPECT_EQ(CDllK52DC46::GetIdentityCode(record, 3), record + 217);
    EXPECT_EQ(CDllK52DC46::GetIdentityCode(record, 1), nullptr);

    std::uint8_t version[24];
    CDllK52DC46::BuildVersionBytes(version, record, 0);
    // The 24 bytes are four runs joined in this order: 27 to 29, 80 to 88, 308 to 310 and 299 to
    // 307, that is 3 + 9 + 3 + 9.
    const std::uint8_t base[24] = {27, 28, 29, 80, 81, 82, 83, 84, 85, 86, 87, 88,
                                   52, 53, 54, 43, 44, 45, 46, 47, 48, 49, 50, 51};  // 308-310, 299-307 (mod 256)
    EXPECT_EQ(std::memcmp(version, base, 24), 0);
    CDllK52DC46::BuildVersionBytes(version, record, 2);
    // Only two runs exist for this block; the initializer leaves the last twelve bytes at zero.
    // The version buffer still holds the first block's bytes, so the comparison also shows that
    // the call clears what it does not fill.
    const std::uint8_t second[24] = {133, 134, 135, 124, 125, 126, 127, 128, 129, 130, 131, 132};
    EXPECT_EQ(std::memcmp(version, second, 24), 0);
    CDllK52DC46::BuildVersionBytes(version, record, 3);
    const std::uint8_t third[24] = {234, 235, 236, 225, 226, 227, 228, 229, 230, 231, 232, 233};
    EXPECT_EQ(std::memcmp(version, third, 24), 0);

    std::uint8_t text[19];
    CDllK52DC46::GetIdentityText19(record, text, 0x101);
    EXPECT_EQ(text[0], 145);
    CDllK52DC46::GetIdentityText19(record, text, 0);
    EXPECT_EQ(text[0], 169);
    // Four bytes, 0x26 to 0x29, read with the high byte first. For indexes 2 and 3 the number is a
    // single byte.
    EXPECT_EQ(CDllK52DC46::GetIdentityNumber(record, 0), 0x26272829u);
    EXPECT_EQ(CDllK52DC46::GetIdentityNumber(record, 2), 97u);
    EXPECT_EQ(CDllK52DC46::GetIdentityNumber(record, 3), 198u);
    EXPECT_EQ(CDllK52DC46::GetIdentityNumber(record, 1), 0u);

    // With no record, or with an index that has no code, there is nothing to compare and the check
    // accepts the text.
    EXPECT_EQ(CDllK52DC46::CheckIdentityCode("anything", nullptr, 0), 1);
    EXPECT_EQ(CDllK52DC46::CheckIdentityCode("anything", record, 1), 1);
    // The characters 0x12 to 0x18 are the values 18 to 24, the seven bytes found from offset 18
    // on. The second text differs only in its last character and is refused.
    const char code[] = "\x12\x13\x14\x15\x16\x17\x18";
    EXPECT_EQ(CDllK52DC46::CheckIdentityCode(code, record, 0), 1);
    EXPECT_EQ(CDllK52DC46::CheckIdentityCode("\x12\x13\x14\x15\x16\x17\x19", record, 0), 0);
    EXPECT_EQ(CDllK52DC46::GetLanguageOffset(), 89);
    EXPECT_EQ(CDllK52DC46::GetIdentityBlockOffset(), 311);
}

// The document's daughter-board configuration as the bridge sees it: a flat
// image with its own Modbus maps, and what it was last set from.
class BoardConfig : public ICarteFilleConfig {
public:
    BoardConfig()
    {
        // Clearing has to come before the two assignments, or it would wipe the map pointers. They
        // point into this very object, so a copy of it would still refer to the maps of the
        // original.
        std::memset(&flat, 0, sizeof flat);
        flat.firstMap = &servers;
        flat.secondMap = &clients;
    }
    CarteFilleData* FlatImage() override { return &flat; }
    void SetFromImage(const CarteFilleData& image) override
    {
        // The maps own their records through unique pointers and belong to the image's owner, so
        // the records are duplicated; they stay valid here after the bridge has freed its own.
        CopyCarteFilleMap(*image.firstMap, takenServers);
        CopyCarteFilleMap(*image.secondMap, takenClients);
    }

    CarteFilleServerMap servers;
    CarteFilleClientMap clients;
    CarteFilleData flat;
    CarteFilleServerMap takenServers;
    CarteFilleClientMap takenClients;
};

// Keys and records of two client maps, field by field.
bool SameClients(const CarteFilleClientMap& a, const CarteFilleClientMap& b)
{
    // The form with both ends also compares the sizes. The records are compared by content, since
    // the pointers of two separate copies always differ.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first && std::memcmp(x.second.get(), y.second.get(), sizeof(ModbusClientRecord)) == 0;
    });
}

// Four bytes, low byte first, as the Modbus tables of the scripted answer hold them; 0x100 becomes
// 00 01 00 00. The braces build the string from characters, so its zero bytes are kept.
std::string Le32(std::uint32_t value)
{
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

// Follows the two Modbus maps from the configuration to the converter's area, back from a program
// read, and through each call that frees them: FreeMap1 and FreeMap2, ClearBuffers, Unload and the
// bridge's destruction.
TEST_F(OrdersTest, ModbusMapsTravelWithTheProgramAndTheBridgeFreesThem)
{
    BoardConfig config;
    auto server = std::make_unique<ModbusServerRecord>();
    std::memset(server.get(), 0, sizeof *server);
    std::memcpy(server->Label, "Pompe", 5);
    server->Address = 0xC0A8010A;
    config.servers[0] = std::move(server);
    config.clients[2] = std::make_unique<ModbusClientRecord>(ModbusClientRecord{2, 0, 0x100, 8, 3});
    config.clients[17] = std::make_unique<ModbusClientRecord>(ModbusClientRecord{17, 0, 0x200, 8, 16});
    // References into the bridge's area, so the checks see each change directly. They are valid
    // only until the bridge is destroyed at the end.
    CarteFilleServerMap& areaServers = *bridge->Area().carteFille.firstMap;
    CarteFilleClientMap& areaClients = *bridge->Area().carteFille.secondMap;

    // A write hands the configuration's maps to the converter, which keeps a copy.
    bridge->Area().transferPermission = 1;
    Script(0, Answer(9));
    ASSERT_EQ(bridge->WriteProgramme(5, reinterpret_cast<const std::uint8_t*>(image.get()), &config, nullptr, &result,
                                     &device, nullptr),
              1);
    ASSERT_EQ(areaServers.size(), 1u);
    // The configuration still has its clients after the write: the area holds a second set of
    // records and did not take these over.
    EXPECT_TRUE(SameClients(areaClients, config.clients));

    // FreeMap1 and FreeMap2 each free their own map.
    bridge->FreeMap1();
    EXPECT_TRUE(areaServers.empty());
    EXPECT_EQ(areaClients.size(), 2u);
    bridge->FreeMap2();
    EXPECT_TRUE(areaClients.empty());

    // A program read spreads the tables into the area and the configuration.
    static std::string tables[2];
    // One server: a 4-byte key, a label of 5 + 19 = 24 bytes and a 4-byte address, 32 in all. The
    // strings are static because the lambda below cannot capture them.
    tables[0] = Le32(0) + std::string("Pompe", 5) + std::string(19, '\0') + Le32(0xC0A8010A);
    // Two clients of five 32-bit words, 20 bytes each, with the same values as the records put
    // under keys 2 and 17 above.
    tables[1] = Le32(2) + Le32(0) + Le32(0x100) + Le32(8) + Le32(3) + Le32(17) + Le32(0) + Le32(0x200) + Le32(8) +
                Le32(16);
    // The write above used up the permission, and a program read needs one as well.
    bridge->Area().transferPermission = 1;
    Script(0, Answer(6, [](RespChargeur& a) {
        a.set_zoneservermodbustable(tables[0]);
        a.set_zoneclientmodbustable(tables[1]);
    }));
    std::vector<std::uint8_t> read(kProgramImageBytes);
    ASSERT_EQ(bridge->ReadProgramme(5, read.data(), &config, nullptr, &result, &device), 1);
    EXPECT_TRUE(SameClients(config.takenClients, config.clients));
    ASSERT_EQ(config.takenServers.count(0), 1u);
    EXPECT_EQ(std::uint32_t{config.takenServers.at(0)->Address}, 0xC0A8010Au);
    EXPECT_EQ(std::memcmp(config.takenServers.at(0)->Label, config.servers.at(0)->Label, 24), 0);

    // Clearing the buffers and unloading free every record; the bridge's end
    // frees what a last read left.
    bridge->ClearBuffers();
    EXPECT_TRUE(areaServers.empty());
    EXPECT_TRUE(areaClients.empty());
    // Granted once more for the second read, which refills the maps so that Unload has something
    // to free.
    bridge->Area().transferPermission = 1;
    ASSERT_EQ(bridge->ReadProgramme(5, read.data(), &config, nullptr, &result, &device), 1);
    EXPECT_EQ(areaClients.size(), 2u);
    bridge->Unload();
    EXPECT_TRUE(areaServers.empty());
    EXPECT_TRUE(areaClients.empty());
    // Unload has just emptied the map, so a record is put in by hand for the destructor to free.
    // The reset has to come last, as nothing of the bridge may be used after it.
    bridge->Area().carteFille.secondMap->emplace(5, std::make_unique<ModbusClientRecord>());
    bridge.reset();
}

// A configuration whose flat image is a fresh copy at every request, as the
// document's is.
class CopyingBoard : public ICarteFilleConfig {
public:
    CopyingBoard()
    {
        std::memset(&stored, 0, sizeof stored);
        std::memset(&flat, 0, sizeof flat);
    }
    // Each request copies the stored zones over the flat image, so a change the caller made in the
    // earlier copy is lost unless it came back through SetFromImage.
    CarteFilleData* FlatImage() override
    {
        std::memcpy(&flat, &stored, kZones);
        return &flat;
    }
    void SetFromImage(const CarteFilleData& image) override { std::memcpy(&stored, &image, kZones); }

    // Only the bytes in front of the alignment member are exchanged; what follows it is left out
    // of both copies.
    static constexpr std::size_t kZones = offsetof(CarteFilleData, alignment);
    CarteFilleData stored;
    CarteFilleData flat;
};

// The erase of a communicating controller carries an empty daughter-board
// image and label table, the zones it erases too: together they are larger
// than a small order's request, and the order still leaves.
TEST_F(OrdersTest, TheEraseOfACommunicatingControllerCarriesItsEmptyZones)
{
    class EmptyLabels : public ILabelTable {
    public:
        std::uint8_t* Image() override { return image.data(); }
        void CopyFrom(const std::uint8_t* from) override { std::memcpy(image.data(), from, image.size()); }
        std::vector<std::uint8_t> image = std::vector<std::uint8_t>(53282, 0);
    };
    CopyingBoard board;
    EmptyLabels labels;
    Script(0, Answer(8));
    ASSERT_EQ(bridge->EraseProgramme(5, &result, &board, &labels), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(OrdersSent(8), 1);
    // The label table alone accounts for 53282 bytes, so a longer request shows that more than the
    // labels was sent.
    EXPECT_GT(Log().requestLength, 53282u) << "the zones did not travel";
}

// An order that reads one zone of the daughter board has to merge it into the configuration. The
// marks in the contacts and messages show whether the other zones survive.
TEST_F(OrdersTest, MessagesAndSettingsReadAloneReachTheConfiguration)
{
    CopyingBoard board;
    board.stored.contacts[0] = 0x33;
    board.stored.messages[0] = 0x44;

    // The settings alone: the other zones stay as the configuration had them.
    Script(0, Answer(79, [](RespChargeur& a) { a.set_zoneparamcf(std::string(459, '\x09')); }));
    ASSERT_EQ(bridge->Ordre79(5, &board, &result), 1);
    // The last of the 459 bytes answered, so the zone arrived in full.
    EXPECT_EQ(board.stored.paramCF[458], 9);
    EXPECT_EQ(board.stored.contacts[0], 0x33);
    EXPECT_EQ(board.stored.messages[0], 0x44);

    // The messages alone, handed back in the caller's block.
    std::vector<std::uint8_t> block(sizeof CarteFilleData::messages, 0);
    // Messages 0 to 4 take 5 x 590 = 2950 of the 3000 bytes, so the data stops inside message 5,
    // nine bytes into its subject.
    Script(0, Answer(76, [](RespChargeur& a) { a.set_zonemessage(std::string(3000, '\x05')); }));
    ASSERT_EQ(bridge->ReadCarteFille(5, &board, block.data(), &result), 1);
    // The controller's 590-byte records: the answer ends in the subject of message 5.
    const auto& read = *reinterpret_cast<const MessageZone*>(block.data());
    EXPECT_EQ(read.MessageSlots[0], 5);
    EXPECT_EQ(read.Messages[4].Body[511], 5);
    // Its neighbours are 5 as well, so a wider read of the field would have given a number made of
    // several fives; the plain 5 shows that one byte was taken and widened.
    EXPECT_EQ(read.Messages[5].Kind, 5u) << "the controller's one-byte kind";
    EXPECT_EQ(read.Messages[5].Subject[8], 5);
    EXPECT_EQ(read.Messages[5].Subject[9], 0) << "a shorter answer: the rest of the zone is cleared";
    EXPECT_EQ(board.stored.contacts[0], 0x33);
    EXPECT_EQ(board.stored.paramCF[458], 9);
}

// The order steps (kind 4) of a trace opened inside another unit; the raw
// loader call's own unit (kind 11) stands inside its order's by design.
int OrderStepsInsideAnother(const RecordingTrace& trace)
{
    int depth = 0;
    int inside = 0;
    for (std::size_t i = 0; i < trace.lines.size(); ++i) {
        if (trace.lines[i] == "open") {
            ++depth;
            const bool order = i + 1 < trace.lines.size() && trace.lines[i + 1].rfind("4:", 0) == 0;
            inside += order && depth > 1 ? 1 : 0;
        } else if (trace.lines[i] == "close") {
            --depth;
        }
    }
    return inside;
}

// Each order whose answer the converter decodes writes what it decoded into
// the order's own step, after the order's report: no step of the
// converter's own stands inside the order's, naming the order a second time
// and holding the outputs apart from it.
TEST_F(OrdersTest, WhatAnOrdersAnswerDecodesIsTracedInTheOrdersOwnStep)
{
    class Labels : public ILabelTable {
    public:
        std::uint8_t* Image() override { return image.data(); }
        void CopyFrom(const std::uint8_t* from) override { std::memcpy(image.data(), from, image.size()); }
        std::vector<std::uint8_t> image = std::vector<std::uint8_t>(53282, 0);
    };
    CopyingBoard board;
    Labels labels;
    std::vector<std::uint8_t> program(kProgramImageBytes, 0);
    std::vector<std::uint8_t> targetData(kTargetDataBytes, 0);
    std::vector<std::uint8_t> parameters(16384, 0);
    std::vector<std::uint8_t> list(2178, 0);
    std::vector<std::uint8_t> messages(sizeof CarteFilleData::messages, 0);
    std::uint8_t state[32] = {};
    std::uint8_t screen[256] = {};
    std::uint8_t clock[16] = {};
    std::uint8_t table[kConfigurationTableBytes] = {};
    // One row for each order, with the call that sends it. A null output means that no particular
    // entry is looked for, while the checks on the steps still apply.
    const struct {
        std::uint32_t order;
        const char* output;  // one of the outputs the decoding traces, if any
        std::function<int()> run;
    } cases[] = {
        {1, nullptr, [&] { return bridge->ReadEtat(5, state, sizeof state, &result); }},
        {5, "PROG_CARTE_FILLE",
         [&] { return bridge->ReadAndCompare(5, program.data(), &board, &labels, &result, &device); }},
        {6, "IS42", [&] { return bridge->ReadProgramme(5, program.data(), &board, &labels, &result, &device); }},
        {10, nullptr, [&] { return bridge->ListMetier(5, list.data(), &result, &device); }},
        {14, nullptr, [&] { return bridge->StartMonitoring(5, &result, &device); }},
        {17, "DATA_CIBLE",
         [&] { return bridge->WriteParams(5, targetData.data(), parameters.data(), &device, &result); }},
        {23, "AFFICHER", [&] { return bridge->ReadEcran(5, screen, &result); }},
        {29, "HEURE_DATE", [&] { return bridge->ReadHeure(5, clock, &result); }},
        {33, "IS42", [&] { return bridge->ReadConfProg(5, program.data(), &result); }},
        {42, nullptr, [&] { return bridge->ModifierLangue(5, 1, &result); }},
        {53, "IS42", [&] { return bridge->CalculChecksum(5, program.data(), &result, &device); }},
        {69, "DATA_CIBLE", [&] { return bridge->ReadTabConf(5, table, &result); }},
        {72, nullptr, [&] { return bridge->Ordre72(5, &result); }},
        {76, "PROG_CARTE_FILLE", [&] { return bridge->ReadCarteFille(5, &board, messages.data(), &result); }},
        {78, "ZONE_LABEL", [&] { return bridge->Ordre78(5, &labels, &result); }},
        {79, "PROG_CARTE_FILLE", [&] { return bridge->Ordre79(5, &board, &result); }},
    };
    RecordingTrace& trace = Trace();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        trace.lines.clear();
        bridge->Area().transferPermission = 1;  // the program reads need it
        // The answer has no data zone, so the outputs looked for below have to be traced even when
        // the order decoded nothing.
        Script(0, Answer(c.order));
        // The return value is left aside, since some orders may refuse an empty answer; the trace
        // is what is tested here.
        c.run();
        const std::string code = std::to_string(c.order);
        // Fatal, because the step counts that follow mean nothing if the order was not sent
        // exactly once.
        ASSERT_EQ(OrdersSent(c.order), 1);
        EXPECT_EQ(OrderStepsInsideAnother(trace), 0) << trace.Text();
        EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "4:" + code + ":DEST_CHARGEUR=5"), 1)
            << trace.Text();
        if (c.output) {
            EXPECT_TRUE(trace.Has("7:" + code + ":" + c.output)) << trace.Text();
        }
        ExpectEveryUnitNamesItsOrder(trace);
    }
}

// The window reads the run state or the clock while a worker reads the
// program: both orders convert through the bridge's one exchange area, one
// conversion at a time, and each gets its own answer whole.
TEST_F(OrdersTest, OrdersFromTwoThreadsAtOnceEachGetTheirAnswer)
{
    Script(0, Answer(1, [](RespChargeur& a) { a.set_datacmdcrret(std::string(8, '\2')); }));
    // A read made alone gives the reference: both threads have to get the same 32 bytes and the
    // same code later.
    std::uint8_t alone[32] = {};
    ASSERT_EQ(bridge->ReadEtat(5, alone, sizeof alone, &result), 1);
    const std::int32_t aloneResult = result;
    constexpr int kRounds = 40;
    std::atomic<int> answered{0};
    // Each round has its own buffer and code; the fixture's result would be written by both
    // threads at once. Successes go into an atomic counter, and the checks are left to the main
    // thread.
    const auto reads = [&] {
        for (int i = 0; i < kRounds; ++i) {
            // The answer gives 8 bytes and the comparison covers 32, so the buffer starts from the
            // same zeros as the reference.
            std::uint8_t state[32] = {};
            std::int32_t code = -1;
            if (bridge->ReadEtat(5, state, sizeof state, &code) == 1 && code == aloneResult &&
                std::equal(state, state + sizeof state, alone))
                ++answered;
        }
    };
    std::thread worker(reads);
    // The main thread is the second reader, so the two loops overlap. The join comes before the
    // count is read and before the locals used by the worker go away.
    reads();
    worker.join();
    // Two threads of 40 rounds make 80; one mixed-up or failed answer would leave the count short.
    EXPECT_EQ(answered.load(), 2 * kRounds);
}

}  // namespace
