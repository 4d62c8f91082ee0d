// Helpers shared by the loader's files: the factory by kind code, the load
// context and the texts of the load messages.
#pragma once

#include "base/BaseClassCast.h"
#include "BaseLoadContext.h"
#include "base/BaseDocument.h"
#include "base/BaseLoader.h"
#include "base/BaseTypes.h"

#include <memory>

class CBaseBuffer;

namespace baseloader {

inline constexpr uint32_t kTextFunctionError = 37115;    // "Fonction %s (%d) : %s"
inline constexpr uint32_t kTextNotInProgram = 37658;     // supervision blocks must belong to the program
inline constexpr uint32_t kTextWillBeDestroyed = 37064;  // the function and its links will be destroyed
inline constexpr uint32_t kTextBlockNumber = 38098;      // "Numéro de bloc"

inline CBaseLoadContext& Context()
{
    return CBaseLoadContext::Get();
}

inline IBaseBlock* AsBlock(CBaseObjet* object)
{
    return CachedCast<IBaseBlock>(object);
}

inline bool IsSupervision()
{
    return Context().mode == kBaseLoadModeSupervision;
}

// "Fonction %s (%d) : %s" for a block and a problem.
QString BlockErrorText(const IBaseBlock& block, const QString& problem);

// Makes an object through the registered creator; an unknown kind, or a
// creator that makes nothing, throws CBaseException type 2.
std::unique_ptr<CBaseObjet> Create(uint32_t kind, uint16_t word);
// The stored block type in today's numbering.
uint16_t ConvertType(CBaseBuffer& stream, uint16_t storedType);

// Deletes an object this load made and forgets it.
void DeleteCreated(CBaseObjet* object);

// Rebuild the references once every record is read.
bool ResolveSerialiseLists();
void ResolveBlockSubscriptions();
bool ResolveListsAbonne();
void ResolveLinks();

}  // namespace baseloader
