// The base of every block of a program: standard and SFC blocks, macro
// blocks, plug-in blocks and blocks of an unknown type.
//
// A block joins its own object (comments, display flags, owners), the model
// record of its type (shared by every block of the type, held by the type
// layers) and its instance record (BlockInstance.h), which holds its number,
// pins, connections, values and parameters and which the compiler reads in
// place.
//
// Pins are addressed by (index, group): group 0 outputs, 1 inputs, 2
// parameter outputs. Every accessor answers 0, null or an empty text and
// changes nothing when the record, the cell or the model is missing.
#pragma once

#include "BlockInstance.h"
#include "BlockModelRecord.h"
#include "base/BaseDocument.h"
#include "base/BaseObjet.h"
#include "fct/FctConnexionPoint.h"
#include "fct/FctServices.h"
#include "platform/DrawSurface.h"
#include "platform/Picture.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CBaseAbonne;
class CBaseBuffer;
class CBaseGestObjet;
class CDevVexa;
class CFctInfo;

inline constexpr int kPinGroupOutput = 0;
inline constexpr int kPinGroupInput = 1;
inline constexpr int kPinGroupPs = 2;

// Family words.
inline constexpr std::uint32_t kFamilyStandard = 0x1000;
inline constexpr std::uint32_t kFamilyUnknown = 0x1001;
inline constexpr std::uint32_t kFamilyPlugin = 0x1002;
inline constexpr std::uint32_t kFamilyPicture = 0x1003;
inline constexpr std::uint32_t kFamilyStandardPictures = 0x1006;
inline constexpr std::uint32_t kFamilyMacro = 0x1020;

// Kind codes of the objects blocks talk to.
inline constexpr std::uint32_t kKindBlock = 0x20000004;
inline constexpr std::uint32_t kKindMacroDef = 0x20000017;
inline constexpr std::uint32_t kKindGfxFonction = 0x40000020;
inline constexpr std::uint32_t kKindGfxNumBlock = 0x40000200;
inline constexpr std::uint32_t kKindGfxComment = 0x40000080;

// Events a block sends to its graphics.
inline constexpr int kBlockEventRemoved = 1;
inline constexpr int kBlockEventNumber = 9;
inline constexpr int kBlockEventCommentText = 10;
inline constexpr int kBlockEventShow = 11;
inline constexpr int kBlockEventPicture = 13;
inline constexpr int kBlockEventActive = 16;

// Masks of a block number: the macro byte and the block byte.
inline constexpr std::uint16_t kNumberMaskMacro = 0xFF00;
inline constexpr std::uint16_t kNumberMaskBlock = 0x00FF;

// Whether a model record can be used: its counts within the fixed arrays.
// Sanitising also ends every name inside its field, so that names read from
// it stay within the record.
bool IsModelRecordUsable(const BlockModelRecord& model);
bool SanitizeModelRecord(BlockModelRecord& model);

// Whether a block type offers retention after a power cut.
bool HasRetentionOption(std::uint16_t type);
// Whether the type number is a macro block type (0xFB01 to 0xFB7F).
bool IsMacroTypeNumber(std::uint16_t type);
// The side letter of a pin model name "I%d%c" / "O%d%c" (prefix either
// case); 'L' when it cannot be read.
char ReadPinSide(const char* name, char prefix);
// The number of a pin model name, read after its first character; 0 when none.
int ReadPinNumber(const char* name);

// Texts of load problems and copies.
inline constexpr std::uint32_t kTextParamNotRead = 37114;    // "le paramètre %s n'a pas pu être relu"
inline constexpr std::uint32_t kTextModelVersion = 37118;    // "la version (%d.%d) est différente ..."
inline constexpr std::uint32_t kTextPinMismatch = 37119;     // "le nombre d'entrées (ou de sorties) ..."

// Picture index of a block that shows its custom picture.
inline constexpr int kPictureIndexCustom = 255;

// A pin as a block record stores it: its value kind, and in a file its name.
struct FctStoredPin {
    std::int32_t kind = 0;
    std::string name;
};

class CFctBase : public CBaseObjet, public IBaseBlock {
public:
    CFctBase();
    ~CFctBase() override;
    CFctBase(const CFctBase&) = delete;
    CFctBase& operator=(const CFctBase&) = delete;

