// A macro definition: the sub-diagram behind every macro block of one kind.
// It holds its own blocks, the pins it exposes (each an inner block pin made
// visible from outside), a name and a short identifier, and the model record
// built from its pins, which it registers with the block-model library so
// that the compiler knows the macro type. Every macro block of the program
// that uses it keeps a private copy of its blocks and follows its changes.
#pragma once

#include "base/BaseException.h"
#include "fct/FctGestFonction.h"

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

class CFctGraphe;
class CFctLienExterne;
class CFctMacro;
class IFctDragSource;
class IFctMacroView;

// Keys: 0xFB00 | n, n the macro number 1 to 127; 0xFB83 stands for no key.
inline constexpr std::uint16_t kMacroKeyBase = 0xFB00;
inline constexpr std::uint16_t kFirstMacroKey = 0xFB01;
inline constexpr std::uint16_t kLastMacroKey = 0xFB7F;
inline constexpr std::uint16_t kNoMacroKey = 0xFB83;
inline constexpr int kMaxMacroBlocks = 128;
// A macro's instance record holds 20 pins per group.
inline constexpr int kMaxMacroPinsPerGroup = 20;

// Sizes of the model descriptors a definition stream carries.
inline constexpr std::uint16_t kMacroInputDescriptorSize = 60;
inline constexpr std::uint16_t kMacroOutputDescriptorSize = 64;
inline constexpr std::uint16_t kMacroPsDescriptorSize = 60;

inline constexpr std::uint32_t kTextMacroInMacro = 37663;       // "Il est interdit d'insérer une macro ..."
inline constexpr std::uint32_t kTextMaxMacros = 37669;          // "Le nombre maximum de macro a été atteint."
inline constexpr std::uint32_t kTextMaxProgramBlocks = 37673;   // "Le nombre maximum de bloc a été atteint."
inline constexpr std::uint32_t kTextMacroTooManyInputs = 37679;
inline constexpr std::uint32_t kTextMacroTooManyOutputs = 37680;
inline constexpr std::uint32_t kTextMacroParamSummary = 41632;  // "voir blocs M%02dBXX"
inline constexpr std::uint32_t kProgramBlockLimit = 2048;
inline constexpr std::uint32_t kTextMacroPicture = 42165;      // "Macro_New.bmp"
// The file name that text gives: the program draws that picture itself.
inline constexpr std::string_view kMacroPictureFile = "Macro_New.bmp";
inline constexpr std::uint32_t kBitmapMacro = 4146;

// A definition record that no reader may trust (descriptor sizes, pin
// counts): the operation that reads the file shows it.
class CFctInvalidArgument : public CBaseError {
public:
    bool GetErrorMessage(QString& text) const override;
    const char* what() const noexcept override { return "invalid argument"; }
};

class CFctMacroDef : public CFctGestFonction {
public:
    // Takes the macro number n (its low byte) of the key 0xFB00 | n.
    explicit CFctMacroDef(std::uint16_t number = 0);
    ~CFctMacroDef() override;

    // --- Stream form and list operations.
    bool Serialize(CBaseBuffer& stream) override;
    void PostLoad(CBaseBuffer& stream) override;
    void RemoveFonction(CBaseObjet* object) override;
    CBasePos InsertFonction(CBaseObjet* object, bool assignNumber, int context) override;
    // Storing: dword count, then each pin's record. Loading checks the count
    // against 20 pins per group and the bytes left before making any pin.
    void SerializeExternalLinks(CBaseBuffer& stream);

    // --- Labels of the macro's pins: the pin's own, else the inner pin's.
    QString GetInputLabel(int i);
    QString GetOutputLabel(int i);
    QString GetPsLabel(int i);
    // The label of the inner block's pin that a macro pin stands for; empty
    // when the block is missing.
    QString GetInnerPinLabel(const CFctLienExterne& pin);

    // --- Macro blocks.
    CFctMacro* CreateMacro(std::uint8_t number);
    // The graph of the definition's document, or null.
    CFctGraphe* GetGraphe();
    std::vector<CFctMacro*> CollectMacroInstances();

    // --- The model record.
    int BuildModel(bool shift, int group, int removedIndex);
    BlockModelRecord* GetModelRecord() const { return m_model; }
    void FreeModelRecord();

    // --- Pins.
    // Appends a pin (taken over); refuses, deleting it, the 21st of a
    // group with 37679 or 37680. 1 when added.
    int AddPin(CFctLienExterne* pin);
    void RemovePin(CFctLienExterne* pin);
    CFctLienExterne* FindPinDescription(int group, int macroPin) const;
    CFctLienExterne* FindPin(int group, int innerPin, std::uint8_t innerLowByte) const;
    std::vector<CFctLienExterne*> Pins() const;
    int CountPins(int group) const;
    // Replaces the pins by one per cut connection {block low byte, group,
    // pin}; a repeated one is dropped, the 21st of a group refused.
    struct CutConnexion {
        std::uint16_t block;
        std::uint8_t group;
        std::uint8_t pin;
    };
    int BuildExternalLinks(const std::vector<CutConnexion>& connexions);
    void RenumberPinBlocks(std::uint8_t oldLow, std::uint8_t newLow, std::vector<CFctLienExterne*>& done);
    // The inner block of this definition that a pin exposes.
    CFctBase* FindPinBlock(const CFctLienExterne& pin);

