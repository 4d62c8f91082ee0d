// Test doubles for what blocks ask of the rest of the workshop, each
// recording what it was asked, and a small block class per test type.
#pragma once

#include "base/BaseAbonne.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctBaseFonction.h"
#include "fct/FctDllMetier.h"
#include "fct/FctModeFonc.h"
#include "fct/FctServices.h"

#include <gtest/gtest.h>

#include <QDate>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// --- Model records ----------------------------------------------------------

// Builds a synthetic model record, pin by pin.
class TestModel {
public:
    // The type only fills the record's typeCode; which requests the model answers is decided by
    // the type given to FakeModelSource::Provide.
    explicit TestModel(const char* name = "TEST", std::uint16_t type = 0);
    // The builder methods return the model itself, so a whole description can be chained in one
    // expression. Inputs and outputs are bits by default, while PS pins and parameters are words.
    TestModel& Input(const char* name, std::int32_t kind = kKindBit);
    TestModel& Output(const char* name, std::int32_t kind = kKindBit);
    TestModel& Ps(const char* name, std::int32_t kind = kKindWord, std::int32_t defaultValue = 0,
                  std::uint8_t precision = 0);
    TestModel& Param(const char* name, std::int32_t kind = kKindWord, std::int32_t defaultValue = 0,
                     std::uint8_t precision = 0);
    TestModel& Version(std::uint8_t major, std::uint8_t minor);
    TestModel& Options(std::uint8_t at126935, std::uint8_t at126936, std::uint8_t at126937);
    // Replaces the value 1 that the constructor sets.
    TestModel& InstanceFlag(std::uint32_t flag);
    // Gives write access, for fields that have no builder method.
    BlockModelRecord& Record() { return *m_record; }

private:
    // Shared, so a copied TestModel refers to the same record: a pin added through the copy
    // appears in the original as well.
    std::shared_ptr<BlockModelRecord> m_record;
};

// Serves model records from memory. A type answers only after Provide has been called for it, so a
// test can also play out the case of an unknown model.
class FakeModelSource : public IFctModelSource {
public:
    void Provide(std::uint16_t type, const TestModel& model);
    int GetModele(std::uint16_t type, BlockModelRecord* buffer) override;
    // Requests in order, repeats and misses included, so a test can check how often a model was
    // fetched.
    std::vector<std::uint16_t> asked;

private:
    std::map<std::uint16_t, std::shared_ptr<BlockModelRecord>> m_models;
};

// --- Blocks -----------------------------------------------------------------

// Frees the model of every type a test used.
void RegisterModelCleanup(void (*cleanup)());
// Called by FctTest::TearDown; it runs each registered cleanup once and leaves the registry empty.
void FreeTestModels();

// A concrete block of type N that gives empty pictures and texts, takes its pin labels from the
// model and counts or records the calls a test may want to check. Each N is a class of its own,
// with its own Cleanup.
template <std::uint16_t N>
class TestBlock : public CFctStandardFBD<N> {
public:
    // Registering on construction means a test need not list the types it used; teardown finds
    // them by itself.
    TestBlock() { RegisterModelCleanup(&Cleanup); }

    k52::platform::PictureHandle GetIconBitmap() override { return {}; }
    k52::platform::PictureHandle GetPicture(int) override { return {}; }
    k52::platform::PictureHandle GetActivePicture(int) override { return {}; }
    bool HasActivePicture(int) override { return false; }
    int GetPictureCount() override { return 0; }
    int GetPictureIndex() override { return pictureIndex; }
    void SetPictureIndex(int index) override { pictureIndex = index; }
    QString GetName() override { return {}; }
    QString GetChoiceName(std::uint8_t) override { return {}; }
    // The pins' labels as a type's texts give them: the model's own names.
    void GetInputLabels(QString& text) override { text = PinNames(&CFctBase::GetInputModelName, this->GetInputCount()); }
    // Output names come first, then a semicolon, then the PS names: outputs Q1 and Q2 with PS V
    // give "Q1;Q2;V". The semicolon is there even without PS pins, as in "Q1;Q2;".
    void GetOutputLabels(QString& text) override
    {
        text = PinNames(&CFctBase::GetOutputModelName, this->GetOutputCount()) + u';' +
               PinNames(&CFctBase::GetPsModelName, this->GetPsCount());
    }