    // --- Virtual operations, in their declared order.
    virtual std::uint16_t GetType() const = 0;
    virtual bool Is32BitVariant() const { return false; }
    // A block without a dialog changes nothing: its edit counts as cancelled.
    virtual void ShowParamDialog(std::uint8_t /*pictureIndex*/) { NoteParamDialogCancelled(); }
    virtual void ShowValuesDialog(std::uint8_t /*pictureIndex*/) {}
    virtual int OnListNotify() { return 0; }
    virtual int QueryHook() { return 0; }
    virtual k52::platform::PictureHandle GetIconBitmap() = 0;
    virtual k52::platform::PictureHandle GetPicture(int index) = 0;
    virtual k52::platform::PictureHandle GetActivePicture(int index) = 0;
    virtual bool HasActivePicture(int index) = 0;
    virtual int GetPictureCount() = 0;
    virtual int GetPictureIndex() = 0;
    virtual QString GetName() = 0;
    virtual QString GetChoiceName(std::uint8_t index) = 0;
    virtual QString GetChoiceTitle(std::uint8_t index) { return GetChoiceName(index); }
    virtual void SerializeSpecific(CBaseBuffer& /*stream*/) {}
    virtual void SetFamily(std::uint32_t family) = 0;
    virtual std::uint32_t GetFamily() const { return 0; }
    virtual void AddOwner(CBaseObjet* owner);
    virtual void RemoveOwner(CBaseObjet* owner);
    virtual bool HasOwner(const CBaseObjet* owner) const;
    virtual bool IsNumberDuplicated();
    virtual bool IsUnavailable();
    // Tells the comment graphics that the text changed and both comment and
    // number graphics whether they are shown.
    virtual void NotifyGfxChanged();
    virtual QString GetCaption() const { return m_autoComment; }
    virtual int LoadModel() = 0;
    virtual void FreeModel() = 0;
    virtual std::uint8_t GetInputCount() const;
    virtual std::uint8_t GetOutputCount() const;
    virtual std::uint16_t GetParamCount() const;
    virtual std::uint8_t GetPsCount() const;
    virtual std::int32_t GetInputKind(int i) const;
    virtual std::int32_t GetOutputKind(int i) const;
    virtual std::int32_t GetPsKind(int i) const;
    virtual const char* GetInputModelName(int i) const;
    virtual const char* GetOutputModelName(int i) const;
    virtual const char* GetParamModelName(int i) const;
    virtual const char* GetPsModelName(int i) const;
    virtual void GetDisplayName(QString& text);
    virtual std::int32_t GetParamDefault(int i) const;
    virtual std::int32_t GetPsDefault(int i) const;
    virtual void GetModelOptions(std::uint8_t& a, std::uint8_t& b, std::uint8_t& c) const;
    virtual int GetPinNumber(int index, int group) const;
    virtual void InitInstance();
    virtual bool IsInputConnected(int i) const;
    virtual void GetOutputRange32(int i, std::int32_t& min, std::int32_t& max) const;
    virtual void GetOutputRange(int i, std::int32_t& min, std::int32_t& max) const;
    virtual void GetPsRange32(int i, std::int32_t& min, std::int32_t& max) const;
    virtual void GetPsRange(int i, std::int32_t& min, std::int32_t& max) const;
    virtual void SetCatalogueTexts(const QString& /*text1*/, const QString& /*text2*/,
                                   const QString& /*text3*/) {}
    virtual void EmptyHook() {}
    virtual QString GetParamSummary();
    virtual k52::platform::SurfaceRect MeasureDetails(k52::platform::IDrawSurface& /*dc*/,
                                                      const k52::platform::SurfaceRect& /*rect*/)
    {
        return {};
    }
    virtual void DrawDetails(k52::platform::IDrawSurface& /*dc*/, const k52::platform::SurfaceRect& /*rect*/) {}
    virtual QString GetDetailsText() { return {}; }
    virtual void UpdateOutputValues(const OutputValueBlock* values);
    virtual void DispatchOutputValues(OutputValueBlock* values, ParamPageSet& pages);
    virtual int UpdateParamValues(const ParamBlock* block);
    virtual void DispatchParamValues(ParamBlock* block, ParamPageSet& pages);
    virtual void FreeInstance();
    virtual E_CNX* SetInputSourcePs(PS_CNX* record, int i);
    virtual E_CNX* SetInputSourceOutput(S_CNX* record, int i);
    virtual S_CNX* AddOutputDestination(E_CNX* cell, int i);
    virtual PS_CNX* AddPsDestination(E_CNX* cell, int i);
    virtual IFctDocument* Disconnect(int index, int group, const E_CNX* key);
    virtual void NotifyViews(int code, int argument);
    virtual void GetInputLabels(QString& /*text*/) {}
    virtual void GetOutputLabels(QString& /*text*/) {}
    virtual CFctInfo* GetTypeUsage();
    virtual BlockModelRecord* GetModel() const = 0;
    virtual void DeleteAndNotify();
    // Fits the block to a controller's description; 1 when it can run there.
    virtual int AdaptToTarget(const CDevVexa& /*target*/) { return 1; }
    virtual int IsConfigured() { return 1; }
    virtual void RegisterPhysicalIo();
    // Places the connection points of the pins of a picture-drawn block on
    // its block graphic.
    virtual void PlacePinsOnPicture(CBaseAbonne* /*graphic*/) {}

