// Reads a sequence of object records back into objects: every record makes
// a new object (or fills an existing window part), references by stored id
// are rebuilt, and every object is post-loaded in a fixed order. Loaded
// objects never keep their stored ids.
#pragma once

#include "base/BaseDocument.h"

#include <QString>

#include <cstdint>
#include <functional>

class CBaseBuffer;
class CBaseException;
class CBaseObjet;

// Load modes that change the loader's behaviour (0 is a project file).
inline constexpr uint32_t kBaseLoadModeSupervision = 0x10000002;
inline constexpr uint32_t kBaseLoadModeFunctionBar = 0x10000008;

// What a creator gets. For blocks (0x20000004) and plug-in blocks
// (0x2000000d) word is the type to create, converted and with a missing macro
// definition already turned into 0xFB83; for macro definitions (0x20000017)
// it is the key the definition takes.
struct BaseCreateArgs {
    uint32_t kind = 0;
    uint16_t word = 0;
    IBaseDocument* document = nullptr;
};
// Makes an object without file data; the loader then lets it read its record.
using BaseObjectCreator = std::function<CBaseObjet*(const BaseCreateArgs&)>;

// The factory by kind code. The subsystems register their classes at
// start-up; the lists of this library are known without registration.
void RegisterObjectCreator(uint32_t kind, BaseObjectCreator creator);
bool HasObjectCreator(uint32_t kind);
void ClearObjectCreators();
// Converts a stored block type with the stream's family byte (older
// numberings); the identity until the block factory sets its own.
using BaseTypeConverter = std::function<uint16_t(uint8_t family, uint16_t type)>;
void SetBlockTypeConverter(BaseTypeConverter converter);

// Loads records until the end of the stream and resolves member lists,
// subscriptions and links. Returns 1; the caller then calls PostLoadObjects.
// Stream errors and unknown kinds throw; the caller then calls
// CleanupLoadedObjects.
int LoadObjects(CBaseBuffer& stream, uint32_t loadMode, IBaseDocument* document);
CBaseObjet* LoadObject(CBaseBuffer& stream, uint32_t& storedId);
bool PostLoadObjects(CBaseBuffer& stream);
void CleanupLoadedObjects();
// After a stream operation failed part way: releases what it registered and
// shows the stream exception's text in an OK box (null: nothing shown).
void CleanupAfterStreamFailure(const CBaseException* error);
// Blocks that the post-load refused (reported and removed) since the last
// clear: a file read with them is not the file that was saved.
int GetLoadRemovedBlocks();
void ClearLoadRemovedBlocks();

void RegisterLoadedObject(uint32_t storedId, CBaseObjet* object);
CBaseObjet* DetachLoadedObject(uint32_t storedId);
// The object registered under a stored id in the current load, or null.
CBaseObjet* FindLoadedObject(uint32_t storedId);
// Whether the current load read the member-list record of the list stored
// under this id. Records carry no length: a stream that ends at a record's
// end is told from a whole one only by the records its owners announce.
bool WasMemberListLoaded(uint32_t storedOwnerId);
void DetachFromLoadMap(const CBaseObjet* object);
// An object deleted while a load runs leaves the lists that its member-list
// records filled with it; called by the CBaseObjet destructor.
void LeaveLoadedLists(const CBaseObjet* object);
// A record that the load keeps for the object that names it (a macro view's
// record that no view took) is that object's once claimed: the first claim
// holds (true), a later one by another object is refused (false). The
// post-load deletes the kept records that nothing claimed, and a failed
// load leaves a claimed one to the object that holds it.
bool ClaimLoadedObject(const CBaseObjet* object);
bool IsLoadedObjectClaimed(const CBaseObjet* object);

void AddLoadMessage(const QString& text);
int ReportLoadMessages(bool withBlockNumber);
// Forgets the gathered load messages without showing them.
void ClearLoadMessages();
void ClearReservedMacroNumbers();
const std::vector<uint16_t>& GetReservedMacroNumbers();
uint32_t GetLoadMode();

// The objects the current load created, as long as they live.
std::size_t GetCreatedObjectCount();

// Empties the load context (deleting unresolved lists), the reserved keys
// and the messages, for a test.
void ResetLoadContextForTests();