    void UpdateParamCount(const ParamBlock&) override { ++updateParamCountCalls; }
    IFctBlockList* GetInnerBlockList() override { return innerList; }
    // The call is recorded before the hook runs, so the hook already finds its own request at the
    // end of `resized`. Calling an empty std::function would throw, hence the test.
    void ResizeParams(int weekly, int yearly) override
    {
        resized.push_back({weekly, yearly});
        if (onResize)
            onResize(*this, weekly, yearly);
    }
    void RenumberInnerBlocks() override { ++innerRenumbers; }

    int updateParamCountCalls = 0;
    // Not owned by the block; null, the default, means there is no inner list.
    IFctBlockList* innerList = nullptr;
    int pictureIndex = 0;
    std::vector<std::pair<int, int>> resized;
    // Lets a test do the actual resizing, or react to it, with the block itself passed in.
    std::function<void(TestBlock&, int, int)> onResize;
    int innerRenumbers = 0;

private:
    // Takes the getter as a member pointer, so one loop serves inputs, outputs and PS pins. A pin
    // whose name is null is skipped and leaves no empty place: A, null, C gives "A;C".
    QString PinNames(const char* (CFctBase::*name)(int) const, int count) const
    {
        QStringList names;
        for (int i = 0; i < count; ++i)
            if (const char* pin = (this->*name)(i))
                names << QString::fromLatin1(pin);
        return names.join(u';');
    }

    // Static, so that its address fits the registry's plain function pointer.
    static void Cleanup()
    {
        // FreeModel and SetFamily need an object, so a temporary block is built. Its constructor
        // registers this function again, which FreeTestModels allows for.
        TestBlock<N> block;
        block.FreeModel();
        // The type's family word as at start: library classes share it.
        block.SetFamily(InitialFamilyOf(N));
    }
};

// --- The document and its parts -------------------------------------------

class FakeMonitor : public IFctMonitor {
public:
    // The image has its full size from the start, so whole-image copies work before a test has put
    // anything in it.
    FakeMonitor() : image(kFctMonitorImageSize, 0) {}
    bool Force(const FctForceRecord& record) override;
    void GetData(std::uint8_t* buffer, int part) override;
    void SetData(const std::uint8_t* buffer, int part) override;
    bool IsForcingEnabled() const override { return forcingEnabled; }
    int GetLastLoaderStatus() const override { return lastStatus; }

    // Starts enabled; Force switches it off when clearFlagOnForce is set.
    bool forcingEnabled = true;
    int lastStatus = 0;
    // Simulates forcing being disabled while the call is under way.
    bool clearFlagOnForce = false;
    bool givenUp = false;  // the person gives the forcing up on its way
    std::vector<FctForceRecord> forced;
    std::vector<std::uint8_t> image;
    int getDataCalls = 0;
    int setDataCalls = 0;
};

// Finds blocks in a list that the test fills by hand and records the other requests. It does not
// own the blocks, and it acts on nothing: a block passed to RemoveFonction stays in `blocks` and
// can still be found.
class FakeBlockList : public IFctBlockList {
public:
    std::uint32_t GetListKind() const override { return kind; }
    IFctDocument* GetDocument() override { return document; }
    CFctBase* FindFonction(std::uint16_t number, std::uint16_t mask) override;
    CFctBase* FindOtherFonction(std::uint16_t number, std::uint16_t mask, const CFctBase* except) override;
    CFctBase* FindByInputCell(const E_CNX* cell, int* index) override;
    CFctBase* FindByOutputRecord(const S_CNX* record, int* index) override;
    CFctBase* FindByPsRecord(const PS_CNX* record, int* index) override;
    void ReleasePluginSlot(CFctBase* block) override { released.push_back(block); }
    // Both SetIoKind variants share one vector, with 0 or 1 in the first field to tell them apart,
    // so their relative order can be checked too.
    void SetIoKind(int bank, int index, int value) override { ioKinds.push_back({0, bank, index, value}); }
    void SetIoKindExt(int bank, int index, int value) override { ioKinds.push_back({1, bank, index, value}); }
    // Reuses the same record with 2 in front but a vector of its own: SetInputMode(0, 3, 1) is
    // stored as {2, 0, 3, 1}.
    void SetInputMode(int bank, int index, int mode) override { inputModes.push_back({2, bank, index, mode}); }
    BlockInstance** GetInstanceTable() override { return instanceTable; }
    void RemoveFonction(CBaseObjet* object) override { removed.push_back(object); }

