/*
 * Implements the wizards that offer ready-made blocks: a base that tracks the tabs showing it,
 * macro wizards backed by a folder on disk, and the timer wizard. LoadFromFolder reads a macro's
 * texts, picture and family; LoadMacroData later turns its body file into live objects.
 * CFctWizardBody sorts those objects into block graphics and the rest, so that a caller can
 * release one graphic and dispose of what remains. The dialogs themselves run in the library host,
 * and without a host RunDialog returns 0.
 */
#include "fct/FctWizard.h"

#include "base/BaseAbonne.h"
#include "base/BaseAppState.h"
#include "base/BaseException.h"
#include "base/BaseBuffer.h"
#include "base/BaseLoader.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctBase.h"
#include "fct/FctLibraryHost.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctMacroList.h"
#include "fct/FctPictures.h"
#include "fct/FctServices.h"
#include "platform/IniFile.h"
#include "platform/Path.h"
#include "shell/EscapedText.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

// --- Wizard base ---------------------------------------------------------------

CFctBaseWizard::CFctBaseWizard(std::uint16_t id) : m_id(id)
{
    SetKind(kKindWizard);
}

CFctBaseWizard::~CFctBaseWizard() = default;

void CFctBaseWizard::AddOwner(CBaseObjet* tab)
{
    // Null and already listed tabs are ignored, so a tab appears at most once and one RemoveOwner
    // is enough to undo repeated calls.
    if (tab && !HasOwner(tab))
        m_tabs.push_back(tab);
}

void CFctBaseWizard::RemoveOwner(CBaseObjet* tab)
{
    std::erase(m_tabs, tab);
}

bool CFctBaseWizard::HasOwner(const CBaseObjet* tab) const
{
    return std::ranges::find(m_tabs, tab) != m_tabs.end();
}

void CFctBaseWizard::CollectOwners(std::vector<CBaseObjet*>& out) const
{
    // Appends to what the caller already has in the vector; tabs shared by several wizards can
    // therefore appear more than once there.
    out.insert(out.end(), m_tabs.begin(), m_tabs.end());
}

// --- Texts -------------------------------------------------------------------------

std::optional<QString> ReadWizardIniString(const QString& file, const QString& section, const QString& key)
{
    const std::u16string raw = k52::platform::ReadProfileString(
        file.toStdString(), section.toStdU16String(), key.toStdU16String(), u"NULL");
    const QString value = QString::fromStdU16String(raw);
    // The text NULL is the default passed above and marks a missing key, so a key whose stored
    // value is exactly NULL counts as missing too. The test comes before escapes are expanded, on
    // the raw value.
    if (value == QStringLiteral("NULL"))
        return std::nullopt;
    return ExpandBackslashEscapes(value);
}

unsigned GetWizardLanguageIndex()
{
    const IBaseAppState* state = GetBaseAppState();
    return state ? state->GetLanguageIndex() : 0;
}

QString FindWizardFile(const QString& folder, const QString& name, bool* exists)
{
    const auto found = k52::platform::FindInFolder(folder.toStdString(), name.toStdString());
    // Set for a regular file alone: a directory of that name still has its path returned, but is
    // reported as not existing.
    if (exists)
        *exists = found && std::filesystem::is_regular_file(*found);
    if (found)
        return QString::fromStdString(found->string());
    // Nothing was found, yet a full path is still returned, so that a later attempt to open it
    // fails with a file name that can be shown to the user.
    QString path = folder;
    if (!path.endsWith(u'/'))
        path += u'/';
    return path + name;
}

// --- Loaded bodies -------------------------------------------------------------

CFctBase* BlockOfGraphic(CBaseObjet* graphic)
{
    auto* block = dynamic_cast<IFctBlockGraphic*>(graphic);
    return block ? block->GetGraphicBlock() : nullptr;
}

// Deletes a graphic together with its block and, for a macro, the macro's definition. The block
// and definition are fetched first because neither can be asked for once its holder is deleted,
// and the definition is destroyed last, after the macro that refers to it.
void DisposeBlockGraphic(CBaseObjet* graphic)
{
    CFctBase* block = BlockOfGraphic(graphic);
    auto* macro = dynamic_cast<CFctMacro*>(block);
    CFctMacroDef* definition = macro ? macro->GetMacroDef() : nullptr;
    delete graphic;
    delete block;
    if (definition)
        definition->Destroy();
}