    // --- Name, identifier, key.
    std::uint16_t GetKey() const { return m_key; }
    // Renumbers the definition to the key 0xFB00 | (its low byte). What
    // names it by key follows: its model record and the model registered
    // under the key, and the instance record of every macro block using it,
    // in the program at any depth and among `outside`, macros not in the
    // program yet. A definition of the program keeping the former key has
    // its model registered again, in case this one's had replaced it.
    void ChangeKey(std::uint16_t key, const std::vector<CFctMacro*>& outside = {});
    const QString& GetMacroName() const { return m_name; }
    void SetMacroName(const QString& name) { m_name = name; }
    const QString& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const QString& text);
    // The identifier split for drawing: a CR LF pair inserted when it is
    // longer than 5 characters.
    QString GetIdentifierLines() const;
    int GetPictureIndex() const { return m_pictureIndex; }
    void SetPictureIndexValue(int index) { m_pictureIndex = index; }
    // The picture index (255: the custom picture) for the definition and
    // every macro block of the active program that uses it; nothing without
    // an active program.
    void SetPictureIndex(int index);

    // --- The definition's own view (not owned); the number of blocks.
    int SetMacroView(IFctMacroView* view);
    IFctMacroView* GetMacroView() const { return m_view; }
    // The view id read from the definition's record (0 when none).
    std::uint32_t GetStoredViewId() const { return m_storedViewId; }

    // --- Comparisons.
    bool Compare(CFctMacroDef& other, bool clearOnDifference);
    bool SamePinLabels(const CFctMacroDef& other) const;

    void ResetMacroPinCells();
    // Compiles the definition on its own (see FctCompileServices.h); TRUE
    // when the compiler found no fatal error. The compiler's code goes out.
    bool CheckByCompiling(int* compilerResult);
    // Takes the definition out of its graph (or the load) and deletes it.
    void Destroy();
    IFctPictureEntry* GetPictureEntry() const { return m_pictureEntry; }
    void SetPictureEntry(IFctPictureEntry* entry);

    // --- Pictures: the standard picture "Macro_New.bmp" and the custom
    // picture at 43 x 43, each with the identifier drawn on it.
    void BuildPicture();
    void BuildCustomPictureBitmap();
    void BuildCustomPicture();
    const k52::platform::PictureHandle& GetPictureBitmap() const { return m_pictureBitmap; }
    const k52::platform::PictureHandle& GetCustomPictureBitmap() const { return m_customPictureBitmap; }

    // A definition without blocks takes copies of the inner blocks of that
    // macro, else of its first macro (a transfer carries them in the macro
    // only).
    void TakeBlocksFromMacro(CFctMacro* from = nullptr);
    // While loading, the definition's blocks: those its stored view shows,
    // else copies of the macro's; then its stored links. The graph's macros
    // ask for them before the definition's own post-load.
    void TakeLoadedBlocks(CFctMacro* from);
    // A definition read with its view and without blocks takes the blocks
    // that the view's graphics show, which the file stores after the view
    // with no member list, and binds them along the view's links. Blocks
    // that another list holds, and macro blocks, stay where they are.
    void TakeBlocksFromView(IFctMacroView& view);
    // Connects its blocks along the links its record brought, once it has
    // blocks; until then the links wait in its link list.
    void ApplyStoredLinks();

    // Writes the macro into the library as a new wizard folder; TRUE when
    // written, else `error` says why and no folder is left behind.
    bool ExportToWizardFolder(CFctMacro* macro, IFctDragSource& source, QString& error);

private:
    // The view that the record read names, while the load's map holds it.
    IFctMacroView* FindStoredView() const;
    void FillDescriptor(const CFctLienExterne& pin, int slot, int number);
    int RegisterModel();
    bool IsMacroInputPin(std::uint8_t lowByte, int inputIndex) const;

    void SerializePicture(CBaseBuffer& stream);
    void WriteLinksInPlaceOfView(CBaseBuffer& stream);

    std::uint16_t m_key;
    IFctPictureEntry* m_pictureEntry = nullptr;
    int m_pictureIndex = 0;
    std::uint32_t m_storedViewId = 0;
    IFctMacroView* m_view = nullptr;
    BlockModelRecord* m_model = nullptr;
    QString m_name;
    QString m_identifier;
    CBaseGestObjet m_pins;  // owns its CFctLienExterne
    k52::platform::PictureHandle m_pictureBitmap;
    k52::platform::PictureHandle m_customPictureBitmap;
};

// Inserts a CR LF pair into a text longer than 5 characters: after its
// first space when at most 5 characters follow that space, else at 5.
QString InsertLineBreak(const QString& text, int position);

// The first key from 0xFB01 that neither the graph's definitions, the
// numbers of its macro blocks nor the reserved keys use while the graph
// holds fewer than 128 macro blocks; 0xFB83 otherwise.
std::uint16_t AllocateMacroKey(CFctGraphe* graph, const std::vector<std::uint16_t>& reserved);

// Whether a macro made now may take that key (0xFB00 | n), which also
// numbers it: the key is one of 0xFB01 to 0xFB7F that AllocateMacroKey could
// give, none of the same uses taking it.
bool IsMacroKeyFree(CFctGraphe* graph, std::uint16_t key, const std::vector<std::uint16_t>& reserved);