    struct IoKindCall {
        int ext, bank, index, value;
        // Field-by-field equality lets a test compare a whole list of calls with the expected one.
        friend bool operator==(const IoKindCall&, const IoKindCall&) = default;
    };
    std::uint32_t kind = 0x20000018;
    // Null until ActivateDocument links the list to its document.
    IFctDocument* document = nullptr;
    std::vector<CFctBase*> blocks;
    std::vector<CFctBase*> released;
    std::vector<CBaseObjet*> removed;
    std::vector<IoKindCall> ioKinds;
    std::vector<IoKindCall> inputModes;
    static constexpr int kProgramSlotsForTests = 8;
    // All slots start null, so a test sets only those its blocks need.
    BlockInstance* instanceTable[kProgramSlotsForTests] = {};
};

// Holds the document's state in plain fields and counts the notifications it gets without acting
// on them. Tests set the fields directly, and a setter called by the code under test changes the
// same fields.
class FakeDocument : public IFctDocument {
public:
    int GetMode() const override { return mode; }
    int GetProgramType() const override { return programType; }
    std::uint32_t GetProgramCycleMs() const override { return cycleMs; }
    CFctModeFonc* GetModeFonc() override { return modeFonc; }
    void SetCompiledImageStale() override { ++staleMarks; }
    bool IsImporting() const override { return importing; }
    bool IsBusy() const override { return busy; }
    // Returns the former state so that callers can nest: an inner caller gets true back, restores
    // true and leaves the outer one's busy state in place.
    bool SetBusy(bool value) override
    {
        const bool previous = busy;
        busy = value;
        return previous;
    }
    IFctBlockList* GetBlockList() override { return blockList; }
    void SetParamsSent(bool sent) override { paramsSent.push_back(sent); }
    void ProcessMonitorData() override { ++processMonitorCalls; }
    void InvalidateMonitorValues(int destination) override { invalidated.push_back(destination); }
    void RedrawViews() override { ++redraws; }
    void RebuildAnalogInputSliders() override { ++sliderRebuilds; }
    void RefreshBlockListView() override { ++blockListRefreshes; }
    IFctMonitor* GetMonitor() override { return monitor; }
    std::uint8_t* GetLoaderImageBuffer() override { return loaderImage.data(); }
    // Only the address has meaning, for comparison with the bridge's lastController; there is no
    // controller data behind it.
    const void* GetControllerRecord() override { return &controllerRecord; }
    void OnProgramChanged() override { ++programChanges; }
    void SetModifiedFlag() override { ++modifiedMarks; }
    int GetPerfCategory() const override { return perfCategory; }
    int GetFreeSlotsMetier() const override { return freeSlots; }
    // All or nothing: with 3 slots free, a request for 4 fails and leaves 3, while a request for 2
    // succeeds and leaves 1.
    bool ReserveSlotsMetier(int n) override
    {
        if (n > freeSlots)
            return false;
        freeSlots -= n;
        return true;
    }
    void ReleaseSlotsMetier(int n) override { freeSlots += n; }
    // A fixed XOR gives tests a predictable result, and applying it twice restores the input:
    // 0x1234 becomes 0x4808, and 0x4808 becomes 0x1234 again.
    std::uint16_t ScrambleProgramPassword(std::uint16_t value) const override
    {
        return static_cast<std::uint16_t>(value ^ 0x5A3C);
    }
    IFctBlockList* GetEditedMacroDef() override { return editedMacroDef; }
    IFctPictureStore* GetPictureStore() override { return pictureStore; }
    // Counts up before returning, so the first instance gets 1.
    std::uint32_t IncrementPluginInstanceCounter() override { return ++pluginInstanceCounter; }

