// The object graph loader with registered stand-ins: new objects with new
// ids, rebuilt references, the post-load order, macro keys, the supervision
// rules, and failed loads.
#include "LoaderFakes.h"

#include "base/BaseException.h"
#include "base/BaseFile.h"
#include "base/BaseLoader.h"
#include "base/BaseTypes.h"

#include <memory>

namespace {

// Saves fake objects to a byte array, loads the bytes back and checks which objects, links and
// messages are left. A test builds its source objects, passes them through Save, and hands the
// bytes to Load or LoadFailing, which run LoadObjects. PostLoadObjects follows on the same reader.
// Loaded objects carry other ids than their sources, so the tests reach them by label with
// FindCreated or through the fixture's document. The creators, the loader's maps and the lists of
// created ids are shared by the whole process, which is why SetUp and TearDown renew them around
// each test.
class LoaderTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        // Registered anew for each test, because several tests put their own creator for a kind in
        // place of the fake one.
        RegisterFakeCreators();
        document = std::make_unique<FakeDocument>();
    }
    void TearDown() override
    {
        // Cleans up first what an unfinished load still holds, then the loaded objects that
        // survived. The document goes last because loaded blocks may still sit in its graph, and a
        // deleted block leaves that graph.
        CleanupLoadedObjects();
        DeleteCreated();
        document.reset();
        BaseTest::TearDown();
    }

    // Loads the bytes and post-loads them; returns PostLoadObjects' result.
    bool Load(const QByteArray& bytes, uint32_t medium = kBaseMediumFile, uint32_t mode = 0,
              bool withDocument = true)
    {
        // The reader wants a writable pointer. Calling data() on this copy detaches it, so the
        // caller's bytes stay as they were and can be loaded again. The copy is declared before
        // the reader and so outlives it.
        QByteArray block = bytes;
        CBaseBuffer reader(false, medium);
        reader.Attach(block.data(), static_cast<uint32_t>(block.size()));
        // This is the family byte that a block type converter receives: the conversion test adds
        // 0x100 to stored types exactly when it is 4.
        reader.SetFamily(4);
        LoadObjects(reader, mode, withDocument ? document.get() : nullptr);
        return PostLoadObjects(reader);
    }

    // Loads bytes that must fail; returns the exception's type and cleans up.
    int LoadFailing(const QByteArray& bytes)
    {
        QByteArray block = bytes;
        CBaseBuffer reader(false, kBaseMediumFile);
        reader.Attach(block.data(), static_cast<uint32_t>(block.size()));
        // Both steps share one try block, since a bad record already throws while it is read, but
        // a throwing post-load only does so in the second step. Exceptions outside CBaseException
        // pass through to the test.
        try {
            LoadObjects(reader, 0, document.get());
            PostLoadObjects(reader);
        } catch (const CBaseException& e) {
            // Cleans up before returning, so that callers can compare the count of live objects
            // straight after the call.
            CleanupLoadedObjects();
            return e.GetType();
        }
        // Reached only when nothing was thrown. No cleanup happens on this path; TearDown does it.
        return -1;
    }

    // The medium matters beyond the format: a file keeps its macro keys while a transfer gets free
    // ones. Each test passes the same medium here and to Load.
    template <typename Write>
    static QByteArray Save(Write write, uint32_t medium = kBaseMediumFile)
    {
        return WriteToMemory(write, medium);
    }

    std::unique_ptr<FakeDocument> document;
};

// A small program as a document stores it: the graph with its two blocks,
// each block's subscriber list and its graphics.
struct SourceProgram {
    // Members are destroyed in reverse order of declaration: the graphics first, then the blocks,
    // and the graph last.
    FakeGraphe graphe;
    FakeBlock first{1, 1};
    FakeBlock second{2, 2};
    FakeGfx firstPicture{0x40000020, "picture 1"};
    FakeGfx firstLabel{0x40000200, "label 1"};
    FakeGfx secondPicture{0x40000020, "picture 2"};

    SourceProgram()
    {
        // The names go into the records and are what FindCreated looks up after the load, since
        // the ids do not survive it.
        first.name = "first";
        second.name = "second";
        graphe.Add(&first);
        graphe.Add(&second);
        SubscribeAbonne(&first, &firstPicture);
        SubscribeAbonne(&first, &firstLabel);
        SubscribeAbonne(&second, &secondPicture);
    }
    void Write(CBaseBuffer& stream)
    {
        // The graph's record names its blocks by id before their own records have come, so a load
        // cannot resolve these references until the later records are read.
        graphe.Serialize(stream);
        graphe.SerializeElements(stream, 1);
    }
};

