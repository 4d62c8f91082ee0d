// The workshop's list of the library's macros: which identifiers are taken
// and which macros the function bar's macro tab shows. Identifiers compare
// exactly, case included. Also the export of a program's macro into the
// library and its error.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CBaseBuffer;
class CBaseObjet;
class QByteArray;

inline constexpr std::uint32_t kTextMacroAlreadyInLibrary = 36611;  // "Une macro est déjà présente ..."
inline constexpr std::uint32_t kTextMacroEmptyBody = 36612;         // "Macro non sauvegardée: binaire de taille nulle"
inline constexpr std::uint32_t kTextMacroNoFolder = 36613;          // "... ne peut pas créer le répertoire"
inline constexpr qsizetype kMaxExportErrorText = 2048;

class CFctMacroDescription {
public:
    virtual ~CFctMacroDescription() = default;

    QString identifier;
    QString name;
    std::uint16_t key = 0;  // the number of the macro's wizard
    int blockCount = 1;
    int enabled = 1;
};

class CFctMacroList {
public:
    virtual ~CFctMacroList();

    static CFctMacroList& Instance();

    void Add(std::uint16_t key, const QString& identifier, const QString& name);
    void Remove(std::uint16_t key);
    CFctMacroDescription* FindByKey(std::uint16_t key) const;
    // The key of the identifier, 0 when none.
    std::uint16_t FindKeyByName(const QString& identifier) const;
    // The identifier of the key, empty when none.
    QString GetName(std::uint16_t key) const;
    bool HasName(const QString& identifier) const;
    CFctMacroDescription* GetFirst();
    CFctMacroDescription* GetNext();
    int GetCount() const { return static_cast<int>(m_descriptions.size()); }
    void RemoveAll() { m_descriptions.clear(); }

    // Lists every macro of the wizards of the function bar's macro tab.
    void BuildFromWizards();
    // The wizard of that number, just put into the library, lists the block
    // types of its macros as the rebuild has every wizard of the macro tab
    // list them: a package exported before the next rebuild names its
    // plug-in blocks. A body it cannot read is left for the rebuild to tell.
    void ListWizardTypes(std::uint16_t key);

private:
    std::vector<std::unique_ptr<CFctMacroDescription>> m_descriptions;
    std::size_t m_position = 0;
};

// Offers the macro of a library folder: its wizard joins the catalogue and
// the palette, the macro list and the macro tab. The wizard's number, 0
// when the catalogue cannot load the folder.
std::uint16_t AddLibraryMacro(const QString& folder, const QString& identifier, const QString& name);

// The failures of an export into the library.
class CFctMacroException {
public:
    enum Kind : int { kEmptyBody = 0, kCannotCreateFolder = 1 };
    explicit CFctMacroException(int kind) : kind(kind) {}
    // Copies the kind's text into `text`; another kind leaves it. Always TRUE.
    bool GetErrorMessage(QString& text) const;

    int kind;
};

// The diagram editor's writer of drag blocks: size, instance, window, the
// short header, source window, source view kind, purpose, then the records
// of the object and what follows it. TRUE when the object was written.
class IFctDragSource {
public:
    virtual ~IFctDragSource() = default;
    virtual bool WriteDragData(CBaseBuffer& stream, CBaseObjet* object, std::uint32_t totalSize,
                               std::uint8_t purpose) = 0;
};

// The fixed fields of a transfer record (drag, clipboard, macro body): size,
// module instance, main window, short header, source window, source view
// kind and purpose.
inline constexpr std::uint32_t kTransferFixedHeaderSize = 28;

struct sFctTransferHeader {
    std::uint32_t size = 0;        // the record's length as read, after the clamp
    std::uint32_t mainWindow = 0;  // the writer's main-window token
    std::uint32_t sourceWindow = 0;
    std::uint32_t sourceKind = 0;
    std::uint8_t purpose = 0;
};

// The one reader of a transfer record's header. Attaches the stream to the
// block, sized by the record's own first u32 but never beyond the block,
// then reads size, instance, main window and the short header into the
// stream. false, with nothing attached, when the record claims fewer bytes
// than its fixed fields. A block too short for them makes the stream throw
// its end-of-data exception, for the caller to catch. The format version is
// the caller's to check (the stream holds it).
bool ReadTransferHeader(CBaseBuffer& stream, QByteArray& block, sFctTransferHeader& header);
// The fields after the short header: source window, source kind, purpose.
void ReadTransferSource(CBaseBuffer& stream, sFctTransferHeader& header);