void CFctWizardBody::Take(CBaseObjet* top)
{
    if (!top)
        return;
    CBaseGestObjet collected;
    // An object can be reached both as a list member and as a subscriber of another one. Without
    // this it could be recorded twice, and so deleted twice.
    collected.SetAllowDuplicates(false);
    // A body written by the editor is a selection of frames, each followed
    // (subscribed to) by its graphic: the graphics hang below the members.
    std::vector<CBaseObjet*> members;
    if (auto* list = dynamic_cast<CBaseGestObjet*>(top)) {
        // The members are copied before RemoveAll empties the list, because their own subscribers
        // still have to be collected below.
        members.assign(list->Elements().begin(), list->Elements().end());
        collected.AppendList(*list);
        list->RemoveAll();
    }
    CollectAbonnes(top, collected, kAbonneAllLevels, 0);
    for (CBaseObjet* member : members)
        CollectAbonnes(member, collected, kAbonneAllLevels, 0);
    for (CBaseObjet* object : collected.Elements()) {
        if (object == top)
            continue;
        // Only a graphic that yields a block counts as one; anything else goes to the other list.
        // The id is kept beside the pointer so that Dispose can tell whether the object still
        // exists without touching it.
        if (object->GetKind() == kKindGfxFonction && BlockOfGraphic(object))
            m_graphics.push_back(object);
        else
            m_others.emplace_back(object->GetId(), object);
    }
    collected.RemoveAll();
    // When the top object is itself a block graphic it goes to the front, which makes it the one
    // CreateBlock hands out.
    if (top->GetKind() == kKindGfxFonction && BlockOfGraphic(top))
        m_graphics.insert(m_graphics.begin(), top);
    else
        m_others.emplace_back(top->GetId(), top);
}

// Passes ownership of one graphic to the caller. The graphic, its block and everything subscribed
// below it leave this body's lists, so a later Dispose does not delete them. The graphic must not
// be null and should come from Graphics().
CBaseObjet* CFctWizardBody::Release(CBaseObjet* graphic)
{
    std::erase(m_graphics, graphic);
    // What hangs below the graphic (its pins) and its block go with it.
    CBaseGestObjet below;
    below.SetAllowDuplicates(false);
    CollectAbonnes(graphic, below, kAbonneAllLevels, 0);
    const CFctBase* block = BlockOfGraphic(graphic);
    std::erase_if(m_others, [&](const auto& entry) {
        return entry.second == block || static_cast<bool>(below.Find(entry.second));
    });
    below.RemoveAll();
    return graphic;
}

void CFctWizardBody::Dispose()
{
    for (CBaseObjet* graphic : m_graphics)
        DisposeBlockGraphic(graphic);
    m_graphics.clear();
    // Graphics may own some of the other objects: delete only those still alive.
    for (auto [id, object] : m_others) {
        // The id is looked up before the pointer is used, as the object may already have gone with
        // its graphic. Comparing the result with the pointer also covers an id that now belongs to
        // a different object.
        if (CBaseObjet::FindById(id) == object)
            delete object;
    }
    m_others.clear();
}

// --- Macro wizards -------------------------------------------------------------

CFctWizardMacro::CFctWizardMacro(std::uint16_t id) : CFctBaseWizard(id) {}

bool CFctWizardMacro::Get(const QString& section, const QString& key, QString& out) const
{
    const std::optional<QString> value = ReadWizardIniString(m_textFile, section, key);
    // A missing key clears the output as well as returning false, so no earlier text survives in
    // it.
    out = value.value_or(QString());
    return value.has_value();
}

bool CFctWizardMacro::GetInputName(const QString& section, int pin, QString& out) const
{
    // Pin numbers are padded to two digits: input 3 is looked up as E03, and output 3 as S03 in
    // the method below.
    return Get(section, QString::asprintf("E%02d", pin), out);
}

bool CFctWizardMacro::GetOutputName(const QString& section, int pin, QString& out) const
{
    return Get(section, QString::asprintf("S%02d", pin), out);
}

