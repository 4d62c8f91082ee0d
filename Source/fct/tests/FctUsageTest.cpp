// Usage records of block types, the availability of a type and the
// process-wide switches.
#include "FctTestSupport.h"

namespace fct_usage_test {

// Two numbers are needed so that a test can tell a lookup by type from one that returns whatever
// record comes first.
constexpr std::uint16_t kType = 220;
constexpr std::uint16_t kOtherType = 221;

// The palette lists two blocks, Build makes a usage record for each type in it, and the document
// points to the result. Tests then set a record through Usage() and watch how the block of that
// type responds.
class FctUsageTest : public FctTest {
protected:
    void SetUp() override
    {
        FctTest::SetUp();
        ActivateDocument();
        // The blocks are members of the fixture, so the palette must not delete them.
        palette.SetOwnsChildren(false);
        palette.Add(&typeBlock);
        palette.Add(&otherBlock);
        modeFonc.Build(&document, palette);
        // Blocks reach their record through the active document, so without this link the tests
        // would change records the blocks cannot find.
        document.modeFonc = &modeFonc;
    }

    void TearDown() override
    {
        // The palette lets go of the blocks before the base fixture is torn down.
        palette.RemoveAll();
        FctTest::TearDown();
    }

    // Dereferences the lookup directly, so it may be used only while the catalogue holds a record
    // for kType, that is after SetUp.
    CFctInfo& Usage() { return *FindFctInfo(&modeFonc, kType); }

    // The blocks are declared before the palette and therefore destroyed after it.
    TestBlock<kType> typeBlock;
    TestBlock<kOtherType> otherBlock;
    CBaseGestObjet palette;
    CFctModeFonc modeFonc;
};

}  // namespace
using namespace fct_usage_test;

TEST_F(FctUsageTest, BuildMakesOneRecordPerTypeForFbdPrograms)
{
    ASSERT_EQ(modeFonc.GetCount(), 2);
    EXPECT_EQ(modeFonc.GetDocument(), &document);
    ASSERT_NE(FindFctInfo(&modeFonc, kOtherType), nullptr);
    EXPECT_EQ(Usage().GetType(), kType);
    EXPECT_EQ(Usage().GetModeFlag(), 1u);
    // An unknown type and a null catalogue both give null rather than an empty record.
    EXPECT_EQ(FindFctInfo(&modeFonc, 999), nullptr);
    EXPECT_EQ(FindFctInfo(nullptr, kType), nullptr);

    modeFonc.Build(&document, palette);
    EXPECT_EQ(modeFonc.GetCount(), 2) << "a rebuild replaces the records";

    FakeDocument other;
    // Program type 1 is not FBD: the document is remembered, but no records are made.
    other.programType = 1;
    CFctModeFonc notFbd;
    notFbd.Build(&other, palette);
    EXPECT_EQ(notFbd.GetCount(), 0);
    EXPECT_EQ(notFbd.GetDocument(), &other);
}

// AddUse counts the use even when it answers false, so a refused use still has to be released. The
// limit refuses when it is already reached (2 of 2), and only while the instance check is on. A
// forbidden type is refused either way.
TEST_F(FctUsageTest, AddUseFollowsTheStateOfTheType)
{
    struct Case {
        std::uint32_t state;
        std::uint32_t limit;
        std::uint32_t countBefore;
        bool interactive;
        bool accepted;
    } cases[] = {
        {kUsageFree, 0, 5, true, true},
        {kUsageObsolete, 0, 5, true, true},
        {kUsageForbidden, 0, 0, true, false},
        {kUsageForbidden, 0, 0, false, false},
        {kUsageLimited, 2, 1, true, true},
        {kUsageLimited, 2, 2, true, false},
        {kUsageLimited, 2, 2, false, true},
    };
    for (const Case& c : cases) {
        CFctInfo info(kType);
        info.SetState(c.state);
        info.SetLimit(c.limit);
        info.SetCount(c.countBefore);
        // The switch is process-wide, so it is set for each case and not assumed.
        SetInstanceLimitCheck(c.interactive);
        EXPECT_EQ(info.AddUse(), c.accepted) << c.state << " " << c.countBefore << " " << c.interactive;
        EXPECT_EQ(info.GetCount(), c.countBefore + 1);
    }
}

