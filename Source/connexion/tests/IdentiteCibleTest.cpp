/*
 * Checks how a connected controller is identified from the fake loader's scripted answers and its
 * raw identity record. The fixture writes references and versions at fixed offsets of that record
 * and binds a device lookup that knows one base and one extension, so a test sees which bytes lead
 * to which device. Two tests run a whole identification through CIdentiteCible::Read; the others
 * call single functions for the status flags, the extension versions, the device creation and the
 * memory description. Loader answers, bound services and the trace session outlive a single call,
 * so loops over several cases set them again for each case.
 */
#include <cstring>
#include <functional>
#include <string>

#include "ConnexionTestSupport.h"
#include "connexion/IdentiteCible.h"
#include "dev/DevBase.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "dll/DllCallHost.h"
#include "dll/DllTrace.h"

namespace {

// The trace written: the names and integer values of every element.
class NamesTrace : public IDllTraceSession, public IDllTraceUnit {
public:
    // The session hands itself out as the unit, so steps, values and reports all land in one text
    // in the order written.
    IDllTraceUnit* OpenUnit(int) override { return this; }
    void CloseUnit(IDllTraceUnit*) override {}
    void WriteIS41(int, int, const ProgramTable*) override {}
    void WriteDesK7(int, int, const DES_K7*) override {}
    void WriteDesXK5(int, int, const DES_X_K5*) override {}
    void WriteUInt(int, int, std::uint32_t, const char*) override {}
    // The string's value is dropped: only its code and name are kept for the searches.
    void WriteString(int, int code, const QString&, const char* name) override
    {
        text += std::to_string(code) + ":" + name + "\n";
    }
    void WriteIS42(int, int, const void*) override {}
    void WriteIS88(int, int, const void*) override {}
    void WriteInt(int, int, std::int32_t value, const char* name) override
    {
        text += std::string(name) + "=" + std::to_string(value) + "\n";
    }
    void WriteReport(int code) override { text += "report=" + std::to_string(code) + "\n"; }
    void TraceStep(int kind, int code) override
    {
        text += "step " + std::to_string(kind) + ":" + std::to_string(code) + "\n";
    }
    std::string text;
};

// Writes a reference as the record holds it: eight bytes, padded with spaces, no terminator. The
// reference must have at most eight characters, or it runs into the field that follows.
void SetReference(std::vector<std::uint8_t>& identity, std::size_t at, const char* reference)
{
    std::memset(&identity[at], ' ', 8);
    std::memcpy(&identity[at], reference, std::strlen(reference));
}

class IdentificationTest : public ConnexionTest {
protected:
    IdentificationTest()
    {
        std::memcpy(base.PristineRecord().RefCtlg, "SR3B101 ", 8);
        base.PristineRecord().VersBoot = 1;
        base.PristineRecord().Memoire.NbSlots = 12;
        base.PristineRecord().Memoire.Endian = 1;
        base.PristineRecord().Memoire.TailleZoneVarProgBit = 300;
        base.PristineRecord().Memoire.VolAdrZoneVarProgBit = 1;
        base.SelectOperatingMode(0);
        base.registrationFlag = 0;
        std::memcpy(extension.Record().Reference, "XEXT0001", 8);
        extension.Record().ThirdVersion[0] = 1;
        extension.firmwareName = QStringLiteral("w3tn");
        // Takes the services already bound and replaces the lookup alone, so the loader binding
        // made by the base fixture stays.
        ConnexionServices services = GetConnexionServices();
        // Reference and kind must both match. The lookup gets the reference without its padding:
        // the record's "SR3B101 " is asked for as "SR3B101".
        services.findDevice = [this](const QString& reference, std::uint32_t kind) -> CDevBase* {
            if (kind == kDevKindVexa && reference == QStringLiteral("SR3B101"))
                return &base;
            if (kind == kDevKindExtension && reference == QStringLiteral("XEXT0001"))
                return &extension;
            return nullptr;
        };
        SetConnexionServices(services);
        SetReference(loader.identity, 18, "SR3B101");
        loader.identity[80] = 1;  // base boot 1.0.x
        SetDllTraceSession(&trace);
    }
    // The session is held by address and the trace is a member, so it is detached here, before the
    // members are destroyed.
    ~IdentificationTest() override { SetDllTraceSession(nullptr); }