    int mode = kFctModeEdition;
    int programType = kFctProgramFbd;
    std::uint32_t cycleMs = 0;
    CFctModeFonc* modeFonc = nullptr;
    bool importing = false;
    bool busy = false;
    IFctBlockList* blockList = nullptr;
    IFctMonitor* monitor = nullptr;
    // As large as the monitor's image, so a whole-image transfer between the two fits.
    std::vector<std::uint8_t> loaderImage = std::vector<std::uint8_t>(kFctMonitorImageSize, 0);
    int controllerRecord = 0;
    int staleMarks = 0;
    std::vector<bool> paramsSent;
    int processMonitorCalls = 0;
    std::vector<int> invalidated;
    int redraws = 0;
    int sliderRebuilds = 0;
    int blockListRefreshes = 0;
    int programChanges = 0;
    int modifiedMarks = 0;
    int perfCategory = 1;
    // Starts at 0, so any reservation of one slot or more is refused until a test raises it.
    int freeSlots = 0;
    IFctBlockList* editedMacroDef = nullptr;
    IFctPictureStore* pictureStore = nullptr;
    std::uint32_t pluginInstanceCounter = 0;
};

// A picture entry whose record is name, id, u32 size and the bytes.
class FakePictureEntry : public IFctPictureEntry {
public:
    // Leaves an empty entry for Serialize to fill when reading.
    FakePictureEntry() = default;
    // Parameters and members share their names: before each bracket the member is meant, inside it
    // the parameter.
    FakePictureEntry(QString name, std::uint32_t id, QByteArray bytes)
        : name(std::move(name)), id(id), bytes(std::move(bytes)) {}
    std::uint32_t GetPictureId() const override { return id; }
    QString GetPictureName() const override { return name; }
    // Keeps a plain pointer and does not look for duplicates, so each AddUser needs its own
    // RemoveUser.
    void AddUser(CBaseObjet* user) override { users.push_back(user); }
    void RemoveUser(CBaseObjet* user) override;
    bool CheckFileExists() override;
    void Serialize(CBaseBuffer& stream) override;
    k52::platform::PictureHandle MakeBlockBitmap() override { return {}; }

    QString name;
    std::uint32_t id = 0;
    QByteArray bytes;
    bool fileExists = true;
    std::vector<CBaseObjet*> users;
};

// CreateEntry only makes an entry; it becomes findable once it is handed to AddEntry.
class FakePictureStore : public IFctPictureStore {
public:
    IFctPictureEntry* FindByNameAndId(const QString& name, std::uint32_t id) override;
    std::unique_ptr<IFctPictureEntry> CreateEntry() override { return std::make_unique<FakePictureEntry>(); }
    IFctPictureEntry* AddEntry(std::unique_ptr<IFctPictureEntry> entry) override;
    // Owns the entries, so the pointers returned by the lookup are valid as long as the store
    // keeps them.
    std::vector<std::unique_ptr<IFctPictureEntry>> entries;
};

// Records each call and gives the same `answer` from all three methods, so a test that needs
// different results must change it between calls.
class FakeMonitoringBridge : public IFctMonitoringBridge {
public:
    int WriteParam(int destination, BlockInstance** table, std::uint8_t* image, std::uint16_t* status,
                   const void* controller) override;
    int ReadImageValue(std::uint8_t output, int imageIndex, int kind, std::int32_t* value) override;
    int WriteImageValue(std::uint8_t output, int imageIndex, int kind, std::int32_t value) override;

