// The type layers of the standard blocks: one class template instance per
// block type N, holding what every block of the type shares (type number,
// family word, model record) as static members of the instance.
//
//   CFctBase > CFctBaseFonction<N> > CFctStandard<N> > CFctStandardFBD<N> > block class
#pragma once

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "fct/FctBase.h"

#include <cstdint>

// The model record of a type: a zeroed record filled by the model source and
// checked (counts within the fixed arrays, names ended inside their fields).
// Null when it cannot be had; the buffer is then freed again.
BlockModelRecord* AllocateModelRecord();
bool FillModelRecord(std::uint16_t type, BlockModelRecord* record);
void FreeModelRecord(BlockModelRecord*& record);

template <std::uint16_t N>
class CFctBaseFonction : public CFctBase {
public:
    CFctBaseFonction()
    {
        SetKind(kKindBlock);
        s_type = N;
    }

    std::uint16_t GetType() const override { return s_type; }

    // The block record, then the type's family word and, on memory streams,
    // the block's subscriber list so that its graphics travel with it.
    bool Serialize(CBaseBuffer& stream) override
    {
        CFctBase::Serialize(stream);
        SerializeFamilyWord(stream);
        if (stream.IsStoring() && stream.GetMedium() != kBaseMediumFile)
            SerializeListAbonne(stream, this, 1);
        return true;
    }
    // The family word belongs to the type: all its blocks change together.
    void SetFamily(std::uint32_t family) override { s_family = family; }
    std::uint32_t GetFamily() const override { return s_family; }

    int LoadModel() override
    {
        if (s_model)
            return 1;
        s_model = AllocateModelRecord();
        if (!s_model)
            return 0;
        if (!FillModelRecord(N, s_model)) {
            FreeModel();
            return 0;
        }
        return 1;
    }
    void FreeModel() override { FreeModelRecord(s_model); }
    BlockModelRecord* GetModel() const override { return s_model; }

private:
    static inline std::uint16_t s_type = N;
    static inline std::uint32_t s_family = 0;
    static inline BlockModelRecord* s_model = nullptr;
};

// The picture and text layer; the block texts and pictures are added here.
template <std::uint16_t N>
class CFctStandard : public CFctBaseFonction<N> {};

template <std::uint16_t N>
class CFctStandardFBD : public CFctStandard<N> {
public:
    // The block's graphics and other subscribers let go of it first.
    ~CFctStandardFBD() override { UnsubscribeAllAbonnes(this); }
};