TEST_F(LoaderTest, AProgramComesBackAsNewObjectsWithItsListsAndSubscriptions)
{
    std::vector<uint32_t> storedIds;
    QByteArray bytes;
    {
        // The inner scope destroys the sources before the load. Otherwise the lookups of the
        // stored ids below would find the source objects and prove nothing.
        SourceProgram source;
        bytes = Save([&](CBaseBuffer& s) { source.Write(s); });
        for (CBaseObjet* o : std::initializer_list<CBaseObjet*>{&source.first, &source.second,
                                                                &source.firstPicture, &source.firstLabel,
                                                                &source.secondPicture})
            storedIds.push_back(o->GetId());
    }

    EXPECT_TRUE(Load(bytes));
    ASSERT_EQ(document->graphe->GetCount(), 2);
    auto* first = static_cast<FakeBlock*>(document->graphe->GetHead());
    EXPECT_EQ(first->name, "first");
    EXPECT_TRUE(first->hasInstance);
    auto* picture = static_cast<FakeGfx*>(FindCreated("picture 1"));
    auto* label = static_cast<FakeGfx*>(FindCreated("label 1"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(GetFirstAbonne(first), picture);
    EXPECT_TRUE(IsAbonne(first, label));
    // Counting the events shows that the subscription was rebuilt exactly once, which IsAbonne
    // alone could not tell. The notice must also name the loaded block as publisher, not a stored
    // id.
    EXPECT_EQ(picture->CountEvents(kAbonneEventSubscribed), 1);
    EXPECT_EQ(picture->notices[0].payloadPublisher, first);

    // The stored ids stayed in the load: none of them names a live object.
    for (uint32_t storedId : storedIds)
        EXPECT_EQ(CBaseObjet::FindById(storedId), nullptr) << storedId;
    EXPECT_EQ(FindLoadedObject(storedIds[0]), nullptr);  // the maps are empty again
    EXPECT_EQ(GetLoadMode(), 0u);
}

TEST_F(LoaderTest, LoadingOneStreamTwiceGivesDisjointObjects)
{
    SourceProgram source;
    const QByteArray bytes = Save([&](CBaseBuffer& s) { source.Write(s); });
    EXPECT_TRUE(Load(bytes));
    // A copy, because g_createdIds keeps growing: the second load appends its ids behind those of
    // the first.
    std::vector<uint32_t> firstIds = g_createdIds;
    EXPECT_TRUE(Load(bytes));
    // Stops the test here on a mismatch, because the loop below indexes up to twice the size of
    // firstIds.
    ASSERT_EQ(g_createdIds.size(), 2 * firstIds.size());
    for (std::size_t i = 0; i < firstIds.size(); ++i) {
        EXPECT_NE(CBaseObjet::FindById(g_createdIds[i]), nullptr);
        EXPECT_NE(g_createdIds[i], g_createdIds[i + firstIds.size()]);
    }
    // Both loads add their blocks to the document's one graph, 2 + 2 = 4. The head block still has
    // just the picture and label of its own load, so the same stored ids in the second load did
    // not resolve to objects of the first.
    EXPECT_EQ(document->graphe->GetCount(), 4);
    EXPECT_EQ(CountAbonnes(document->graphe->GetHead(), 0), 2);
}

TEST_F(LoaderTest, AReferenceToAnIdThatNoRecordCarriedIsDropped)
{
    SourceProgram source;
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        // Written by hand instead of through SourceProgram::Write, to leave out records that
        // others refer to: the graph still names two blocks and the subscriber list still names
        // two graphics.
        source.graphe.Serialize(s);
        source.first.Serialize(s);
        SerializeListAbonne(s, &source.first, 0);
        source.firstLabel.Serialize(s);  // the picture's record is missing
    });
    EXPECT_TRUE(Load(bytes));
    ASSERT_EQ(document->graphe->GetCount(), 1);  // the second block had no record
    CBaseObjet* first = document->graphe->GetHead();
    // The list named the picture and the label. The entry without a record is left out, and the
    // one after it is still subscribed.
    EXPECT_EQ(CountAbonnes(first, 0), 1);
    EXPECT_EQ(GetFirstAbonne(first), FindCreated("label 1"));
}

TEST_F(LoaderTest, AListWhosePublisherOrOwnerIsMissingIsDroppedAndTheOthersResolve)
{
    SourceProgram source;
    CBaseGestObjet orphanOwner;
    // The second block is now named by the graph, by this list and by its own subscriber list, yet
    // its record is never written.
    orphanOwner.Add(&source.second);
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        CBaseSerialiseList(orphanOwner, orphanOwner.GetId()).Serialize(s);  // owner never written
        source.graphe.Serialize(s);
        SerializeListAbonne(s, &source.second, 0);  // publisher never written
        // The subscriber itself does arrive, so its list fails only for want of the publisher. The
        // loaded picture must then have received no subscription event at all.
        source.secondPicture.Serialize(s);
        source.first.Serialize(s);
        SerializeListAbonne(s, &source.first, 0);
        source.firstPicture.Serialize(s);
        source.firstLabel.Serialize(s);
    });
    EXPECT_TRUE(Load(bytes));
    ASSERT_EQ(document->graphe->GetCount(), 1);
    // The first block's list comes after both dropped ones in the stream, so its two graphics show
    // that a dropped list does not stop the later ones.
    EXPECT_EQ(CountAbonnes(document->graphe->GetHead(), 0), 2);
    EXPECT_EQ(static_cast<FakeGfx*>(FindCreated("picture 2"))->CountEvents(kAbonneEventSubscribed), 0);
}

TEST_F(LoaderTest, PostLoadRunsInSixPassesInRecordOrderAndSkipsDeletedObjects)
{
    FakeGfx victim(0x40000001, "victim");
    FakeGfx survivor(0x40000001, "survivor");
    FakeBlock killer(1, 5);
    killer.name = "killer";
    killer.innerListId = victim.GetId();  // its post-load deletes the victim
    FakeMacroDef definition(0xFB01, "def");
    FakeObject editView(BaseKind::kEditView, "edit view record");
    FakeGraphe graphe;
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        // The records are written in the reverse of the order expected in the log. A matching log
        // therefore shows that the kind of object, not its place in the stream, decides when it is
        // post-loaded.
        victim.Serialize(s);
        survivor.Serialize(s);
        killer.Serialize(s);
        definition.Serialize(s);
        editView.Serialize(s);
        graphe.Serialize(s);
    });
    // The killer deletes the loaded victim when post-loaded.
    RegisterObjectCreator(BaseKind::kBlock, [](const BaseCreateArgs& args) {
        auto* block = new FakeBlock(args.word);
        g_createdIds.push_back(block->GetId());
        // The creator has only the type word; the fields are read from the record afterwards. The
        // lambda therefore keeps the block and looks at innerListId when it runs. That value is
        // still the stored id, which is what FindLoadedObject takes.
        block->onPostLoad = [block] { delete FindLoadedObject(block->innerListId); };
        return block;
    });
    EXPECT_TRUE(Load(bytes));
    EXPECT_EQ(LoaderLog(), (std::vector<std::string>{"postload graph", "postload edit view record",
                                                     "postload macro def", "postload block 5",
                                                     "postload survivor"}));
    EXPECT_EQ(document->editView->label, "edit view record");  // the existing part read the record
    // The load did create the victim, but the block pass deleted it before the graphics pass. It
    // is missing from the log above as well, so the loader did not call a deleted object.
    EXPECT_EQ(FindCreated("victim"), nullptr);
}