    struct ImageCall {
        int output, imageIndex, kind;
        std::int32_t value;
        friend bool operator==(const ImageCall&, const ImageCall&) = default;
    };
    std::vector<int> writeParamDestinations;
    BlockInstance** lastTable = nullptr;
    const void* lastController = nullptr;
    std::uint8_t imageFirstByteSeen = 0;
    // WriteParam puts this into the image, so a test can check that the caller picks up a changed
    // image.
    std::uint8_t imageFirstByteWritten = 0;
    std::vector<ImageCall> imageWrites;
    std::vector<ImageCall> imageReads;
    std::int32_t readValue = 0;
    int answer = 0;
};

// Turns each trace call into a line of text, so a whole unit can be compared as a list of strings.
class FakeTraceUnit : public IFctTraceUnit {
public:
    // Kind 3, name "NB" and value 12 give "3:NB=12". The second argument is not recorded, and the
    // name must not be null.
    void WriteUShort(int kind, int, std::uint16_t value, const char* name) override
    {
        items.push_back(std::to_string(kind) + ":" + name + "=" + std::to_string(value));
    }
    // Leaves only a marker: the order of the call can be checked, the contents of the block
    // cannot.
    void WriteFctMetDesParam(const ParamBlock&) override { items.push_back("FCTMET_DES_PARAM"); }
    void TraceStep(int kind, int code) override
    {
        items.push_back("STEP " + std::to_string(kind) + " " + std::to_string(code));
    }
    std::vector<std::string> items;
};

// Enabled kinds start empty, so OpenUnit gives null until a test adds the kind it wants. Equal
// opened and closed counts show that each unit was given back.
class FakeTrace : public IFctTrace {
public:
    IFctTraceUnit* OpenUnit(int kind) override;
    void CloseUnit(IFctTraceUnit* unit) override;

    std::set<int> enabledKinds;
    int opened = 0;
    int closed = 0;
    // One list of lines per unit, in the order the units were closed.
    std::vector<std::vector<std::string>> closedUnits;
};

// A dialog that answers from a script and lets each page store scripted values.
class ScriptedDialog : public IFctParamDialog {
public:
    // Carries both the test's answers and the recorded calls. It lives outside the dialog, because
    // a dialog is made anew for each use and would take its records with it.
    struct Script {
        int answer = 1;
        bool commentChanged = false;
        bool autoInsert = false;
        bool showComment = false;
        bool showBlockNumber = true;
        int runs = 0;
        int commentsApplied = 0;
        bool pagesOnly = false;
        QString title;
        // Taken from the last run with a page set. The pointers are valid only as long as the
        // pages' owner keeps them.
        std::vector<IFctPage*> pages;
        int pageCount = 0;
        void* libraryPage = nullptr;
    };
    // Keeps a reference, so the script must outlive the dialog; FakeHost holds one for all the
    // dialogs it makes.
    explicit ScriptedDialog(Script& script) : m_script(script) {}
    int RunForBlock(CFctBase*, const QString&, ParamPageSet&) override;
    int RunPagesOnly(CFctBase*, const QString&, ParamPageSet&) override;
    bool IsCommentChanged(CFctBase*) override { return m_script.commentChanged; }
    void ApplyComment(CFctBase*) override { ++m_script.commentsApplied; }
    bool GetAutoInsert() const override { return m_script.autoInsert; }
    bool GetShowComment() const override { return m_script.showComment; }
    bool GetShowBlockNumber() const override { return m_script.showBlockNumber; }
    int RunForBlockWithLibraryPage(CFctBase*, const QString& title, const FctMetierPage& page) override;

private:
    Script& m_script;
};

// A page that records what it was given and stores scripted values.
class ScriptedPage : public IFctPage {
public:
    void SetFonction(CFctBase* block) override { this->block = block; }
    // Allocates a copy of the block, so `loaded` stays null until the first call and a test can
    // tell whether parameters were ever given.
    void LoadParams(ParamBlock block) override { loaded = std::make_shared<ParamBlock>(block); }
    void StoreParams(ParamBlock& block) override;
    void LoadValues(OutputValueBlock values) override { loadedValues = values; }
    void StoreValues(OutputValueBlock& values) override;