    // --- Records in streams (file streams of medium 2, memory streams of
    // medium 128) and copies.
    bool Serialize(CBaseBuffer& stream) override;
    void PostLoad(CBaseBuffer& stream) override;
    // Parameters and display settings of another block of the same type.
    void CopyFrom(const CBaseObjet& source) override;
    void CopyAppearanceFrom(const CFctBase& source);
    virtual void SerializeModelData(CBaseBuffer& stream);
    // Loading: 1 when what was read does not match the model.
    virtual int SerializeInputs(CBaseBuffer& stream);
    virtual int SerializeOutputs(CBaseBuffer& stream);
    // Loading: the pins a record stored, checked against the model (1 when
    // they do not match); their names go into the instance.
    int TakeStoredInputs(const std::vector<FctStoredPin>& pins);
    int TakeStoredOutputs(const std::vector<FctStoredPin>& pins);
    virtual void SerializeParams(CBaseBuffer& stream, bool quiet);
    // The parameter a loaded value at `position` stored under `name` goes
    // to; -1 for none. By name, unless a block knows older layouts.
    virtual int FindLoadedParam(const CBaseBuffer& /*stream*/, int position, const char* name) const
    {
        return FindParamAt(position, name);
    }
    // The type layer's tail: the family word (and for plug-in blocks more).
    virtual void SerializeFamilyWord(CBaseBuffer& stream);
    // The time switch sizes its parameter table for w weekly and y yearly
    // entries while its parameters are read.
    virtual void ResizeParams(int /*weekly*/, int /*yearly*/) {}
    // Display blocks copy their display data with CopyFrom.
    virtual void CopyDisplayData(const CFctBase& /*source*/) {}
    // The picture index of the picture layer (255: the custom picture). The
    // base tells the block graphics; -1 tells nothing.
    virtual void SetPictureIndex(int index);
    // A macro block renumbers its inner blocks under its own number.
    virtual void RenumberInnerBlocks() {}
    // A macro block's definition list; null for every other block.
    virtual IFctBlockList* GetDefinitionBlockList() { return nullptr; }

    // --- Load errors: kept while loading, reported after it.
    void SetLoadError(const QString& text) override;
    bool HasLoadError() const override { return HasPendingError(); }
    // Adds "<number label>\n<error>" to the load messages, takes the block
    // out of its list and deletes it.
    void ReportErrorAndRemove() override;

    // --- What the object loader asks of a block.
    std::uint16_t GetBlockFamily() const override { return static_cast<std::uint16_t>(GetFamily()); }
    std::uint16_t GetBlockNumber() const override { return GetNumber(); }
    QString GetBlockName() const override;
    std::uint32_t GetStoredInnerListId() const override { return 0; }
    void SetDefinition(CBaseObjet* /*definition*/) override {}
    void CreateInstance() override { TryCreateInstance(); }
    void ClearLibrarySlotFlag() override {}

    // --- Custom pictures: entries of the document's picture store.
    IFctPictureEntry* GetPictureEntry() const { return m_pictureEntry; }
    IFctPictureEntry* GetActivePictureEntry() const { return m_activePictureEntry; }
    void SetPictureEntry(IFctPictureEntry* entry);
    void SetActivePictureEntry(IFctPictureEntry* entry);

    // Operations that macro, plug-in, text and unknown blocks answer differently.
    // The text block sets its parameter count from a parameter block taken
    // back in edition.
    virtual void UpdateParamCount(const ParamBlock& /*block*/) {}
    virtual bool IsUnknown() const { return false; }
    // A macro block's list of inner blocks; null for every other block.
    virtual IFctBlockList* GetInnerBlockList() { return nullptr; }