TEST_F(LoaderTest, AMacroBlockWithoutItsDefinitionBecomesUnknownAndTheLoadGoesOn)
{
    FakeBlock macro(0xFB05, 0x500, kBaseFamilyMacroBlock);
    macro.name = "orphan macro";
    FakeBlock plain(7, 7);
    plain.name = "plain";
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        macro.Serialize(s);
        plain.Serialize(s);
    });
    EXPECT_TRUE(Load(bytes));
    // The stored type 0xFB05 has no definition in the stream, so the creator receives
    // kBaseNoMacroKey instead. The following type 7 shows that the macro block's record was still
    // read to its end.
    EXPECT_EQ(g_createdBlockTypes, (std::vector<uint16_t>{kBaseNoMacroKey, 7}));
    EXPECT_EQ(static_cast<FakeBlock*>(FindCreated("orphan macro"))->definition, nullptr);
    EXPECT_NE(FindCreated("plain"), nullptr);
}

TEST_F(LoaderTest, AFileKeepsItsMacroKeysAndBlocksFindTheirDefinition)
{
    FakeMacroDef definition(0xFB05, "def5");
    FakeBlock macro(0xFB05, 0x500, kBaseFamilyMacroBlock);
    macro.name = "macro";
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        definition.Serialize(s);
        macro.Serialize(s);
    });
    // The key is deliberately marked as used in the document: a file must keep 0xFB05 all the
    // same, and reserve nothing. In a transfer the same situation leads to a new key.
    document->usedKeys = {0xFB05};
    EXPECT_TRUE(Load(bytes));
    EXPECT_EQ(g_createdMacroKeys, (std::vector<uint16_t>{0xFB05}));
    EXPECT_EQ(static_cast<FakeBlock*>(FindCreated("macro"))->definition, FindCreated("def5"));
    EXPECT_TRUE(GetReservedMacroNumbers().empty());
}

TEST_F(LoaderTest, ATransferGivesDefinitionsFreeKeysThatItsBlocksStillFind)
{
    FakeMacroDef first(0xFB05, "first");
    FakeMacroDef second(0xFB06, "second");
    FakeBlock usesFirst(0xFB05, 0x500, kBaseFamilyMacroBlock);
    usesFirst.name = "uses first";
    FakeBlock usesSecond(0xFB06, 0x600, kBaseFamilyMacroBlock);
    usesSecond.name = "uses second";
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        first.Serialize(s);
        second.Serialize(s);
        usesFirst.Serialize(s);
        usesSecond.Serialize(s);
    }, kBaseMediumTransfer);
    // Free keys are searched from the low end: 0xFB01 is used, so the definitions get 0xFB02 and
    // 0xFB03. The second does not keep 0xFB06 although that key is free. The blocks still store
    // 0xFB05 and 0xFB06, so the loader has to translate old keys to new ones before it binds them.
    document->usedKeys = {0xFB01, 0xFB05};
    EXPECT_TRUE(Load(bytes, kBaseMediumTransfer));
    EXPECT_EQ(g_createdMacroKeys, (std::vector<uint16_t>{0xFB02, 0xFB03}));
    EXPECT_EQ(GetReservedMacroNumbers(), (std::vector<uint16_t>{0xFB02, 0xFB03}));
    EXPECT_EQ(static_cast<FakeBlock*>(FindCreated("uses first"))->definition, FindCreated("first"));
    EXPECT_EQ(static_cast<FakeBlock*>(FindCreated("uses second"))->definition, FindCreated("second"));

    // A second paste skips the keys the first one took.
    EXPECT_TRUE(Load(bytes, kBaseMediumTransfer));
    // The document's usedKeys has not changed, so only the reservation keeps 0xFB02 and 0xFB03
    // from being given out twice. The search goes on to 0xFB04, steps over the used 0xFB05 and
    // takes 0xFB06.
    EXPECT_EQ(g_createdMacroKeys, (std::vector<uint16_t>{0xFB02, 0xFB03, 0xFB04, 0xFB06}));
    // Reservations outlive the load that made them, so they have to be cleared explicitly.
    ClearReservedMacroNumbers();
    EXPECT_TRUE(GetReservedMacroNumbers().empty());
}

TEST_F(LoaderTest, AMergedDefinitionIsUnboundFromItsBlocksBeforeTheyPostLoad)
{
    FakeMacroDef definition(0xFB02, "merging");
    FakeBlock macro(0xFB02, 0x200, kBaseFamilyMacroBlock);
    macro.name = "bound";
    const uint32_t storedDefinitionId = definition.GetId();
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        definition.Serialize(s);
        macro.Serialize(s);
    });
    RegisterObjectCreator(BaseKind::kMacroDef, [storedDefinitionId](const BaseCreateArgs& args) {
        auto* made = new FakeMacroDef(args.word);
        g_createdIds.push_back(made->GetId());
        // Marks the loaded definition as merging under its stored id. Definitions are post-loaded
        // before blocks, so the binding can be undone before the block looks at it.
        made->mergeStoredId = storedDefinitionId;
        return made;
    });
    EXPECT_TRUE(Load(bytes));
    // The stream holds both the definition and its block, which would normally end up bound as in
    // the test of kept macro keys. Here the merge has taken the definition away again.
    EXPECT_EQ(static_cast<FakeBlock*>(FindCreated("bound"))->definition, nullptr);
}