    CDevVexa base;
    CDevExtension extension;
    NamesTrace trace;
};

TEST_F(IdentificationTest, StatusCodesGiveTheirFlags)
{
    // The flags are bits: 92 gives 12, which is 4 and 8 together, while 93 gives 4 alone. Codes 0
    // and 7 give none, and 10 is the one case that also reports an error.
    const struct {
        std::int32_t code;
        std::uint32_t flags;
    } cases[] = {{20, 3}, {88, 3}, {89, 3}, {92, 12}, {93, 4}, {94, 16}, {95, 32}, {0, 0}, {7, 0}, {10, kStatusNoAnswer}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        loader.reported.clear();
        // Only code 0 is answered as a successful exchange; the other codes come with a failed
        // one, so the flags must come from the code and not from the exchange's result.
        loader.Answer("STATUS_WORD", c.code == 0, c.code);
        loader.statusWord = 0x01020304;
        std::uint32_t word = 0;
        std::int32_t code = -1;
        EXPECT_EQ(ReadStatusFlags(loader, word, code), c.flags);
        EXPECT_EQ(code, c.code);
        // The display setting must be back at 1 on every path, failed exchanges included, or later
        // errors of the same loader would stay hidden.
        EXPECT_EQ(loader.errorDisplay, 1) << "restored";
        EXPECT_EQ(loader.reported.size(), c.code == 10 ? 1u : 0u);
    }
}

TEST_F(IdentificationTest, ARangeStatusReadsOnlyTheBootVersionAndNeitherStateNorExtensions)
{
    for (const std::int32_t status : {20, 88, 89}) {
        SCOPED_TRACE(status);
        // Each status starts without the previous pass's session and with an empty order log, so
        // the zero counts below speak for this status alone.
        DeleteGestSessionComm();
        loader.ClearLog();
        loader.Answer("STATUS", 0, status);
        loader.Answer("STATUS_WORD", 0, status);
        loader.productRange = QStringLiteral("SR3B101");
        // Version 1.0.7 must show up as 1 in baseVersions[3] and 7 in baseVersions[5], with the 7
        // again in baseVersions[17].
        loader.On("LIRE_VIR_BOOT", [](std::int32_t&, std::uint8_t* data) {
            data[0] = 1, data[1] = 0, data[2] = 7;
            return 1;
        });
        CIdentiteCible target;
        EXPECT_EQ(target.Read(), CIdentiteCible::kIdentified);
        EXPECT_EQ(target.base, &base);
        EXPECT_EQ(target.statusFlags, 3u);
        EXPECT_EQ(target.statusCode, status);
        EXPECT_EQ(target.baseVersions[3], 1);
        EXPECT_EQ(target.baseVersions[5], 7);
        EXPECT_EQ(target.baseVersions[17], 7);
        EXPECT_EQ(loader.Count("LIRE_VIR_BOOTLOADER"), 0);
        EXPECT_EQ(loader.Count("ETAT"), 0);
        EXPECT_EQ(target.runningState, kRunStateUnknown);
        EXPECT_EQ(target.extension2, nullptr);
    }
    // The diagnostic is a user command without input: its header alone.
    EXPECT_NE(trace.text.find("step 5:25\n"), std::string::npos) << trace.text;
    EXPECT_EQ(trace.text.find("RUN_DIAGNOSTIC"), std::string::npos) << "no input named after the command";
    // The trace grows over the three passes, so this value comes from the last status of the list.
    EXPECT_NE(trace.text.find("CR=89"), std::string::npos) << trace.text;
}

TEST_F(IdentificationTest, AnOldW3tnExtensionNeedsItsBootIdentityUnlessTheControllerRuns)
{
    // The first extension's reference starts at byte 116 and takes eight bytes, so its boot
    // version follows at 124 to 126.
    SetReference(loader.identity, 116, "XEXT0001");
    loader.identity[124] = 1, loader.identity[125] = 0, loader.identity[126] = 4;  // extension boot 1.0.4
    loader.identity[86] = 1, loader.identity[87] = 2;                               // base software 1.2
    DevVersionSummary summary{};
    // The third argument tells whether the controller runs. With 1 the boot identity is not even
    // asked for, which the zero count below proves, and version 1.0.4 is refused.
    EXPECT_EQ(ReadExtensionVersionBytes(loader, &extension, 1, 2, summary), kExtensionBootMissing);
    EXPECT_EQ(loader.Count("IDENTITE_BOOT_EXTENSION_W3TN"), 0);

    // Stopped: the boot identity's version is taken.
    loader.On("IDENTITE_BOOT_EXTENSION_W3TN", [](std::int32_t&, std::uint8_t* boot) {
        // The boot identity uses the same offsets as the main one, so its 9 takes the place of the
        // 4 read before.
        boot[124] = 1, boot[125] = 0, boot[126] = 9;
        return 1;
    });
    EXPECT_EQ(ReadExtensionVersionBytes(loader, &extension, 0, 2, summary), 1);
    EXPECT_EQ(summary[5], 9);
    // When the boot identity cannot be read, the old version is not used as a fallback: the result
    // is the same as for a running controller.
    loader.Answer("IDENTITE_BOOT_EXTENSION_W3TN", 0, 10);
    EXPECT_EQ(ReadExtensionVersionBytes(loader, &extension, 0, 2, summary), kExtensionBootMissing);

    // 1.0.5 is kept as read.
    loader.identity[126] = 5;
    // The boot identity order is still set to fail, so this success can only rest on the version
    // in the main identity.
    EXPECT_EQ(ReadExtensionVersionBytes(loader, &extension, 1, 2, summary), 1);
    EXPECT_EQ(summary[5], 5);
    // A base below 1.2 cannot update it: kept too.
    loader.identity[126] = 4, loader.identity[87] = 1;
    EXPECT_EQ(ReadExtensionVersionBytes(loader, &extension, 1, 2, summary), 1);
}

TEST_F(IdentificationTest, TheBaseSetsTheBridgeLabelZoneAndVariantTheExtensionsNothing)
{
    // Variants 3 and 4 share one label zone size, 1 and 0 the other. Variant 0 expects 77, the
    // value put in the bridge just before, because the base then has no variant to impose.
    const struct {
        std::int32_t variant;
        std::uint32_t labels;
        std::int32_t bridgeVariant;
    } cases[] = {{3, 34338, 3}, {4, 34338, 4}, {1, 15394, 1}, {0, 15394, 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        // Values no case expects for the label zone, so a call that leaves the bridge alone cannot
        // pass for one that set it.
        loader.settings.labelZoneBytes = 1;
        loader.settings.commVariant = 77;
        base.SetCommVariant(c.variant);
        EXPECT_EQ(ReadDevCible(loader, nullptr), &base);
        EXPECT_EQ(loader.settings.labelZoneBytes, c.labels);
        EXPECT_EQ(loader.settings.commVariant, c.bridgeVariant) << "variant 0 leaves the bridge's";
    }
    loader.settings.labelZoneBytes = 1;
    SetReference(loader.identity, 116, "XEXT0001");
    SetReference(loader.identity, 217, "UNKNOWN");
    // The last argument picks the place in the identity: 0 the base at byte 18, 2 the extension at
    // 116, 3 the one at 217. An unknown reference there gives null without reporting an error.
    EXPECT_EQ(CreateDevFromIdentite(loader, loader.identity.data(), 2), &extension);
    EXPECT_EQ(CreateDevFromIdentite(loader, loader.identity.data(), 3), nullptr);
    EXPECT_EQ(loader.settings.labelZoneBytes, 1u) << "extensions never touch the bridge";
    EXPECT_TRUE(loader.reported.empty());
}

TEST_F(IdentificationTest, TheBaseReferenceIsTheWholeEightByteField)
{
    CDevVexa eight;
    std::memcpy(eight.PristineRecord().RefCtlg, "51743133", 8);
    eight.SelectOperatingMode(0);
    eight.registrationFlag = 0;
    ConnexionServices services = GetConnexionServices();
    // The lookup refers to a device local to this test, so it must not be used after the test
    // ends; the next fixture binds its own.
    services.findDevice = [&](const QString& reference, std::uint32_t kind) -> CDevBase* {
        return kind == kDevKindVexa && reference == eight.GetReference() ? &eight : nullptr;
    };
    SetConnexionServices(services);
    std::memcpy(&loader.identity[18], "51743133", 8);
    EXPECT_EQ(CreateDevFromIdentite(loader, loader.identity.data(), 0), &eight);
    // The literal carries an explicit zero as eighth byte, and the copy takes it along, so the
    // field reads as seven characters and no longer matches.
    std::memcpy(&loader.identity[18], "5174313\0", 8);
    EXPECT_EQ(CreateDevFromIdentite(loader, loader.identity.data(), 0), nullptr) << "seven characters name another";
}

TEST_F(IdentificationTest, TheMemoryDescriptionFollowsTheIdentityModeBytes)
{
    // Sizes and volumes all differ within their group, so two zones swapped by mistake would show
    // in the expected areas.
    DES_MEM_K7 record{};
    record.TailleZoneParam = 11, record.VolAdrZoneParam = 1;
    record.TailleZoneVarIntBit = 22, record.VolAdrZoneVarIntBit = 2;
    record.TailleZoneVarIntMot = 33, record.VolAdrZoneVarIntMot = 3;
    record.TailleZoneVarProgBit = 44, record.VolAdrZoneVarProgBit = 4;
    record.TailleZoneVarProgMot = 55, record.VolAdrZoneVarProgMot = 5;
    record.TailleZoneProg = 66, record.TailleZoneInit = 77, record.NbSlots = 9, record.Endian = 1;
    IdentiteRecord identity{};
    // Three addresses, high byte first: 0x12 and 0x34 must come out as 0x1234, then 0x5678 and
    // 0x9ABC.
    identity[90] = 0x12, identity[91] = 0x34, identity[92] = 0x56, identity[93] = 0x78;
    identity[94] = 0x9A, identity[95] = 0xBC;

    // Mode 2 gives 0x8000 with the other bytes at zero. Mode 1 needs variant 1, and then board 2
    // gives 192 and board 3 gives 0x8000; otherwise word and size stay 0. The size 9 is the
    // record's NbSlots.
    const struct {
        std::uint8_t mode, variant, board;
        std::uint16_t word, size;
    } cases[] = {{2, 0, 0, 0x8000, 9}, {1, 1, 2, 192, 9}, {1, 1, 3, 0x8000, 9}, {1, 0, 3, 0, 0}, {0, 1, 3, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << "/" << int(c.variant) << "/" << int(c.board));
        // Bytes 86 and 87 are the ones the extension test fills as the base's software version, so
        // {1, 1, 2} stands for a base at 1.2.
        identity[89] = c.mode, identity[86] = c.variant, identity[87] = c.board;
        DllMemoryDescription out{};
        ASSERT_EQ(FillMemoryDescription(&record, out, identity.data()), 1);
        EXPECT_EQ(out.base, 1u);
        EXPECT_EQ(out.modeWord, c.word);
        EXPECT_EQ(out.modeSize, c.size);
        EXPECT_EQ(out.constant256, 256);
        EXPECT_EQ(out.constant50, 50);
        // In the first five areas the kind is the zone's VolAdr value: the 44 bytes of VarProgBit
        // carry kind 4, the 11 of Param kind 1.
        const DllMemoryArea expected[8] = {{4, 0, 44},      {5, 0x1234, 55}, {2, 0, 22},  {3, 0x5678, 33},
                                           {1, 0x9ABC, 11}, {2, 0, 66},      {0, 0, 77}, {0, 0, 847}};
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(out.areas[i].kind, expected[i].kind) << i;
            EXPECT_EQ(out.areas[i].address, expected[i].address) << i;
            EXPECT_EQ(out.areas[i].size, expected[i].size) << i;
        }
    }
    DllMemoryDescription bare{};
    EXPECT_EQ(FillMemoryDescription(&record, bare, nullptr), 1);
    EXPECT_EQ(bare.base, 1u);
    EXPECT_EQ(bare.constant256, 0) << "only the base without an identity";
    EXPECT_EQ(FillMemoryDescription(nullptr, bare, identity.data()), 0);
}

// The person gives the identification up while it reads the controller (by
// the wait window the calls show, or by the sessions' own give-up): what
// the calls read before is no identification, the result is that of no
// connection, whatever step the give-up came at.
TEST_F(IdentificationTest, AnIdentificationGivenUpFindsNoController)
{
    class GivenUp : public IDllCallHost {
    public:
        // Runs the call at once on the calling thread, so an order's handler can set the flag in
        // the middle of the read without any locking.
        void RunCall(const std::function<void()>& call) override { call(); }
        bool IsCancelled() const override { return cancelled; }
        bool cancelled = false;
    };
    const struct {
        const char* order;
        bool bySessions;
    } cases[] = {{"STATUS_WORD", false}, {"ETAT", false}, {"STATUS_WORD", true}, {"IDENTITE_CIBLE", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.order) + (c.bySessions ? " by the sessions" : " by the wait window"));
        DeleteGestSessionComm();
        loader.ClearLog();
        GivenUp host;
        IDllCallHost* previous = GetDllCallHost();
        SetDllCallHost(&host);
        // The give-up comes from inside the chosen order, which then fails without setting a code,
        // as an exchange cut short would.
        loader.On(c.order, [&host, &c](std::int32_t&, std::uint8_t*) {
            if (c.bySessions)
                SetDllExchangesCancelled(true);
            else
                host.cancelled = true;
            return 0;
        });
        CIdentiteCible target;
        const int result = target.Read();
        // The sessions' give-up holds for the whole process; left set, it would cut the next case
        // before its own order was reached.
        SetDllExchangesCancelled(false);
        SetDllCallHost(previous);
        // The handler refers to this pass's host, so it is removed before the host goes out of
        // scope.
        loader.On(c.order, nullptr);
        // Without this count, kNoLink could come from a read that stopped before the order under
        // test.
        EXPECT_GT(loader.Count(c.order), 0) << "given up during the read";
        EXPECT_EQ(result, CIdentiteCible::kNoLink);
    }
}

}  // namespace