    // --- Block object fields.
    std::uint32_t GetPictureChoice() const { return m_pictureChoice; }
    void SetPictureChoice(std::uint32_t choice) { m_pictureChoice = choice; }
    bool GetAutoInsert() const { return m_autoInsert; }
    void SetAutoInsert(bool on) { m_autoInsert = on; }
    // Whether the block has an automatic comment of its own, which the common
    // parameter page then offers with its auto-insertion control.
    bool HasAutoComment() const { return m_hasAutoComment; }
    void SetHasAutoComment(bool on) { m_hasAutoComment = on; }
    bool GetShowComment() const { return m_showComment; }
    void SetShowComment(bool on) { m_showComment = on; }
    bool GetShowBlockNumber() const { return m_showBlockNumber; }
    void SetShowBlockNumber(bool on) { m_showBlockNumber = on; }
    IFctBlockList* GetGestFonction() const { return m_gestFonction; }
    void SetGestFonction(IFctBlockList* list) { m_gestFonction = list; }
    const QString& GetAutoComment() const { return m_autoComment; }
    void SetAutoComment(const QString& text) { m_autoComment = text; }
    const QString& GetUserComment() const { return m_userComment; }
    void SetUserComment(const QString& text) { m_userComment = text; }
    bool HasPendingError() const { return m_hasPendingError; }
    const QString& GetPendingError() const { return m_pendingError; }
    // Sets or (with a null text) clears the pending load error.
    void SetPendingError(const QString& text)
    {
        m_pendingError = text;
        m_hasPendingError = !text.isNull();
    }
    bool IsOwnInstance() const { return m_ownInstance; }
    bool HasVariablePins() const { return m_variablePins; }
    void SetVariablePins(bool on) { m_variablePins = on; }
    std::uint32_t GetStateWord() const { return m_state; }
    void SetStateWord(std::uint32_t state) { m_state = state; }
    // Palette flags: forbidden or obsolete make the type unavailable; a block
    // is offered (1 at construction) or removed (0 at construction).
    bool IsForbidden() const { return m_forbidden; }
    void SetForbidden(bool on) { m_forbidden = on; }
    bool IsObsolete() const { return m_obsolete; }
    void SetObsolete(bool on) { m_obsolete = on; }
    std::uint32_t GetOffered() const { return m_offered; }
    void SetOffered(std::uint32_t value) { m_offered = value; }
    std::uint32_t GetRemoved() const { return m_removed; }
    void SetRemoved(std::uint32_t value) { m_removed = value; }
    const std::vector<CBaseObjet*>& GetOwners() const { return m_owners; }
    const k52::platform::PictureHandle& GetCustomPicture() const { return m_customPicture; }
    void SetCustomPicture(const k52::platform::PictureHandle& picture) { m_customPicture = picture; }
    const k52::platform::PictureHandle& GetCustomActivePicture() const { return m_customActivePicture; }
    void SetCustomActivePicture(const k52::platform::PictureHandle& picture) { m_customActivePicture = picture; }

    // --- Comments and display flags.
    // The automatic comment (when inserted) and the user comment.
    QString GetCommentText() const;
    bool IsCommentTextEmpty() const { return GetCommentText().isEmpty(); }
    const QString& GetCaptionString() const { return m_autoComment; }
    const QString& GetCommentString() const { return m_userComment; }
    void SetCaption(const QString& text) { m_autoComment = text; }
    void SetComment(const QString& text) { m_userComment = text; }
    // The show-block-number flag as the number label shows it: masked with
    // the process-wide switch.
    int GetStyle() const;
    void SetStyle(int value) { m_showBlockNumber = value != 0; }

    // --- Pictures: the type's picture by index (-1: the icon) and state
    // through the process-wide cache, the resource picture when it has none.
    k52::platform::PictureHandle GetBitmap(std::uint32_t resource, int index, int state);
    // Renders the 43 x 43 custom pictures anew from their picture entries.
    void RebuildCustomBitmap();
    void RebuildCustomActiveBitmap();

    // --- Graphics (made by the diagram editor's factory, fct/FctGfx.h).
    // The block graphic, subscribed, with its pins, number label and comment.
    CBaseAbonne* CreateGfxFonction();
    // 1 when both the number label and the comment were made.
    int CreateNumberAndComment(CBaseAbonne* graphic);
    // Creates or moves the connection points around the block graphic.
    void LayoutConnexions(CBaseAbonne* graphic);
    // Inputs numbered from 1 (left, then top), outputs again from 1.
    void NumberConnexions(CBaseAbonne* graphic);
    // Resizes and lays out every graphic of the block placed in a view.
    void RelayoutAllConnexions();
    // Lays out the pins of every graphic of the block placed in a view and
    // hands them to the view; resize first gives each graphic GetSize.
    void LayoutConnexionsInViews(bool resize);

