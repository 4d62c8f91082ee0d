// Stand-ins for the classes that other subsystems register with the object
// loader: blocks, macro definitions, graphics, link lists, window parts and
// the document. Each writes and reads a small record of its own.
#pragma once

#include "BaseTestSupport.h"

#include "base/BaseDocument.h"
#include "base/BaseGestObjet.h"
#include "base/BaseLoader.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// What the fakes did, in order: "postload <label>", ...
std::vector<std::string>& LoaderLog();

// A labelled object: the label travels in its record so that tests can find
// the loaded copy.
class FakeObject : public CBaseObjet {
public:
    FakeObject(uint32_t kind, QString label = {});
    bool Serialize(CBaseBuffer& stream) override;
    void PostLoad(CBaseBuffer& stream) override;
    QString label;
    int postLoads = 0;
};

class FakeGfx : public RecordingAbonne {
public:
    explicit FakeGfx(uint32_t kind = 0x40000001, QString label = {});
    bool Serialize(CBaseBuffer& stream) override;
    void PostLoad(CBaseBuffer& stream) override;
    QString label;
    // A record that throws when read (a class that finds bad data).
    bool failWhenRead = false;
};

class FakeBlock : public CBaseObjet, public IBaseBlock {
public:
    explicit FakeBlock(uint16_t type = 1, uint16_t number = 1, uint16_t family = 0x1000);
    bool Serialize(CBaseBuffer& stream) override;
    void PostLoad(CBaseBuffer& stream) override;

    uint16_t GetBlockFamily() const override { return family; }
    uint16_t GetBlockNumber() const override { return number; }
    QString GetBlockName() const override { return name; }
    uint32_t GetStoredInnerListId() const override { return innerListId; }
    bool HasLoadError() const override { return !loadError.isEmpty(); }
    void SetLoadError(const QString& text) override { loadError = text; }
    void SetDefinition(CBaseObjet* d) override { definition = d; }
    void CreateInstance() override { hasInstance = true; }
    void ClearLibrarySlotFlag() override { librarySlot = false; }
    void ReportErrorAndRemove() override;
    // Plug-in blocks are stored under kind 0x2000000d.
    void SetRecordKind(uint32_t kind) { SetKind(kind); }

    uint16_t type;
    uint16_t number;
    uint16_t family;
    QString name = "BLOC";
    uint32_t innerListId = 0;
    QString loadError;
    CBaseObjet* definition = nullptr;
    bool hasInstance = false;
    bool librarySlot = true;
    // Run when post-loaded: lets a test delete another object then.
    std::function<void()> onPostLoad;
};

class FakeMacroDef : public CBaseObjet {
public:
    explicit FakeMacroDef(uint16_t key = 0xFB01, QString name = {});
    // Deletes the view record it claimed, as a definition does.
    ~FakeMacroDef() override;
    bool Serialize(CBaseBuffer& stream) override;
    void PostLoad(CBaseBuffer& stream) override;
    uint16_t key;
    QString name;
    // The stored id of the macro view record it names, 0 for none; its
    // post-load claims that record: `view` when it got it, `viewRefused`
    // when another had it.
    uint32_t viewId = 0;
    CBaseObjet* view = nullptr;
    bool viewRefused = false;
    // When set, its post-load merges it into an equal definition: it leaves
    // the load map under this stored id.
    uint32_t mergeStoredId = 0;
};

// A link list whose links are FakeGfx of kind 0x40004000; a link labelled
// "loose" is not connected at both ends.
class FakeGestLien : public CBaseGestObjet, public IBaseLinkHolder {
public:
    FakeGestLien();
    void TransferLinks(bool all, CBaseGestObjet& destination) override;
    void JoinSourcePin() override {}
};

// The program graph: a list that receives the blocks of a file.
class FakeGraphe : public CBaseGestObjet {
public:
    FakeGraphe();
    void PostLoad(CBaseBuffer& stream) override;
};

class FakeDocument : public IBaseDocument {
public:
    FakeDocument();
    ~FakeDocument() override;

    CBaseObjet* GetGraphe() override { return graphe; }
    CBaseObjet* GetWindowObjectPart(uint32_t kind) override;
    CBaseObjet* CreateMacroView() override;
    void InitialUpdateMacroView(CBaseObjet* viewPart) override { updatedViews.push_back(viewPart); }
    CBaseObjet* FindMacroDef(uint16_t key) override;
    uint16_t AllocateMacroKey(const std::vector<uint16_t>& reserved) override;
    CBaseObjet* FindBlockByNumber(uint16_t number) override;

    FakeGraphe* graphe;
    FakeObject* editView;                         // 0x10000001
    std::vector<uint16_t> usedKeys;               // keys of the graph's definitions
    std::map<uint16_t, CBaseObjet*> definitions;  // by key
    std::map<uint16_t, CBaseObjet*> blocks;       // by number
    std::vector<CBaseObjet*> updatedViews;
    std::vector<CBaseObjet*> macroViews;          // owned
    bool canMakeMacroView = true;
};

// Registers the fakes' creators; the macro-definition and block creators
// keep the word they were given.
void RegisterFakeCreators();
extern std::vector<uint16_t> g_createdBlockTypes;
// Ids of every object the creators made, in order.
extern std::vector<uint32_t> g_createdIds;
// The live object the creators made whose label (or block name) is given.
CBaseObjet* FindCreated(const QString& label);
// Deletes every live object the creators made, in creation order.
void DeleteCreated();
extern std::vector<uint16_t> g_createdMacroKeys;