bool CFctWizardMacro::LoadFromFolder(const QString& folder)
{
    m_folder = folder.endsWith(u'/') ? folder : folder + u'/';
    bool hasPicture = false;
    const QString picture = FindWizardFile(m_folder, QStringLiteral("icone.bmp"), &hasPicture);
    IFctLibraryHost* host = GetFctLibraryHost();
    m_picture = hasPicture && host ? host->MakePictoByName(picture) : k52::platform::PictureHandle();
    // Must be set before the first Get, which reads from m_textFile. The name follows the language
    // index, so index 2 looks for text_2.ini.
    m_textFile = FindWizardFile(m_folder, QString::asprintf("text_%u.ini", GetWizardLanguageIndex()));
    Get(QStringLiteral("COMMUN"), QStringLiteral("TOOLTIP"), m_tooltip);

    QString type;
    // A missing or unknown TYPE makes the result false but does not undo the picture, text file
    // and tooltip already set; m_family then keeps its previous value.
    bool usable = Get(QStringLiteral("COMMUN"), QStringLiteral("TYPE"), type);
    if (type == QStringLiteral("FBD"))
        m_family = kWizardFamilyFbd;
    else if (type == QStringLiteral("SFC"))
        m_family = kWizardFamilySfc;
    else if (type == QStringLiteral("LOGIC"))
        m_family = kWizardFamilyLogic;
    else
        usable = false;

    QString mark;
    // A missing mark gives 0, and so does one that is not a number, since toInt returns 0 when it
    // fails.
    m_workshopMark = Get(QStringLiteral("COMMUN"), QStringLiteral("OSTRANE"), mark) ? mark.trimmed().toInt() : 0;
    return usable;
}

QString CFctWizardMacro::GetBodyFile() const
{
    bool exists = false;
    const QString language =
        FindWizardFile(m_folder, QString::asprintf("data_%u.dat", GetWizardLanguageIndex()), &exists);
    // The language's own body wins over the common data.dat. The fallback path is returned even
    // when that file is absent, and LoadMacroData then reports the failure to open it.
    return exists ? language : FindWizardFile(m_folder, QStringLiteral("data.dat"));
}

namespace {

constexpr std::uint32_t kTextCorruptFile = 37185;

// A body that cannot be read is named to the user, with what went wrong
// when it is known: the library may hold many macros.
QString DamagedBodyText(const QString& path, const QString& reason)
{
    QString text = FormatText(LoadResString(kTextCorruptFile), {path});
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    return text;
}

// What tells one state of a file from another: its path, size and time.
QString FileStamp(const QString& path)
{
    const QFileInfo info(path);
    // An absent file gets a stamp of its own, so a file that disappears or comes back counts as a
    // new state and is reported again.
    if (!info.exists())
        return path + QStringLiteral("|absent");
    return QStringLiteral("%1|%2|%3").arg(path).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
}

}  // namespace

// Limits how often the same unreadable file is announced. A library entry stays silent and leaves
// the stamp alone. The workshop shows one message per state of the file, while other readers show
// it each time; they record the stamp too, so a workshop read that follows on the unchanged file
// is silent.
void CFctWizardMacro::ReportUnreadableBody(const QString& text, BodyReader reader)
{
    if (reader == BodyReader::kLibraryEntry)
        return;
    const QString stamp = FileStamp(GetBodyFile());
    const bool told = stamp == m_reportedBody;
    m_reportedBody = stamp;
    if (told && reader == BodyReader::kWorkshop)
        return;
    MessageBoxText(text, kBaseMbOk | kBaseMbIconError);
}