    // --- Size, summaries and block-list texts.
    // Drawing units of the block graphic: {4, 4} without model.
    k52::platform::SurfaceSize GetSize();
    virtual k52::platform::SurfaceRect MeasureParamSummary(k52::platform::IDrawSurface& dc,
                                                           const k52::platform::SurfaceRect& rect);
    virtual void DrawParamSummary(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect);
    // The text of a column of the block lists (1 to 8); empty for others.
    virtual void GetColumnText(int column, QString& text);

    // --- Pin labels from the type's label lists.
    void GetInputLabel(int i, QString& text);
    virtual void GetOutputLabel(int i, QString& text);
    virtual void GetPsLabel(int i, QString& text);
    // Removes everything up to and including the first "_"; "_" -> blank.
    static QString StripUpToUnderscore(const QString& text);

    // The block's graphic placed in a view of that kind, or null.
    CBaseAbonne* FindGfxInView(std::uint32_t viewKind);
    // Every connection point of (group, index) redraws as unconnected.
    void ResetConnexion(int group, int index);

    // Unsubscribes one graphic, then deletes the block as DeleteAndNotify does.
    void RemoveGfxAndDelete(CBaseAbonne* graphic);

    // --- Numbering.
    std::uint16_t GetNumber() const;
    void SetNumber(std::uint16_t number);
    void FormatNumber(QString& text) const;
    QString FormatNumber() const;
    // The number label of a block numbered `number`: "M%02d" of the macro
    // number for a macro block, "B%02d" outside macros, "M%02dB%02d" inside.
    static QString FormatNumber(int number, bool macroBlock);
    bool IsInMacro() const { return GetNumber() > 0xFF; }
    bool IsMacroType() const { return IsMacroTypeNumber(GetType()); }

    // --- Instance record.
    BlockInstance* GetInstance() const { return m_instance; }
    bool TryCreateInstance();
    // Adopts a record built elsewhere (calloc'ed); false, and nothing
    // adopted, when its counts exceed the fixed arrays.
    bool AttachInstance(BlockInstance* record);
    std::uint16_t GetInstanceParamCount() const;
    void SetInstanceInputCount(std::uint8_t count);
    void SetInstanceOutputCount(std::uint8_t count);
    void SetInstancePsCount(std::uint8_t count);

    // --- Pins.
    std::int32_t GetPinKind(int index, int group) const;
    char GetPinSide(int index, int group) const;
    const char* GetPinName(int index, int group) const;
    void SetPinName(int index, int group, const char* text);
    void FreePinName(int index, int group);
    const char* MakeDefaultPinName(int index, int group, int number);

    // --- Cells.
    E_CNX* GetInputCell(int i) const;
    S_CNX* GetOutputRecord(int i) const;
    PS_CNX* GetPsRecord(int i) const;

    // --- Parameters by name; -1 when absent.
    int FindParam(const char* name) const;
    // The parameter at `position` when it bears `name`, else the first that
    // does: names may repeat (a plug-in block's parameters all bear one).
    int FindParamAt(int position, const char* name) const;
    int FindParamContaining(const char* text) const;
    int FindPsByPrefix(const char* prefix) const;

    // --- Connections.
    int CountBitOutputs() const;
    bool HasInputKind3() const;
    // Appends one CFctLien per connection; 1 when the keyed cell was found.
    int BuildLinks(CBaseGestObjet& links, IFctBlockList* blocks, const E_CNX* key, bool withInputs);
    // The connections from this block's outputs, then its parameter outputs,
    // to inputs of blocks of `blocks`, in the order BuildLinks lists them,
    // without making a link object for each: visit(pin, group, destination,
    // input).
    using OutputLinkVisit = std::function<void(std::uint8_t pin, std::uint8_t group, CFctBase& destination,
                                               std::uint8_t input)>;
    void VisitOutputLinks(IFctBlockList* blocks, const OutputLinkVisit& visit);

    // --- Type usage.
    std::uint32_t GetTypeUsageCount();
    void ReleaseTypeUsage();

    // --- Model access and messages.
    const std::uint8_t* GetModelExtra() const;
    void ReportModelError(std::uint32_t stringNumber, const QString& argument);
    void ReportModelMessage(const QString& text);