TEST_F(LoaderTest, SupervisionMapsCopiesToLiveObjectsAndDropsLinks)
{
    // The program of this run: a block and a macro block with its definition.
    FakeBlock live(3, 3);
    live.name = "live";
    FakeBlock liveMacro(0xFB01, 0x100, kBaseFamilyMacroBlock);
    liveMacro.name = "live macro";
    FakeObject copyInnerList(0x20000099, "inner list copy");
    // Makes the macro block's record name the inner list, so that dropping the copied block must
    // also drop the copied list, which has a record of its own.
    liveMacro.innerListId = copyInnerList.GetId();
    FakeMacroDef liveDefinition(0xFB01, "live def");
    FakeGfx watcher(0x40000001, "watcher");
    SubscribeAbonne(&live, &watcher);
    FakeGfx link(BaseKind::kGfxLien, "link");
    auto stranger = std::make_unique<FakeBlock>(9, 9);  // gone before the drop
    stranger->name = "stranger";
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        live.Serialize(s);
        SerializeListAbonne(s, &live, 0);
        watcher.Serialize(s);
        liveDefinition.Serialize(s);
        liveMacro.Serialize(s);
        copyInnerList.Serialize(s);
        link.Serialize(s);
        stranger->Serialize(s);
    }, kBaseMediumTransfer);
    // Neither live nor stranger is entered in the document. What sets them apart for the loader is
    // that live still exists during the load and stranger does not.
    stranger.reset();
    // Lets the document answer for key 0xFB01 with the running program's definition, so the copy
    // in the stream is not needed.
    document->definitions[0xFB01] = &liveDefinition;

    EXPECT_TRUE(Load(bytes, kBaseMediumTransfer, kBaseLoadModeSupervision));
    EXPECT_EQ(FindCreated("live"), nullptr);        // the copy stood for the live block
    EXPECT_EQ(FindCreated("live macro"), nullptr);
    EXPECT_EQ(FindCreated("inner list copy"), nullptr);  // queued and deleted
    EXPECT_EQ(FindCreated("live def"), nullptr);
    EXPECT_EQ(FindCreated("link"), nullptr);
    // The definition's record is still read into an object, but under kBaseNoMacroKey. No free key
    // is taken from the document for a copy that is thrown away, hence the empty reservation list.
    EXPECT_EQ(g_createdMacroKeys, (std::vector<uint16_t>{kBaseNoMacroKey}));
    EXPECT_TRUE(GetReservedMacroNumbers().empty());
    // The loaded watcher follows the live block.
    CBaseObjet* loadedWatcher = FindCreated("watcher");
    ASSERT_NE(loadedWatcher, nullptr);
    // The stream's list named the copied block as publisher. The copy is gone, so the subscription
    // must have been moved to the live block.
    EXPECT_TRUE(IsAbonne(&live, loadedWatcher));
    // A block that is not in the program is removed after the load; a
    // transfer reports nothing but keeps the message.
    EXPECT_EQ(FindCreated("stranger"), nullptr);
    EXPECT_TRUE(ui.boxes.empty());
    // The message was held back by the load and appears only on this explicit request, which is
    // why the boxes are checked as empty just before.
    EXPECT_EQ(ReportLoadMessages(false), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              QString::fromUtf8("Fonction stranger (9) : Les fonctions posées dans la fenêtre de supervision "
                                "doivent appartenir au programme.\nCette fonction ainsi que toutes ses "
                                "liaisons vont être détruites."));
    // The live block is a local and ends with the test body, while the loaded watcher lives until
    // TearDown. The subscription is undone while both still exist.
    UnsubscribeAbonne(&live, static_cast<CBaseAbonne*>(loadedWatcher));
}

TEST_F(LoaderTest, SupervisionSubscribesInnerBlocksGraphicsToTheGraphsBlock)
{
    FakeBlock inner(4, 0x0103);  // block 3 of macro 1
    inner.name = "inner";
    FakeGfx picture(0x40000020, "inner picture");
    SubscribeAbonne(&inner, &picture);
    // Has the same type and number as inner but is a different object. Both are alive during the
    // load, so the test can tell which of them the loader picks.
    FakeBlock inGraph(4, 0x0103);
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        SerializeListAbonne(s, &inner, 0);
        picture.Serialize(s);
    }, kBaseMediumTransfer);
    // The inner block's record itself lies before the list in a real
    // transfer; here the loader meets it through the object map only.
    const QByteArray withBlock = Save([&](CBaseBuffer& s) { inner.Serialize(s); }, kBaseMediumTransfer) + bytes;
    // The document gives inGraph for number 0x0103. The picture must end up subscribed to it and
    // not to inner, whose id is the one stored in the list.
    document->blocks[0x0103] = &inGraph;
    RegisterObjectCreator(BaseKind::kBlock, [](const BaseCreateArgs& args) {
        auto* block = new FakeBlock(args.word);
        g_createdIds.push_back(block->GetId());
        return block;
    });
    EXPECT_TRUE(Load(withBlock, kBaseMediumTransfer, kBaseLoadModeSupervision));
    CBaseObjet* loadedPicture = FindCreated("inner picture");
    ASSERT_NE(loadedPicture, nullptr);
    EXPECT_TRUE(IsAbonne(&inGraph, loadedPicture));
    // The publisher is a local again, so the link is cut before it goes out of scope.
    UnsubscribeAbonne(&inGraph, static_cast<CBaseAbonne*>(loadedPicture));
}

TEST_F(LoaderTest, TheFunctionBarClearsTheLibrarySlotOfLibraryBlocks)
{
    FakeBlock library(300, 1, kBaseFamilyLibraryBlock);
    library.name = "library";
    FakeBlock plain(5, 2);
    plain.name = "plain";
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        library.Serialize(s);
        plain.Serialize(s);
    }, kBaseMediumTransfer);
    EXPECT_TRUE(Load(bytes, kBaseMediumTransfer, kBaseLoadModeFunctionBar));
    // The plain block next to it is the control: its slot stays set in the same load mode, so the
    // clearing depends on the block's family.
    EXPECT_FALSE(static_cast<FakeBlock*>(FindCreated("library"))->librarySlot);
    EXPECT_TRUE(static_cast<FakeBlock*>(FindCreated("plain"))->librarySlot);
}

