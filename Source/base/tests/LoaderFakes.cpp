/*
 * Supplies small loadable objects and the creators that make them, and records what happens to
 * them during a load. RegisterFakeCreators empties the shared lists and the log, then registers
 * the creators, so it has to run before a test loads anything. Each creator passes its object
 * through Track, which keeps the id; Serialize then fills the object, and the PostLoad methods
 * append to the log in the order they are called. Afterwards FindCreated and DeleteCreated go back
 * from the ids to whatever objects are still alive.
 */
#include "LoaderFakes.h"

#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseTypes.h"

#include <algorithm>

std::vector<uint16_t> g_createdBlockTypes;
std::vector<uint16_t> g_createdMacroKeys;
std::vector<uint32_t> g_createdIds;

namespace {
// Ids are kept instead of pointers because an object may be deleted during the load, and a lookup
// by id can then find nothing.
template <typename T>
T* Track(T* object)
{
    g_createdIds.push_back(object->GetId());
    return object;
}
}  // namespace

// Returns the first match in creation order. An id whose object is gone gives null, which every
// cast passes on, so it is skipped.
CBaseObjet* FindCreated(const QString& label)
{
    for (uint32_t id : g_createdIds) {
        CBaseObjet* object = CBaseObjet::FindById(id);
        if (auto* o = dynamic_cast<FakeObject*>(object); o && o->label == label)
            return o;
        if (auto* g = dynamic_cast<FakeGfx*>(object); g && g->label == label)
            return g;
        if (auto* b = dynamic_cast<FakeBlock*>(object); b && b->name == label)
            return b;
        if (auto* m = dynamic_cast<FakeMacroDef*>(object); m && m->name == label)
            return m;
    }
    return nullptr;
}

void DeleteCreated()
{
    // The list is copied and emptied first, and each id is looked up only when its turn comes,
    // since one destructor may delete another created object, as FakeMacroDef does with its view.
    const std::vector<uint32_t> ids = g_createdIds;
    g_createdIds.clear();
    for (uint32_t id : ids)
        delete CBaseObjet::FindById(id);
}

std::vector<std::string>& LoaderLog()
{
    static std::vector<std::string> log;
    return log;
}

namespace {
void Log(const char* what, const QString& label)
{
    LoaderLog().push_back(std::string(what) + " " + label.toStdString());
}
}  // namespace

FakeObject::FakeObject(uint32_t kind, QString label) : label(std::move(label))
{
    SetKind(kind);
}

bool FakeObject::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring())
        stream.WriteString(label);
    else
        stream.ReadString(label);
    return true;
}

void FakeObject::PostLoad(CBaseBuffer&)
{
    ++postLoads;
    Log("postload", label);
}

FakeGfx::FakeGfx(uint32_t kind, QString label) : RecordingAbonne(kind), label(std::move(label)) {}

bool FakeGfx::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteString(label);
        stream.WriteBool(failWhenRead);
        return true;
    }
    stream.ReadString(label);
    stream.ReadBool(failWhenRead);
    // The throw comes after the whole record is read, so the label is already set and FindCreated
    // can tell whether the failed object is still alive.
    if (failWhenRead)
        ThrowBaseException(CBaseException::kUnexpectedData);
    return true;
}

void FakeGfx::PostLoad(CBaseBuffer&)
{
    Log("postload", label);
}

FakeBlock::FakeBlock(uint16_t type, uint16_t number, uint16_t family)
    : type(type), number(number), family(family)
{
    SetKind(BaseKind::kBlock);
}

// The type is written but not read back: a loaded block has it from the word its creator was
// given. Number and family from the creator are overwritten here.
bool FakeBlock::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteWord(type);
        stream.WriteWord(number);
        stream.WriteWord(family);
        stream.WriteString(name);
        stream.WriteDword(innerListId);
        return true;
    }
    stream.ReadWord(number);
    stream.ReadWord(family);
    stream.ReadString(name);
    stream.ReadDword(innerListId);
    return true;
}

void FakeBlock::PostLoad(CBaseBuffer&)
{
    Log("postload", QString("block %1").arg(number));
    if (onPostLoad)
        onPostLoad();
}

// The block deletes itself, so it must come from new and the caller must not use it afterwards.
void FakeBlock::ReportErrorAndRemove()
{
    AddLoadMessage(QString::number(number) + u'\n' + loadError);
    delete this;
}

FakeMacroDef::FakeMacroDef(uint16_t key, QString name) : key(key), name(std::move(name))
{
    SetKind(BaseKind::kMacroDef);
}

FakeMacroDef::~FakeMacroDef()
{
    delete view;
}

// As with a block's type, the key is written but not read back; the creator's word supplies it.
bool FakeMacroDef::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteWord(key);
        stream.WriteString(name);
        stream.WriteDword(viewId);
    } else {
        stream.ReadString(name);
        stream.ReadDword(viewId);
    }
    return true;
}