    // --- Active state.
    int UpdateActiveState();
    std::uint32_t GetOverallState() const;

    // --- Values (pins, parameters, parameter outputs).
    std::int32_t GetPinValue(int index, int group) const;
    void StorePinValue(int index, int group, std::int32_t value, bool alsoInit);
    std::int32_t GetPinState(int index, int group) const;
    void SetPinState(int index, int group, std::int32_t state);
    std::uint16_t GetPinAux(int index, int group) const;
    std::int32_t GetParamValue(int i) const;
    std::int32_t GetParamNewValue(int i) const;
    void SetParamValue(int i, std::int32_t value);
    std::int32_t GetPsValue(int i) const;
    std::int32_t GetPsNewValue(int i) const;
    std::int32_t GetEffectiveParamValue(int i) const;
    std::int32_t GetEffectivePsValue(int i) const;
    bool HasPendingChanges() const;
    void CommitParamValues();
    void ClearOutputValues();

    // --- Exchange with pages and the target.
    int GetParamValues(ParamBlock* block, bool programmed) const;
    int GetCurrentParamValues(ParamBlock* block) const { return GetParamValues(block, true); }
    int GetOutputValues(OutputValueBlock* values) const;
    int ForcePinValue(int index, int group, int mode, std::int32_t value, int imageIndex);
    int RunParamDialog(ParamPageSet& pages, const QString& title);
    // The block's parameter dialog as the person answers it: 2 when they
    // cancelled it, 1 otherwise (also for a block whose dialog gives no answer).
    int EditParams(std::uint8_t pictureIndex);
    int RunValuesDialog(ParamPageSet& pages, const QString& title);
    // Copies of run-time values between a block and its twin inside a macro.
    void CopyInstanceValues(const CFctBase& source);
    void CopyInstanceParams(const CFctBase& source);

    // --- Physical inputs and outputs, retention.
    void SetPhysicalOutputNumber(int number, int bank);
    bool HasPhysicalOutput() const;
    int ReadPhysicalOutput(std::int32_t* value, int imageIndex) const;
    bool HasPowerCutParam() const;
    bool IsPowerCutRetentionOn() const;

    // The force record of a pin value (mode and auxiliary word left zero).
    static FctForceRecord MakeForceRecord(std::int32_t kind, std::int32_t value);

protected:
    // The dialog of the edit closed without a change: no undo step is kept.
    void NoteParamDialogCancelled() { m_paramDialogCancelled = true; }
    // The model when it is usable, else null: the one way the base reads it.
    const BlockModelRecord* UsableModel() const;
    // The parameter count a parameter block covers in edition.
    int ParamBlockCount() const;

public:
    // The block of the same number inside the macro that holds this block.
    CFctBase* FindMacroTwin();
    // The block's row in the used-functions list that shows it last (1 for
    // the first row), written by that list.
    std::int32_t listNumber = 0;

    // How many parameters a search by name looks through.
    int SearchedParamCount() const;
    // The macro block of the program whose number this block carries, or null.
    CFctBase* FindHoldingMacro();
    // A block edited inside a macro hands its settings and appearance to its
    // model in the macro's definition, so that every copy of the macro agrees.
    void PassSettingsToMacroDefinition(IFctDocument& document);
    void FreeCells(BlockInstance& record);

    std::uint32_t m_pictureChoice = 0;
    bool m_autoInsert = false;
    bool m_hasAutoComment = false;
    bool m_showComment = false;
    bool m_showBlockNumber = true;
    IFctBlockList* m_gestFonction = nullptr;
    QString m_pendingError;
    bool m_hasPendingError = false;
    bool m_ownInstance = false;
    bool m_variablePins = false;
    std::uint32_t m_state = 4;
    k52::platform::PictureHandle m_customPicture;
    k52::platform::PictureHandle m_customActivePicture;
    BlockInstance* m_instance = nullptr;
    bool m_instanceInPages = false;  // made here in zeroed pages, not adopted
    bool m_forbidden = false;
    bool m_obsolete = false;
    // Set when the person cancels a parameter dialog of this block.
    bool m_paramDialogCancelled = false;
    std::uint32_t m_offered = 1;
    std::uint32_t m_removed = 0;
    std::int32_t m_lastActive = -1;
    QString m_autoComment;
    QString m_userComment;
    std::vector<CBaseObjet*> m_owners;
    IFctPictureEntry* m_pictureEntry = nullptr;
    IFctPictureEntry* m_activePictureEntry = nullptr;
};