// A limited type is unavailable once its count reaches the limit: 3 of 3, but not 2 of 3. The
// record's forbidden state has no effect here; only the block's own forbidden and obsolete flags
// do.
TEST_F(FctUsageTest, IsUnavailableOnFlagsAndLimits)
{
    struct Case {
        bool forbidden;
        bool obsolete;
        std::uint32_t state;
        std::uint32_t count;
        std::uint32_t limit;
        bool unavailable;
    } cases[] = {
        {true, false, kUsageFree, 0, 0, true},
        {false, true, kUsageFree, 0, 0, true},
        {false, false, kUsageLimited, 3, 3, true},
        {false, false, kUsageLimited, 2, 3, false},
        {false, false, kUsageForbidden, 3, 3, false},
        {false, false, kUsageFree, 9, 0, false},
    };
    for (const Case& c : cases) {
        typeBlock.SetForbidden(c.forbidden);
        typeBlock.SetObsolete(c.obsolete);
        Usage().SetState(c.state);
        Usage().SetCount(c.count);
        Usage().SetLimit(c.limit);
        EXPECT_EQ(typeBlock.IsUnavailable(), c.unavailable) << c.state << " " << c.count << "/" << c.limit;
    }

    typeBlock.SetForbidden(false);
    typeBlock.SetObsolete(false);
    Usage().SetState(kUsageLimited);
    // The last case left 9 uses against a limit of 0, and the state is now limited. The type is
    // still available, because without an active document its record is not consulted.
    SetActiveProjetDoc(nullptr);
    EXPECT_FALSE(typeBlock.IsUnavailable()) << "no document";
}

// The count is unsigned, so a second release at 0 would wrap to a huge number and make a limited
// type look full.
TEST_F(FctUsageTest, ReleaseTypeUsageNeverGoesBelowZero)
{
    Usage().SetCount(1);
    typeBlock.ReleaseTypeUsage();
    typeBlock.ReleaseTypeUsage();
    EXPECT_EQ(Usage().GetCount(), 0u);
    EXPECT_EQ(typeBlock.GetTypeUsageCount(), 0u);
}

// A plugin block gives its slot back through its block list, which here records every call. While
// InhibSlotCounting is alive the release leaves the list untouched, and it resumes once the guard
// is gone. Blocks of the standard family never reach the list.
TEST_F(FctUsageTest, PluginSlotsAreGivenBackOnlyWhileSlotAccountingIsOn)
{
    TestBlock<kType> plugin;
    plugin.SetFamily(kFamilyPlugin);
    plugin.SetGestFonction(&blockList);
    plugin.ReleaseTypeUsage();
    // Fatal, because the later size checks count from this first entry.
    ASSERT_EQ(blockList.released, (std::vector<CFctBase*>{&plugin}));
    {
        InhibSlotCounting inhibit;
        plugin.ReleaseTypeUsage();
    }
    EXPECT_EQ(blockList.released.size(), 1u);
    plugin.ReleaseTypeUsage();
    EXPECT_EQ(blockList.released.size(), 2u);

    TestBlock<kOtherType> standard;
    standard.SetFamily(kFamilyStandard);
    standard.SetGestFonction(&blockList);
    standard.ReleaseTypeUsage();
    EXPECT_EQ(blockList.released.size(), 2u);
}

// Despite its name ResetCounts keeps the number of uses. It drops what limited them: the state,
// the limit and the conditions, and it sets the mode flag back to 1.
TEST_F(FctUsageTest, ResetClearsRestrictionsAndKeepsCounts)
{
    Usage().SetCount(4);
    Usage().SetState(kUsageLimited);
    Usage().SetLimit(5);
    Usage().SetModeFlag(0);
    Usage().Conditions().push_back({1, 2});
    modeFonc.ResetCounts();
    EXPECT_EQ(Usage().GetCount(), 4u);
    EXPECT_EQ(Usage().GetState(), kUsageFree);
    EXPECT_EQ(Usage().GetLimit(), 0u);
    EXPECT_EQ(Usage().GetModeFlag(), 1u);
    EXPECT_TRUE(Usage().Conditions().empty());
}