TEST_F(LoaderTest, StoredTypesAreConvertedWithTheFamilyByteBeforeAnythingElse)
{
    FakeBlock plugIn(500, 1, kBaseFamilyLibraryBlock);
    // The record is stored under another kind than an ordinary block, yet has to come back as a
    // block with its instance.
    plugIn.SetRecordKind(BaseKind::kMetierBlock);
    plugIn.name = "plug-in";
    FakeMacroDef definition(0xFB03, "def3");
    FakeBlock oldMacro(0xFA03, 0x300, kBaseFamilyMacroBlock);  // older numbering of macros
    oldMacro.name = "old macro";
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        plugIn.Serialize(s);
        definition.Serialize(s);
        oldMacro.Serialize(s);
    });
    SetBlockTypeConverter([](uint8_t family, uint16_t type) -> uint16_t {
        return family == 4 ? static_cast<uint16_t>(type + 0x100) : type;
    });
    EXPECT_TRUE(Load(bytes));
    // The type 500 becomes 500 + 0x100 = 756. The old macro's 0xFA03 becomes 0xFA03 + 0x100 =
    // 0xFB03, which is the key of def3. Looked up before the conversion, 0xFA03 would find no
    // definition and give kBaseNoMacroKey.
    EXPECT_EQ(g_createdBlockTypes, (std::vector<uint16_t>{500 + 0x100, 0xFB03}));
    auto* loadedPlugIn = static_cast<FakeBlock*>(FindCreated("plug-in"));
    ASSERT_NE(loadedPlugIn, nullptr);
    EXPECT_TRUE(loadedPlugIn->hasInstance);
    EXPECT_EQ(static_cast<FakeBlock*>(FindCreated("old macro"))->definition, FindCreated("def3"));
}

TEST_F(LoaderTest, LinksLeftLooseAreDeletedAfterTheLoad)
{
    FakeGestLien links;
    auto* held = new FakeGfx(BaseKind::kGfxLien, "held");
    auto* loose = new FakeGfx(BaseKind::kGfxLien, "loose");
    links.Add(held);
    links.Add(loose);
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        links.Serialize(s);
        links.SerializeElements(s, 0);
    });
    EXPECT_TRUE(Load(bytes));
    // Both links were created by the load. FindCreated returns null for an object that has since
    // been deleted, which tells the two apart.
    EXPECT_NE(FindCreated("held"), nullptr);
    EXPECT_EQ(FindCreated("loose"), nullptr);
}

// A list read from a file holds its members by pointer until its owner takes
// them over after the load (a view its objects and its selection). A member
// deleted before then, a link left loose or an object that a step removed,
// leaves every such list: the owner would take over a freed object.
TEST_F(LoaderTest, AMemberDeletedDuringTheLoadLeavesTheListsThatNamedIt)
{
    FakeGestLien links;
    auto* held = new FakeGfx(BaseKind::kGfxLien, "held");
    auto* loose = new FakeGfx(BaseKind::kGfxLien, "loose");
    links.Add(held);
    links.Add(loose);
    FakeGfx removed(0x40000001, "removed");
    CBaseGestObjet objects;
    CBaseGestObjet selection;
    for (CBaseObjet* member : {static_cast<CBaseObjet*>(held), static_cast<CBaseObjet*>(loose),
                               static_cast<CBaseObjet*>(&removed)})
        objects.Add(member);
    // The selection gets only the two members that will be deleted and so must end up empty, while
    // the first list must keep just the held link.
    selection.Add(loose);
    selection.Add(&removed);
    FakeBlock step(1, 5);
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        // The lists come before their members' records, so the loader has to resolve them first
        // and later take deleted members out of them again.
        objects.Serialize(s);
        selection.Serialize(s);
        links.Serialize(s);
        links.SerializeElements(s, 0);
        removed.Serialize(s);
        step.Serialize(s);
    });

    // The block's post-load comes after the links are resolved: it removes
    // an object, then looks at what the two lists hold.
    const uint32_t removedId = removed.GetId();
    const uint32_t listIds[2] = {objects.GetId(), selection.GetId()};
    std::vector<CBaseObjet*> members[2];
    std::vector<std::unique_ptr<CBaseObjet>> lists;
    RegisterObjectCreator(BaseKind::kBlock, [&](const BaseCreateArgs& args) {
        auto* block = new FakeBlock(args.word);
        g_createdIds.push_back(block->GetId());
        // Captures the test's locals by reference, which holds because the lambda runs inside
        // Load, while they are still in scope.
        block->onPostLoad = [&] {
            delete FindLoadedObject(removedId);
            for (int i = 0; i < 2; ++i) {
                // Detaching takes the list out of the loader's hands, as its real owner would do,
                // and the unique_ptr then owns it. It is looked up by stored id, because the
                // list's new id is unknown here.
                auto* list = dynamic_cast<CBaseGestObjet*>(DetachLoadedObject(listIds[i]));
                // A failing ASSERT leaves only this lambda, not the test. The members would then
                // stay empty, which the check of the first list below notices.
                ASSERT_NE(list, nullptr);
                lists.emplace_back(list);
                // Copies the pointers as they stand at this moment. They are only compared
                // afterwards, so a stale one would fail the test without being followed.
                members[i].assign(list->Elements().begin(), list->Elements().end());
            }
        };
        return block;
    });
    EXPECT_TRUE(Load(bytes));
    // Makes sure that the comparison below is made against a real object and not against null.
    ASSERT_NE(FindCreated("held"), nullptr);
    EXPECT_EQ(members[0], std::vector<CBaseObjet*>{FindCreated("held")});
    EXPECT_TRUE(members[1].empty()) << members[1].size() << " freed members";
}