    CFctBase* block = nullptr;
    std::shared_ptr<ParamBlock> loaded;
    // Starts zeroed, so by itself it does not tell whether LoadValues was called.
    OutputValueBlock loadedValues{};
    std::map<int, std::int32_t> paramsToStore;   // entry index -> value
    std::map<int, std::int32_t> valuesToStore;   // output -> value
};

// Supplies dialogs, pages, the date and the wait cursor under the test's control.
class FakeHost : public IFctHost {
public:
    void BeginWaitCursor() override
    {
        // The depth falls again with each EndWaitCursor while waitShown only grows: after two
        // balanced pairs they are 0 and 2, which proves the cursor was both shown and withdrawn.
        ++waitDepth;
        ++waitShown;
    }
    void EndWaitCursor() override { --waitDepth; }
    QDate Today() const override { return today; }
    std::unique_ptr<IFctParamDialog> CreateParamDialog() override
    {
        // Every dialog writes to the same script, so `runs` counts over all of them.
        return std::make_unique<ScriptedDialog>(script);
    }
    // A scripted page for plug-in parameter descriptions, when asked for.
    std::unique_ptr<IFctPage> CreateMetierPage(const std::uint8_t* infos) override;

    int waitDepth = 0;
    int waitShown = 0;
    // A fixed day keeps results that depend on the date the same on each run; a test may set
    // another.
    QDate today = QDate(2026, 3, 14);
    ScriptedDialog::Script script;
    bool makesMetierPages = false;
    std::map<int, std::int32_t> metierPageValues;  // what the plug-in page stores
    std::vector<std::uint8_t> lastMetierInfos;
};

// Records notifications to the views and answers link questions from a set the test fills.
class FakeGraphics : public IFctGraphics {
public:
    // The block is not recorded, so with several blocks a test cannot tell from this list which
    // one was notified.
    void NotifyBlockViews(CFctBase*, int code, int argument) override { notified.push_back({code, argument}); }
    bool PinHasLinks(CFctBase* block, int group, int index) override
    {
        // Block, group and index must all match. The set starts empty, so no pin has links by
        // default.
        return linkedPins.count({block, group, index}) != 0;
    }
    std::vector<std::pair<int, int>> notified;
    std::set<std::tuple<CFctBase*, int, int>> linkedPins;
};

// Texts by number and the message routine, with the French texts quoted.
class FakeUserInteraction : public IBaseUserInteraction {
public:
    QString LoadResString(std::uint32_t number) override;
    // Keeps the text and answers 1 at once, so no test waits for a person; the flags are not
    // recorded.
    int MessageBoxText(const QString& text, std::uint32_t) override
    {
        messages.push_back(text);
        return 1;
    }
    void ShowDeletedFunctions(const QStringList&, bool) override {}
    std::vector<QString> messages;
};

// A subscriber of a given kind that records the events it receives.
class RecordingSubscriber : public CBaseAbonne {
public:
    // The kind is set at construction, so it is in place before the object is subscribed anywhere.
    explicit RecordingSubscriber(std::uint32_t kind) { SetKind(kind); }
    int Notify(CBaseObjet* publisher, int event, const void* payload, std::uint32_t size) override;
    struct Event {
        int code;
        // A raw copy of the bytes, which a test has to read back in the layout the publisher used.
        std::vector<std::uint8_t> payload;
    };
    std::vector<Event> events;
};

// --- Fixture --------------------------------------------------------------

class FctTest : public ::testing::Test {
protected:
    // A derived fixture with its own SetUp must call this one first, or its blocks will run
    // without the fakes.
    void SetUp() override;
    void TearDown() override;

    // Makes `document` active, with its block list, monitor and usage records.
    void ActivateDocument(int mode = kFctModeEdition);

    // GoogleTest makes a new fixture object for each test, so all these records and settings start
    // afresh.
    FakeModelSource models;
    FakeDocument document;
    FakeBlockList blockList;
    FakeMonitor monitor;
    FakeMonitoringBridge bridge;
    FakeTrace trace;
    FakeHost host;
    FakeGraphics graphics;
    FakeUserInteraction texts;
};
