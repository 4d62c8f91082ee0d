// The type layers of the standard blocks: one class template instance per
// block type N, holding what every block of the type shares (type number,
// family word, model record, catalogue texts, picture counts) as static
// members of the instance. A block object is a CFctBase and its virtual
// table: the layers add no data member.
//
//   CFctBase > CFctBaseFonction<N> > CFctStandard<N> > CFctStandardFBD<N> > block class
//
// The work that does not depend on N is done by the functions of
// fct_standard (FctStandard.cpp), so that each type adds only thin calls.
#pragma once

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "fct/FctBase.h"
#include "fct/FctBlockTypes.h"
#include "fct/FctModelList.h"
#include "fct/FctPages.h"

#include <QString>

#include <cstdint>
#include <optional>

// The model record of a type: a zeroed record filled by the model source and
// checked (counts within the fixed arrays, names ended inside their fields).
// Null when it cannot be had; the buffer is then freed again. The record
// given to FillModelRecord is one from AllocateModelRecord: the parts of the
// model that are zero are not written into it.
BlockModelRecord* AllocateModelRecord();
bool FillModelRecord(std::uint16_t type, BlockModelRecord* record);
void FreeModelRecord(BlockModelRecord*& record);
// The pin counts that a block holding the type's model record reports,
// asked of the model source without a block or a record of its own; none
// when FillModelRecord gives no record.
std::optional<FctPinCounts> ReadModelPinCounts(std::uint16_t type);
// A record for a model source to write whole and to copy from, one per
// thread and kept for the next use: being in memory already, writing and
// reading it take no new pages. Null when it cannot be had.
BlockModelRecord* ModelScratchRecord();

// A point on a block's picture; (-1, -1): no fixed place.
struct FctPinPoint {
    int x = -1;
    int y = -1;
    friend bool operator==(const FctPinPoint&, const FctPinPoint&) = default;
};

// What the diagram editor's block graphic tells of the picture it shows.
class IFctGfxPictureIndex {
public:
    virtual ~IFctGfxPictureIndex() = default;
    virtual std::uint8_t GetPictureIndexByte() const = 0;
};

// Bitmap resource standing in for a missing block picture (a red cross).
inline constexpr std::uint32_t kBitmapMissingPicture = 4146;

namespace fct_standard {

// The field of rank n of a text cut at `separator`, trimmed; empty when the
// text has fewer than n separators.
QString ExtractField(const QString& text, QChar separator, int n);
// Field `field` (at ";") of line `line` of a catalogue text.
QString LineField(const QString& text, int line, int field);

// Family word as stored after the block record: on load, a generation-1
// stream holds none, and only a known word is taken (false: keep the type's).
bool ReadFamilyWord(CBaseBuffer& stream, std::uint32_t& word);

k52::platform::PictureHandle GetPicture(CFctBase& block, std::uint32_t pictures, int index);
k52::platform::PictureHandle GetActivePicture(CFctBase& block, std::uint32_t activePictures, int index);
bool HasActivePicture(const CFctBase& block, std::uint32_t activePictures, int index);
int GetPictureCount(std::uint32_t family, std::uint32_t pictures, std::uint32_t activePictures);
// The picture index of the block's first block graphic (of its twin's, for a
// block inside a macro); 0 without document, block list or graphic.
int GetPictureIndex(CFctBase& block);

// Connection points of the pins that have a place on the picture, placed
// around the block graphic's rectangle by side letter.
using PinPositionFn = FctPinPoint (*)(const CFctBase& block, const char* modelName);
void PlacePinsOnPicture(CFctBase& block, CBaseAbonne* graphic, PinPositionFn position);

// The value dialog: one value page, when the block has a numeric output.
void ShowValuesDialog(CFctBase& block, const QString& title);

}  // namespace fct_standard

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
    void SerializeFamilyWord(CBaseBuffer& stream) override
    {
        if (stream.IsStoring()) {
            stream.WriteDword(GetFamily());
            return;
        }
        std::uint32_t word = 0;
        if (fct_standard::ReadFamilyWord(stream, word))
            SetFamily(word);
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
    static inline std::uint32_t s_family = InitialFamilyOf(N);
    static inline BlockModelRecord* s_model = nullptr;
};