TEST_F(LoaderTest, RecordsWithoutTheirWindowAreStillReadWhole)
{
    FakeObject editView(BaseKind::kEditView, "lost view");
    FakeObject supervision(BaseKind::kSupervisionView, "old supervision");
    FakeObject preview(BaseKind::kPreviewView, "old preview");
    FakeObject macroView(BaseKind::kMacroView, "macro view");
    FakeGraphe graphe;
    FakeBlock after(1, 1);
    after.name = "after";
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        editView.Serialize(s);
        supervision.Serialize(s);
        preview.Serialize(s);
        macroView.Serialize(s);
        graphe.Serialize(s);
        after.Serialize(s);
    });
    document->canMakeMacroView = false;
    EXPECT_TRUE(Load(bytes, kBaseMediumFile, 0, false));
    EXPECT_NE(FindCreated("after"), nullptr);  // the stream stayed in step
    EXPECT_EQ(g_createdIds.size(), 6u);          // five detached parts, then the block
    // The bound i + 1 leaves out the last id, that of the block, which must survive. The five
    // before it belong to records that found no place, and each must be gone.
    for (std::size_t i = 0; i + 1 < g_createdIds.size(); ++i)
        EXPECT_EQ(CBaseObjet::FindById(g_createdIds[i]), nullptr);
}

TEST_F(LoaderTest, AMacroViewRecordFillsANewViewOfTheDocument)
{
    FakeObject macroView(BaseKind::kMacroView, "macro view 1");
    const QByteArray bytes = Save([&](CBaseBuffer& s) { macroView.Serialize(s); }, kBaseMediumTransfer);
    EXPECT_TRUE(Load(bytes, kBaseMediumTransfer));
    ASSERT_EQ(document->macroViews.size(), 1u);
    EXPECT_EQ(static_cast<FakeObject*>(document->macroViews[0])->label, "macro view 1");
    EXPECT_EQ(static_cast<FakeObject*>(document->macroViews[0])->postLoads, 1);
    // An ordinary load adds the view without asking the document to update it.
    EXPECT_TRUE(document->updatedViews.empty());

    EXPECT_TRUE(Load(bytes, kBaseMediumTransfer, kBaseLoadModeSupervision));
    ASSERT_EQ(document->macroViews.size(), 2u);
    // The document now has two views, and only the one made in supervision mode was updated.
    EXPECT_EQ(document->updatedViews, (std::vector<CBaseObjet*>{document->macroViews[1]}));
}

// A macro view's record that no document's view takes holds the macro's
// layout: without a document (a library body) and in a transfer, whose
// objects no view receives while they are read, the object of its class
// keeps it for the definition that names it and is post-loaded as the views
// are. A file's record that finds no view is still read and dropped.
TEST_F(LoaderTest, AMacroViewRecordThatNoViewTakesIsKeptOutsideFiles)
{
    struct Case {
        const char* name;
        uint32_t medium;
        bool withDocument;
        bool kept;
    };
    const Case cases[] = {
        {"library body", kBaseMediumTransfer, false, true},
        {"transfer", kBaseMediumTransfer, true, true},
        {"file", kBaseMediumFile, true, false},
    };
    // The document refuses to make a view, so even the cases that have a document must deal with a
    // record nobody takes.
    document->canMakeMacroView = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeObject macroView(BaseKind::kMacroView, "layout");
        FakeMacroDef definition(0xFB01, "owner");
        definition.viewId = macroView.GetId();
        FakeBlock after(1, 1);
        after.name = "after";
        const QByteArray bytes = Save(
            [&](CBaseBuffer& s) {
                // The definition comes before the record it names, so the reference is a forward
                // one and must wait until the record has been read.
                definition.Serialize(s);
                macroView.Serialize(s);
                after.Serialize(s);
            },
            c.medium);
        EXPECT_TRUE(Load(bytes, c.medium, 0, c.withDocument));
        EXPECT_NE(FindCreated("after"), nullptr);  // the stream stayed in step
        auto* kept = static_cast<FakeObject*>(FindCreated("layout"));
        EXPECT_EQ(kept != nullptr, c.kept);
        if (kept) {
            EXPECT_EQ(kept->postLoads, 1);
        }
        auto* owner = static_cast<FakeMacroDef*>(FindCreated("owner"));
        ASSERT_NE(owner, nullptr);
        // Covers both outcomes: the definition holds the kept object, or null where the file's
        // record was dropped.
        EXPECT_EQ(owner->view, kept);
        EXPECT_TRUE(document->macroViews.empty());
        // The labels are the same in every round, so objects left from one case would be found by
        // FindCreated in the next.
        DeleteCreated();
    }
}

// A kept macro view record is the first definition's that names it; a
// second one naming it is refused, and a record that no definition names
// goes at the end of the post-load, so that nothing is left that no object
// holds.
TEST_F(LoaderTest, AKeptMacroViewRecordIsTheFirstNamingDefinitionsAndOneNamedByNoneGoes)
{
    document->canMakeMacroView = false;
    const std::size_t liveBefore = CBaseObjet::GetLiveObjectCount();
    QByteArray bytes;
    {
        // The sources live in their own scope, so that the later counts of live objects contain
        // loaded objects only.
        FakeObject named(BaseKind::kMacroView, "named");
        FakeObject stray(BaseKind::kMacroView, "stray");
        FakeMacroDef first(0xFB01, "first");
        FakeMacroDef second(0xFB02, "second");
        // Two definitions name the same record on purpose. Were both to hold it, two owners would
        // share one object.
        first.viewId = second.viewId = named.GetId();
        bytes = Save(
            [&](CBaseBuffer& s) {
                first.Serialize(s);
                second.Serialize(s);
                named.Serialize(s);
                stray.Serialize(s);
            },
            kBaseMediumTransfer);
    }
    EXPECT_TRUE(Load(bytes, kBaseMediumTransfer));
    auto* first = static_cast<FakeMacroDef*>(FindCreated("first"));
    auto* second = static_cast<FakeMacroDef*>(FindCreated("second"));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->view, FindCreated("named"));
    EXPECT_NE(first->view, nullptr);
    EXPECT_EQ(second->view, nullptr);
    EXPECT_TRUE(second->viewRefused);
    EXPECT_EQ(FindCreated("stray"), nullptr);
    EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), liveBefore + 3);  // two definitions and a record
    DeleteCreated();
    // The record goes away with the definition that claimed it, and the count returns to where it
    // started.
    EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), liveBefore);
}

