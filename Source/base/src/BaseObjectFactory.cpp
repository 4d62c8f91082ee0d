// The factory of the object loader: a creator per kind code, and the
// conversion of stored block types.
#include "BaseLoaderInternal.h"

#include "base/BaseBuffer.h"
#include "base/BaseException.h"

#include <unordered_map>

namespace {

struct Factory {
    std::unordered_map<uint32_t, BaseObjectCreator> creators;
    BaseTypeConverter converter;
};

Factory& TheFactory()
{
    static auto* factory = new Factory;
    return *factory;
}

}  // namespace

namespace baseloader {

// An unknown kind ends the load: records carry no length, so the rest of
// the stream could not be read from the right place.
std::unique_ptr<CBaseObjet> Create(uint32_t kind, uint16_t word)
{
    const auto& creators = TheFactory().creators;
    const auto it = creators.find(kind);
    if (it == creators.end() || !it->second)
        ThrowBaseException(CBaseException::kUnexpectedData);
    std::unique_ptr<CBaseObjet> object(it->second({kind, word, Context().document}));
    if (!object)
        ThrowBaseException(CBaseException::kUnexpectedData);
    return object;
}

uint16_t ConvertType(CBaseBuffer& stream, uint16_t storedType)
{
    const auto& converter = TheFactory().converter;
    return converter ? converter(stream.GetFamily(), storedType) : storedType;
}

}  // namespace baseloader

void RegisterObjectCreator(uint32_t kind, BaseObjectCreator creator)
{
    TheFactory().creators[kind] = std::move(creator);
}

bool HasObjectCreator(uint32_t kind)
{
    return TheFactory().creators.count(kind) != 0;
}

void ClearObjectCreators()
{
    TheFactory().creators.clear();
    TheFactory().converter = nullptr;
}

void SetBlockTypeConverter(BaseTypeConverter converter)
{
    TheFactory().converter = std::move(converter);
}

