// Block wizards: entries of the function bar that make a block through a
// small dialog. The timer wizard (number 1) is built in; each folder of the
// macro library is a macro wizard that offers the macro blocks of its body.
#pragma once

#include "base/BaseGestObjet.h"
#include "platform/Picture.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class CFctBase;

inline constexpr std::uint32_t kKindWizard = 0x40400000;
inline constexpr std::uint16_t kTimerWizardId = 1;
inline constexpr int kWizardFamilyFbd = 0x1001;
inline constexpr int kWizardFamilySfc = 0x1003;
inline constexpr int kWizardFamilyLogic = 0x1004;
// A mark above this one is a macro the workshop exported itself.
inline constexpr int kWorkshopMarkThreshold = 70;
inline constexpr int kWorkshopMark = 71;

// The body of a wizard: a drag block of the diagram editor.
inline constexpr std::uint8_t kDragPurposeWizard = 129;
// Bodies are drag blocks: written and read as a transfer, so that a dropped
// macro takes a key of its own in the receiving program.
inline constexpr std::uint32_t kWizardBodyMedium = 128;
inline constexpr std::uint32_t kLoadModeEditView = 0x10000001;

inline constexpr std::uint32_t kTextTimersTooltip = 41378;  // "Temporisateurs"
inline constexpr std::uint32_t kTextTimersPicture = 42164;  // "Ctrl_Timers.bmp"
// The file name that text gives: the program draws that picture itself.
inline constexpr std::string_view kTimersPictureFile = "Ctrl_Timers.bmp";

// A block graphic (kind 0x40000020) as the wizards reach its block.
class IFctBlockGraphic {
public:
    virtual ~IFctBlockGraphic() = default;
    virtual CFctBase* GetGraphicBlock() const = 0;
};

class CFctBaseWizard : public CBaseObjet {
public:
    explicit CFctBaseWizard(std::uint16_t id = 0);
    ~CFctBaseWizard() override;

    // Runs the wizard's dialog, which adds a block graphic to the receiver.
    virtual int RunDialog(CBaseGestObjet& receiver) = 0;
    virtual int GetFamily() const = 0;
    virtual QString GetTooltip() = 0;
    virtual k52::platform::PictureHandle GetBitmap() = 0;
    // The base counts the used block types.
    virtual int CountBlocks() { return static_cast<int>(m_types.size()); }

    std::uint16_t GetWizardId() const { return m_id; }
    void SetWizardId(std::uint16_t id) { m_id = id; }
    // Each used type is listed once, however often the macro list is rebuilt.
    void AddType(std::uint16_t type)
    {
        if (std::ranges::find(m_types, type) == m_types.end())
            m_types.push_back(type);
    }
    const std::vector<std::uint16_t>& GetTypes() const { return m_types; }

    // The function-bar tabs that show a button for the wizard.
    void AddOwner(CBaseObjet* tab);
    void RemoveOwner(CBaseObjet* tab);
    bool HasOwner(const CBaseObjet* tab) const;
    void CollectOwners(std::vector<CBaseObjet*>& out) const;

    CBaseObjet* GetContext() const { return m_context; }
    void SetContext(CBaseObjet* tab) { m_context = tab; }
    int GetBlockCount() const { return m_blockCount; }
    void SetBlockCount(int count) { m_blockCount = count; }

    // The states the palette sets for the function bar.
    bool GetFirstState() const { return m_firstState; }
    void SetFirstState(bool on) { m_firstState = on; }
    bool GetSecondState() const { return m_secondState; }
    void SetSecondState(bool on) { m_secondState = on; }
    bool GetThirdState() const { return m_thirdState; }
    void SetThirdState(bool on) { m_thirdState = on; }
    bool IsOffered() const { return m_offered; }
    void SetOffered(bool on) { m_offered = on; }

private:
    std::uint16_t m_id;
    CBaseObjet* m_context = nullptr;
    std::vector<std::uint16_t> m_types;
    std::vector<CBaseObjet*> m_tabs;
    int m_blockCount = 0;
    bool m_firstState = false;
    bool m_secondState = false;
    bool m_offered = true;
    bool m_thirdState = false;
};

// A value of a wizard text file: "NULL" or a missing key is absent; in a
// value \n and \N give a line feed, \t and \T a tab, a backslash before any
// other character a single backslash (the character dropped), and a final
// backslash stays.
std::optional<QString> ReadWizardIniString(const QString& file, const QString& section, const QString& key);