// A load that fails after a definition claimed its view record deletes the
// record once, with the definition, whatever the order of their records.
TEST_F(LoaderTest, AFailedLoadLeavesAClaimedRecordToItsDefinition)
{
    document->canMakeMacroView = false;
    const std::size_t liveBefore = CBaseObjet::GetLiveObjectCount();
    QByteArray bytes;
    {
        FakeObject record(BaseKind::kMacroView, "record");
        FakeMacroDef definition(0xFB01, "definition");
        definition.viewId = record.GetId();
        FakeBlock failing(1, 1);
        bytes = Save(
            [&](CBaseBuffer& s) {
                // The record precedes its definition. A cleanup that deletes in record order meets
                // the claimed object first and has to leave it to the definition, or it would be
                // deleted twice.
                record.Serialize(s);
                definition.Serialize(s);
                failing.Serialize(s);
            },
            kBaseMediumTransfer);
    }
    // The block post-loads after the definition and finds bad data.
    RegisterObjectCreator(BaseKind::kBlock, [](const BaseCreateArgs& args) {
        auto* block = new FakeBlock(args.word);
        g_createdIds.push_back(block->GetId());
        block->onPostLoad = [] { ThrowBaseException(CBaseException::kUnexpectedData); };
        return block;
    });
    {
        QByteArray block = bytes;
        CBaseBuffer reader(false, kBaseMediumTransfer);
        reader.Attach(block.data(), static_cast<uint32_t>(block.size()));
        // LoadFailing is not used here because it cleans up at once. This test must look at the
        // claim between the failure and the cleanup.
        LoadObjects(reader, 0, document.get());
        EXPECT_THROW(PostLoadObjects(reader), CBaseException);
    }
    auto* definition = static_cast<FakeMacroDef*>(FindCreated("definition"));
    ASSERT_NE(definition, nullptr);
    ASSERT_NE(definition->view, nullptr);
    CleanupLoadedObjects();
    // An equal count shows that the record was neither left behind nor kept by the definition's
    // deletion.
    EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), liveBefore);
    EXPECT_EQ(GetCreatedObjectCount(), 0u);
}

TEST_F(LoaderTest, AFailedLoadDeletesExactlyWhatItCreated)
{
    const std::size_t liveBefore = CBaseObjet::GetLiveObjectCount();
    QByteArray bytes;
    {
        SourceProgram source;
        // The flag travels in the record, since the source is destroyed before the load. The
        // picture is the last record of the stream, so nearly everything has been created when the
        // read fails.
        source.secondPicture.failWhenRead = true;
        bytes = Save([&](CBaseBuffer& s) { source.Write(s); });
    }
    EXPECT_EQ(LoadFailing(bytes), CBaseException::kUnexpectedData);
    EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), liveBefore);  // the graph and edit view survive
    // The document's graph received a record but was not created by the load, so the cleanup must
    // spare it.
    EXPECT_EQ(CBaseObjet::FindById(document->graphe->GetId()), document->graphe);
    EXPECT_EQ(GetCreatedObjectCount(), 0u);
    EXPECT_EQ(GetPublisherCount(), 0u);
}

TEST_F(LoaderTest, AFailureAfterResolutionLeavesTheGraphWithoutLoadedBlocks)
{
    const std::size_t liveBefore = CBaseObjet::GetLiveObjectCount();
    SourceProgram source;
    const QByteArray bytes = Save([&](CBaseBuffer& s) { source.Write(s); });
    // The source stays alive in this test, so this count, and not the earlier one, is what the
    // cleanup has to return to.
    const std::size_t liveWithSource = CBaseObjet::GetLiveObjectCount();
    RegisterObjectCreator(BaseKind::kBlock, [](const BaseCreateArgs& args) {
        auto* block = new FakeBlock(args.word);
        g_createdIds.push_back(block->GetId());
        // Blocks are post-loaded after references are resolved, so the graph already holds the
        // loaded blocks when this throws. The cleanup must take them out, or the graph would keep
        // pointers to deleted objects.
        block->onPostLoad = [] { ThrowBaseException(CBaseException::kUnexpectedData); };
        return block;
    });
    EXPECT_EQ(LoadFailing(bytes), CBaseException::kUnexpectedData);
    EXPECT_EQ(document->graphe->GetCount(), 0);
    EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), liveWithSource);
    EXPECT_GT(liveWithSource, liveBefore);
}

// A list of graphics that counts, when deleted, the members it still holds
// (a graphics list looks at each of them then).
class CountingList : public CBaseGestObjet {
public:
    explicit CountingList(std::vector<int>& counts) : CBaseGestObjet(false), m_counts(counts)
    {
        // Gives the source list the kind under which the test registers its creator, so that its
        // record comes back as a CountingList too.
        SetKind(BaseKind::kGfxGestObjet);
    }
    // Runs before the base class destructor, so the count is what the list holds at the moment of
    // its deletion.
    ~CountingList() override { m_counts.push_back(GetCount()); }

private:
    // The vector belongs to the test and has to outlive each list that reports to it, so it is
    // declared before them.
    std::vector<int>& m_counts;
};

// A failed load deletes what it made in record order: a list whose record
// came after its member's is deleted after that member, and by then no
// longer holds it.
TEST_F(LoaderTest, AFailedLoadDeletesAListAfterItsMemberWithoutThatMember)
{
    std::vector<int> heldAtDeletion;
    FakeGfx member(0x40000001, "member");
    CountingList list(heldAtDeletion);
    list.Add(&member);
    FakeBlock failing(1, 1);
    const QByteArray bytes = Save([&](CBaseBuffer& s) {
        // The member's record comes first, so its deletion comes first as well. The list must have
        // lost it by then.
        member.Serialize(s);
        list.Serialize(s);
        failing.Serialize(s);
    });
    RegisterObjectCreator(BaseKind::kGfxGestObjet,
                          [&](const BaseCreateArgs&) { return new CountingList(heldAtDeletion); });
    RegisterObjectCreator(BaseKind::kBlock, [](const BaseCreateArgs& args) {
        auto* block = new FakeBlock(args.word);
        g_createdIds.push_back(block->GetId());
        block->onPostLoad = [] { ThrowBaseException(CBaseException::kUnexpectedData); };
        return block;
    });
    EXPECT_EQ(LoadFailing(bytes), CBaseException::kUnexpectedData);
    // A single entry, from the loaded list. The source list still exists here and adds its own
    // count only at the end of the test.
    EXPECT_EQ(heldAtDeletion, std::vector<int>{0});
}