void FakeMacroDef::PostLoad(CBaseBuffer&)
{
    Log("postload", "macro " + name);
    if (mergeStoredId != 0)
        DetachLoadedObject(mergeStoredId);
    // Only a claimed record becomes the view that the destructor deletes. If another object had
    // it, viewRefused is set; if the id is 0 or finds nothing, neither member changes.
    if (CBaseObjet* named = viewId ? FindLoadedObject(viewId) : nullptr) {
        if (ClaimLoadedObject(named))
            view = named;
        else
            viewRefused = true;
    }
}

FakeGestLien::FakeGestLien() : CBaseGestObjet(true)
{
    SetKind(BaseKind::kGestLien);
}

void FakeGestLien::TransferLinks(bool all, CBaseGestObjet& destination)
{
    // The loop walks a copy because Remove changes the list itself. With all set to false, every
    // link must be a FakeGfx, as the cast is not checked.
    for (CBaseObjet* link : std::vector<CBaseObjet*>(Elements().begin(), Elements().end())) {
        if (all || static_cast<FakeGfx*>(link)->label == "loose") {
            Remove(link);
            destination.Add(link);
        }
    }
}

FakeGraphe::FakeGraphe() : CBaseGestObjet(false)
{
    SetKind(BaseKind::kGraphe);
}

void FakeGraphe::PostLoad(CBaseBuffer&)
{
    Log("postload", "graph");
}

FakeDocument::FakeDocument()
    : graphe(new FakeGraphe), editView(new FakeObject(BaseKind::kEditView, "edit view"))
{
}

// The document owns its graph, edit view and macro views. The objects in definitions, blocks and
// updatedViews are only referred to and stay with whoever made them.
FakeDocument::~FakeDocument()
{
    for (CBaseObjet* view : macroViews)
        delete view;
    delete editView;
    delete graphe;
}

CBaseObjet* FakeDocument::GetWindowObjectPart(uint32_t kind)
{
    return kind == BaseKind::kEditView ? editView : nullptr;
}

CBaseObjet* FakeDocument::CreateMacroView()
{
    if (!canMakeMacroView)
        return nullptr;
    macroViews.push_back(new FakeObject(BaseKind::kMacroView));
    return macroViews.back();
}

CBaseObjet* FakeDocument::FindMacroDef(uint16_t key)
{
    const auto it = definitions.find(key);
    return it == definitions.end() ? nullptr : it->second;
}

// Gives the lowest key that is neither in usedKeys nor reserved. The result is not recorded, so a
// caller wanting two keys must pass the first as reserved on the second call, or it gets the same
// one again.
uint16_t FakeDocument::AllocateMacroKey(const std::vector<uint16_t>& reserved)
{
    for (uint16_t key = kBaseFirstMacroType; key <= kBaseLastMacroType; ++key) {
        if (std::find(usedKeys.begin(), usedKeys.end(), key) == usedKeys.end()
            && std::find(reserved.begin(), reserved.end(), key) == reserved.end())
            return key;
    }
    return kBaseNoMacroKey;
}

CBaseObjet* FakeDocument::FindBlockByNumber(uint16_t number)
{
    const auto it = blocks.find(number);
    return it == blocks.end() ? nullptr : it->second;
}

void RegisterFakeCreators()
{
    g_createdBlockTypes.clear();
    g_createdMacroKeys.clear();
    g_createdIds.clear();
    LoaderLog().clear();
    RegisterObjectCreator(BaseKind::kBlock, [](const BaseCreateArgs& args) {
        g_createdBlockTypes.push_back(args.word);
        return Track(new FakeBlock(args.word));
    });
    RegisterObjectCreator(BaseKind::kMetierBlock, [](const BaseCreateArgs& args) {
        g_createdBlockTypes.push_back(args.word);
        return Track(new FakeBlock(args.word, 1, kBaseFamilyLibraryBlock));
    });
    RegisterObjectCreator(BaseKind::kMacroDef, [](const BaseCreateArgs& args) {
        g_createdMacroKeys.push_back(args.word);
        return Track(new FakeMacroDef(args.word));
    });
    RegisterObjectCreator(BaseKind::kGestLien, [](const BaseCreateArgs&) { return Track(new FakeGestLien); });
    for (uint32_t kind : {0x40000001u, 0x40000020u, 0x40000200u, BaseKind::kGfxLien})
        RegisterObjectCreator(kind, [](const BaseCreateArgs& args) { return Track(new FakeGfx(args.kind)); });
    RegisterObjectCreator(BaseKind::kGraphe, [](const BaseCreateArgs&) { return Track(new FakeGraphe); });
    for (uint32_t kind : {BaseKind::kEditView, BaseKind::kSupervisionView, BaseKind::kMacroView,
                          BaseKind::kPreviewView, 0x20000099u})
        RegisterObjectCreator(kind, [](const BaseCreateArgs& args) { return Track(new FakeObject(args.kind)); });
}