namespace fct_usage_test {
// A document that records its bars-frozen flag.
class FreezableDocument : public FakeDocument {
public:
    // Keeps the last value instead of counting calls, so a test can set the flag itself and see
    // whether it gets cleared.
    void SetBatchUpdating(bool on) override { frozen = on; }
    bool frozen = false;
};
}  // namespace

// The guard does not remember the document it froze: at its end it releases whichever document is
// active then.
TEST(FctSwitches, TheFreezeGuardShowsTheWaitCursorAndReleasesTheDocumentActiveAtItsEnd)
{
    FakeHost host;
    SetFctHost(&host);
    {
        SetActiveProjetDoc(nullptr);
        FreezeToolbarWorkInProgress freeze;
        EXPECT_EQ(host.waitDepth, 1) << "no document: only the wait cursor";
    }
    EXPECT_EQ(host.waitDepth, 0);

    FreezableDocument first;
    FreezableDocument second;
    SetActiveProjetDoc(&first);
    {
        FreezeToolbarWorkInProgress freeze;
        EXPECT_TRUE(first.frozen);
        // Set by hand, since the guard froze only the first document. Otherwise the release of the
        // second one would leave no trace.
        second.frozen = true;
        SetActiveProjetDoc(&second);
    }
    EXPECT_TRUE(first.frozen) << "the document no longer active keeps its flag";
    EXPECT_FALSE(second.frozen);
    // One wait cursor for each of the two guards, including the one made without a document.
    EXPECT_EQ(host.waitShown, 2);
    EXPECT_EQ(host.waitDepth, 0);
    // The host and the documents are local, so the global pointers are cleared before they go out
    // of scope.
    SetActiveProjetDoc(nullptr);
    SetFctHost(nullptr);
}

// A guard puts back the value it found, not simply true. That is why the limit check stays off
// after the inner guard ends inside the outer one, while slot counting, which the outer guard
// never touched, comes back on.
TEST(FctSwitches, GuardsNestAndRestoreTheirFlags)
{
    // The switches belong to the process, so an earlier test may have left them changed.
    ResetFctProcessState();
    EXPECT_TRUE(IsInstanceLimitCheckOn());
    EXPECT_TRUE(IsSlotCountingOn());
    EXPECT_TRUE(GetShowBlockNumbers());
    {
        DisableControlNbMaxInstancesReached outer;
        EXPECT_FALSE(IsInstanceLimitCheckOn());
        {
            DisableControlNbMaxInstancesReached inner;
            InhibSlotCounting noSlots;
            EXPECT_FALSE(IsInstanceLimitCheckOn());
            EXPECT_FALSE(IsSlotCountingOn());
        }
        EXPECT_FALSE(IsInstanceLimitCheckOn()) << "the outer guard still holds";
        EXPECT_TRUE(IsSlotCountingOn());
    }
    EXPECT_TRUE(IsInstanceLimitCheckOn());

    SetShowBlockNumbers(false);
    {
        // The block has to be created after the switch is turned off, as it copies the value when
        // it is made.
        TestBlock<kType> block;
        EXPECT_FALSE(block.GetShowBlockNumber()) << "a new block takes the switch";
    }
    // All three switches are off at this point, so the reset below is seen to restore each of
    // them.
    SetInstanceLimitCheck(false);
    SetSlotCounting(false);
    ResetFctProcessState();
    EXPECT_TRUE(GetShowBlockNumbers());
    EXPECT_TRUE(IsInstanceLimitCheckOn());
    EXPECT_TRUE(IsSlotCountingOn());
    FreeTestModels();
}