TEST_F(LoaderTest, BadRecordsAbortTheLoadWithUnexpectedData)
{
    SourceProgram source;
    const QByteArray good = Save([&](CBaseBuffer& s) { source.Write(s); });
    // Taken while the source is alive, so the sources are part of the number each case must return
    // to.
    const std::size_t liveBefore = CBaseObjet::GetLiveObjectCount();

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The cases fail at different depths: at the first record, in the last one, or after a
    // complete good stream. In the latter two, many objects already exist when the error comes,
    // and all must be deleted.
    const Case cases[] = {
        {"unknown kind", Bytes({0x02, 0, 0, 0x40, 1, 0, 0, 0, 0xFF, 0, 0}) + good},
        {"truncated record", good.left(good.size() - 3)},
        {"cut inside a record header", good + Bytes({0x20, 0, 0})},
        {"member count beyond the data", Bytes({0, 0, 0, 0x20, 1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 1, 0, 0, 0})},
        {"subscriber count beyond the data", Bytes({3, 0, 0, 0x80, 1, 0, 0, 0, 2, 0, 0, 0, 0x40, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadFailing(c.bytes), CBaseException::kUnexpectedData);
        EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), liveBefore);
        EXPECT_EQ(document->graphe->GetCount(), 0);
    }
}

TEST_F(LoaderTest, ATruncatedFileLoadsWhatItHoldsAndIsFlagged)
{
    SourceProgram source;
    const QByteArray bytes = Save([&](CBaseBuffer& s) { source.Write(s); });
    CBaseFile reader(false, true);
    reader.CreateFileObject(CBaseFile::kDefaultGrowth);
    reader.GetMemFile()->SetBytes(bytes.left(bytes.size() - 1));  // the last bool is missing
    LoadObjects(reader, 0, document.get());
    PostLoadObjects(reader);
    // A file reader notes the missing byte and goes on where the memory buffer aborts with an
    // exception, so the last picture is still there.
    EXPECT_TRUE(reader.HasReadPastEnd());
    EXPECT_NE(FindCreated("picture 2"), nullptr);

    // A string cut short is an error of the file.
    CBaseFile cut(false, true);
    cut.CreateFileObject(CBaseFile::kDefaultGrowth);
    cut.GetMemFile()->SetBytes(bytes.left(bytes.size() - 3));
    EXPECT_THROW(LoadObjects(cut, 0, document.get()), CBaseFileException);
    // The abandoned load still holds the objects it had created before the error.
    CleanupLoadedObjects();
}

TEST_F(LoaderTest, LoadMessagesShowOneBoxOrTheListDialog)
{
    // The part before the line break is the block number and the part after it the text. The box
    // shows them the other way round, with the number on a line of its own.
    AddLoadMessage("12\nproblem one");
    AddLoadMessage("12\nproblem one");  // a text is collected once
    EXPECT_EQ(ReportLoadMessages(true), 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, QString::fromUtf8("problem one\nNuméro de bloc 12\n"
                                                  "Cette fonction ainsi que toutes ses liaisons vont être détruites."));
    EXPECT_EQ(ui.boxes[0].type, kBaseMbOk | kBaseMbIconError);
    // Reporting empties the collection, so the same message is not shown a second time.
    EXPECT_EQ(ReportLoadMessages(true), 0);

    AddLoadMessage("1\na");
    AddLoadMessage("2\nb");
    // Two messages still give 1, so the result is not the number of messages. They go to the list
    // dialog together and unchanged, and no second box appears.
    EXPECT_EQ(ReportLoadMessages(true), 1);
    ASSERT_EQ(ui.deletedLists.size(), 1u);
    EXPECT_EQ(ui.deletedLists[0], (QStringList{"1\na", "2\nb"}));
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(LoaderTest, BlocksWithALoadErrorAreRemovedAndReportedForFilesOnly)
{
    FakeBlock broken(1, 4);
    broken.name = "broken";
    broken.loadError = "x";  // not stored: set by the creator below
    const QByteArray bytes = Save([&](CBaseBuffer& s) { broken.Serialize(s); });
    RegisterObjectCreator(BaseKind::kBlock, [](const BaseCreateArgs& args) {
        auto* block = new FakeBlock(args.word);
        g_createdIds.push_back(block->GetId());
        block->SetLoadError("mauvais bloc");
        return block;
    });
    // The counter of removed blocks carries over from load to load, so it is reset before the load
    // whose effect is measured.
    ClearLoadRemovedBlocks();
    EXPECT_FALSE(Load(bytes));  // a report makes the result FALSE
    EXPECT_EQ(FindCreated("broken"), nullptr);
    EXPECT_EQ(GetLoadRemovedBlocks(), 1) << "what a batch compilation must not save over";
    ClearLoadRemovedBlocks();
    EXPECT_EQ(GetLoadRemovedBlocks(), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The 4 is the second argument of the block's constructor, its number, and not its type 1.
    EXPECT_TRUE(ui.boxes[0].text.startsWith("mauvais bloc\nNuméro de bloc 4\n"));

    // Emptied so that the check after the transfer sees only boxes that the transfer itself would
    // open.
    ui.boxes.clear();
    const QByteArray transfer = Save([&](CBaseBuffer& s) { broken.Serialize(s); }, kBaseMediumTransfer);
    EXPECT_TRUE(Load(transfer, kBaseMediumTransfer));
    EXPECT_TRUE(ui.boxes.empty());
    // A transfer keeps its message instead of showing it, so the pending text is discarded here
    // and cannot turn up in another test.
    ResetLoadContextForTests();
}

}  // namespace