// The objects of a loaded wizard body. Dispose() deletes them all: each
// block graphic, its block and, for a macro, its definition.
class CFctWizardBody {
public:
    CFctWizardBody() = default;
    ~CFctWizardBody() { Dispose(); }
    CFctWizardBody(const CFctWizardBody&) = delete;
    CFctWizardBody& operator=(const CFctWizardBody&) = delete;

    // Takes the loaded objects reachable from the body's top object.
    void Take(CBaseObjet* top);
    const std::vector<CBaseObjet*>& Graphics() const { return m_graphics; }
    // Hands a graphic over to the caller (with its block).
    CBaseObjet* Release(CBaseObjet* graphic);
    void Dispose();

private:
    std::vector<CBaseObjet*> m_graphics;
    std::vector<std::pair<std::uint32_t, CBaseObjet*>> m_others;
};

// The block of a block graphic, or null.
CFctBase* BlockOfGraphic(CBaseObjet* graphic);
// Deletes a block graphic with its block, and a macro's definition.
void DisposeBlockGraphic(CBaseObjet* graphic);

class CFctWizardMacro : public CFctBaseWizard {
public:
    explicit CFctWizardMacro(std::uint16_t id = 0);

    int RunDialog(CBaseGestObjet& receiver) override;
    int GetFamily() const override { return m_family; }
    QString GetTooltip() override { return m_tooltip; }
    k52::platform::PictureHandle GetBitmap() override { return m_picture; }
    // The number of block graphics in the body; loads nothing for good.
    int CountBlocks() override;

    // Reads the folder's picture and texts; TRUE when TYPE names a family.
    bool LoadFromFolder(const QString& folder);
    // Who wants the body read: a person, for the macro they chose, the
    // workshop, reading its library (at start-up, for each new program, when
    // the macro tab shows), or the workshop listing what a wizard just put
    // into the library uses.
    enum class BodyReader { kPerson, kWorkshop, kLibraryEntry };
    // The body's top object, or null: a body that cannot be read or is
    // damaged is shown with its file's name and the reason. The workshop's
    // own reads show it once, until the file changes: the library is read
    // again and again, and the person is told of one damaged file once.
    // A read for a library entry shows nothing and leaves that telling to
    // the library's next reading: an export or an import says only its own
    // outcome.
    CBaseObjet* LoadMacroData(BodyReader reader = BodyReader::kPerson);
    // The first block graphic of the body with its block, or null.
    CBaseObjet* CreateBlock();

    bool GetTitle(QString& out) const { return Get(QStringLiteral("COMMUN"), QStringLiteral("TITLE"), out); }
    bool GetIdentifier(QString& out) const { return Get(QStringLiteral("COMMUN"), QStringLiteral("ID"), out); }
    bool GetMacroName(const QString& section, QString& out) const
    {
        return Get(section, QStringLiteral("MACRO_NAME"), out);
    }
    bool GetInputName(const QString& section, int pin, QString& out) const;
    bool GetOutputName(const QString& section, int pin, QString& out) const;
    int GetWorkshopMark() const { return m_workshopMark; }
    bool IsWorkshopMacro() const { return m_workshopMark > kWorkshopMarkThreshold; }
    const QString& GetFolder() const { return m_folder; }
    // The body file: "data_%d.dat" of the language when present, else "data.dat".
    QString GetBodyFile() const;

private:
    bool Get(const QString& section, const QString& key, QString& out) const;
    // Shows the body file's failure, unless the workshop reads a file it
    // already showed as it is now or reads it for a library entry.
    void ReportUnreadableBody(const QString& text, BodyReader reader);

    k52::platform::PictureHandle m_picture;
    QString m_tooltip;
    QString m_folder;
    QString m_textFile;
    int m_family = kWizardFamilyFbd;
    int m_workshopMark = 0;
    // The body file last shown as unreadable, its path, size and time;
    // empty once a read succeeds.
    QString m_reportedBody;
};

class CFctWizardTimer : public CFctBaseWizard {
public:
    explicit CFctWizardTimer(CBaseObjet* tab = nullptr);

    int RunDialog(CBaseGestObjet& receiver) override;
    int GetFamily() const override { return kWizardFamilyFbd; }
    QString GetTooltip() override;
    k52::platform::PictureHandle GetBitmap() override;
};

// The interface language's index (0 without application state).
unsigned GetWizardLanguageIndex();
// The file of that name in the folder, found whatever its case; the name as
// given (in the folder) when there is none.
QString FindWizardFile(const QString& folder, const QString& name, bool* exists = nullptr);