// Catalogue texts and pictures. Text 1 holds "name;title" then one
// "choice name;choice text" line per picture variant; texts 2 and 3 the
// input and output label lists. Index 255 stands for the custom picture,
// whose texts are those of line 0.
template <std::uint16_t N>
class CFctStandard : public CFctBaseFonction<N> {
public:
    static constexpr std::uint32_t kPictures = PictureCountOf(N);
    static constexpr std::uint32_t kActivePictures = ActivePictureCountOf(N);

    ~CFctStandard() override
    {
        if (IFctBlockList* list = this->GetGestFonction())
            list->RemoveFonction(this);
    }

    void ShowValuesDialog(std::uint8_t index) override
    {
        fct_standard::ShowValuesDialog(*this, GetChoiceTitle(index));
    }
    k52::platform::PictureHandle GetIconBitmap() override
    {
        return this->GetBitmap(kBitmapMissingPicture, -1, 0);
    }
    k52::platform::PictureHandle GetPicture(int index) override
    {
        return fct_standard::GetPicture(*this, kPictures, index);
    }
    k52::platform::PictureHandle GetActivePicture(int index) override
    {
        return fct_standard::GetActivePicture(*this, kActivePictures, index);
    }
    bool HasActivePicture(int index) override { return fct_standard::HasActivePicture(*this, kActivePictures, index); }
    int GetPictureCount() override
    {
        return fct_standard::GetPictureCount(this->GetFamily(), kPictures, kActivePictures);
    }
    int GetPictureIndex() override { return fct_standard::GetPictureIndex(*this); }

    QString GetName() override { return fct_standard::ExtractField(s_text1, u';', 0); }
    QString GetChoiceName(std::uint8_t index) override
    {
        QString name;
        GetChoiceNameText(index == kPictureIndexCustom ? 0 : index, name);
        return name;
    }
    QString GetChoiceTitle(std::uint8_t index) override
    {
        return fct_standard::LineField(s_text1, index == kPictureIndexCustom ? 0 : index, 1);
    }
    void GetDisplayName(QString& text) override
    {
        text.clear();
        GetChoiceNameText(0, text);
        if (text.isEmpty())
            CFctBase::GetDisplayName(text);
    }
    void SetCatalogueTexts(const QString& text1, const QString& text2, const QString& text3) override
    {
        s_text1 = text1;
        s_text2 = text2;
        s_text3 = text3;
    }
    void GetInputLabels(QString& text) override { text = s_text2; }
    void GetOutputLabels(QString& text) override { text = s_text3; }
    void PlacePinsOnPicture(CBaseAbonne* graphic) override
    {
        fct_standard::PlacePinsOnPicture(*this, graphic, [](const CFctBase& block, const char* name) {
            return static_cast<const CFctStandard&>(block).GetPinPosition(name);
        });
    }

    // Field 0 of line `index` of text 1 (255 is not line 0 here).
    virtual void GetChoiceNameText(std::uint8_t index, QString& text)
    {
        text = fct_standard::LineField(s_text1, index, 0);
    }
    // The place of a pin on the picture; only picture-drawn blocks have one.
    virtual FctPinPoint GetPinPosition(const char* /*modelName*/) const { return {}; }

protected:
    // The common shape of the parameter dialog: the block's pages (none: the
    // common display page only), captioned with the picture's choice title.
    int RunParamPages(std::uint8_t index, std::initializer_list<FctPageRequest> pages)
    {
        return RunBlockParamDialog(*this, pages, GetChoiceTitle(index));
    }

private:
    static inline QString s_text1;
    static inline QString s_text2;
    static inline QString s_text3;
};

template <std::uint16_t N>
class CFctStandardFBD : public CFctStandard<N> {
public:
    // The block's graphics and other subscribers let go of it first.
    ~CFctStandardFBD() override { UnsubscribeAllAbonnes(this); }
};