CBaseObjet* CFctWizardMacro::LoadMacroData(BodyReader reader)
{
    const QString path = GetBodyFile();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The file's name with the system's reason.
        QString text;
        CBaseFileException(CBaseFileException::kGeneric, path, file.errorString()).GetErrorMessage(text);
        ReportUnreadableBody(text, reader);
        return nullptr;
    }
    // Sizes in the transfer header are 32-bit, so a larger file is refused before it is read into
    // memory.
    if (file.size() > std::numeric_limits<std::uint32_t>::max()) {
        ReportUnreadableBody(DamagedBodyText(path, QString()), reader);
        return nullptr;
    }
    QByteArray bytes = file.readAll();
    file.close();
    // A memory stream: a body cut short throws instead of reading zeros.
    CBaseBuffer stream(false, kWizardBodyMedium);
    try {
        if (bytes.isEmpty())
            ThrowBaseException(CBaseException::kUnexpectedData);
        sFctTransferHeader header;
        if (!ReadTransferHeader(stream, bytes, header))
            ThrowBaseException(CBaseException::kUnexpectedData);
        ReadTransferSource(stream, header);
        std::uint32_t storedId = 0;
        CBaseObjet* top = LoadObject(stream, storedId);
        LoadObjects(stream, kLoadModeEditView, nullptr);
        // The first object read is the body's top. Once the remaining objects are loaded, its
        // stored id must still lead to that same object, otherwise the file is treated as damaged.
        // PostLoadObjects runs only after this check.
        if (!top || FindLoadedObject(storedId) != top)
            ThrowBaseException(CBaseException::kUnexpectedData);
        PostLoadObjects(stream);
        // A good read forgets the last reported state, so a failure after it is told to the user
        // again, even from the workshop.
        m_reportedBody.clear();
        return top;
    } catch (const CBaseError& error) {
        // Cleanup comes before the message box, so the partly loaded state is dealt with before
        // the user is asked anything.
        CleanupAfterStreamFailure(nullptr);
        QString reason;
        error.GetErrorMessage(reason);
        ReportUnreadableBody(DamagedBodyText(path, reason), reader);
    } catch (...) {
        // Exceptions outside the CBaseError family take the same path, but there is no reason to
        // quote, so the message names the file alone.
        CleanupAfterStreamFailure(nullptr);
        ReportUnreadableBody(DamagedBodyText(path, QString()), reader);
    }
    return nullptr;
}

// Counts by really loading the body and then disposing of it. The two guards are locals that last
// until the return, so they cover the disposal as well as the load. Batch updating is switched on
// before loading and off once the objects are gone. An unreadable body gives 0, because Take
// ignores null.
int CFctWizardMacro::CountBlocks()
{
    DisableControlNbMaxInstancesReached noLimits;
    InhibSlotCounting noSlots;
    IFctDocument* document = GetActiveProjetDoc();
    if (document)
        document->SetBatchUpdating(true);
    ClearLoadMessages();
    CFctWizardBody body;
    body.Take(LoadMacroData(BodyReader::kWorkshop));
    const int count = static_cast<int>(body.Graphics().size());
    body.Dispose();
    if (document)
        document->SetBatchUpdating(false);
    return count;
}

// Hands the first block graphic to the caller, who then owns it. Returns null when the body cannot
// be read or holds no block graphic.
CBaseObjet* CFctWizardMacro::CreateBlock()
{
    CFctWizardBody body;
    body.Take(LoadMacroData());
    if (body.Graphics().empty())
        return nullptr;
    return body.Release(body.Graphics().front());
}

int CFctWizardMacro::RunDialog(CBaseGestObjet& receiver)
{
    IFctLibraryHost* host = GetFctLibraryHost();
    return host ? host->RunMacroWizardDialog(*this, receiver) : 0;
}

// --- Timer wizard ----------------------------------------------------------------

namespace {
constexpr std::uint16_t kTimerTypes[] = {91, 92, 93, 94};
}

CFctWizardTimer::CFctWizardTimer(CBaseObjet* tab) : CFctBaseWizard(kTimerWizardId)
{
    SetContext(tab);
    for (std::uint16_t type : kTimerTypes)
        AddType(type);
}

int CFctWizardTimer::RunDialog(CBaseGestObjet& receiver)
{
    IFctLibraryHost* host = GetFctLibraryHost();
    return host ? host->RunTimerWizardDialog(*this, receiver) : 0;
}

QString CFctWizardTimer::GetTooltip()
{
    return FormatText(LoadResString(kTextTimersTooltip), {});
}

k52::platform::PictureHandle CFctWizardTimer::GetBitmap()
{
    // One picture is shared by all timer wizards and loaded at first use. While it is still null,
    // each call tries again, so asking before the resources exist does no lasting harm.
    static k52::platform::PictureHandle picture;
    if (picture.IsNull()) {
        if (IFctResources* resources = GetFctResources())
            picture = resources->LoadPictureFile(LoadResString(kTextTimersPicture));
    }
    return picture;
}
