// The palette's view of the program model: the palette models and wizards
// of a tab, with the states the active document gives them.
#include "toolbars/IhmPaletteSource.h"

#include "base/BaseAbonne.h"
#include "base/BaseException.h"
#include "base/BaseLoader.h"
#include "dev/DevBarre.h"
#include "dnd/IhmDragSource.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "dev/DevBarrePersonnalisee.h"
#include "fct/FctGestModele.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctMacroList.h"
#include "fct/FctWizardFolder.h"
#include "fct/FctServices.h"
#include "fct/FctWizard.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxObjet.h"
#include "gfx/GfxWizard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr std::int32_t kButtonWizard = 2;
constexpr qsizetype kFormatOffset = 16;

// The export writes the dropped macro as a drag writes it: the dropped
// selection, which holds that one block.
class DroppedMacroBody : public IFctDragSource {
public:
    // Keeps references only, so the source and the selection must outlive this object; it is made
    // on the stack around one export call.
    DroppedMacroBody(CIhmDragSource& source, CBaseObjet& selection) : m_source(source), m_selection(selection) {}
    // The object the export names is ignored and the held selection is written in its place.
    bool WriteDragData(CBaseBuffer& stream, CBaseObjet*, std::uint32_t totalSize, std::uint8_t purpose) override
    {
        return m_source.WriteDragData(stream, &m_selection, totalSize, purpose);
    }

private:
    CIhmDragSource& m_source;
    CBaseObjet& m_selection;
};

// The loaded selection and what it reaches, read for the palette.
void Classify(CBaseObjet& top, sPaletteDrop& drop, CFctMacro*& macro)
{
    // For a top object that is not a selection, the anchor and content kind keep their defaults.
    if (auto* selection = dynamic_cast<CGfxGestSelection*>(&top)) {
        drop.anchor = selection->GetAnchor();
        drop.contentKind = selection->GetContentKind();
    }
    // The selection's frames and what they follow, at any depth.
    CBaseGestObjet reached;
    // A block reached from two frames must count once, as LoadDrop exports only when the count is
    // exactly one.
    reached.SetAllowDuplicates(false);
    // The loop runs over a copy of the frame list, so it does not depend on the list staying
    // unchanged while followers are collected.
    if (auto* list = dynamic_cast<CBaseGestObjet*>(&top))
        for (CBaseObjet* frame : std::vector<CBaseObjet*>(list->Elements().begin(), list->Elements().end())) {
            reached.Add(frame);
            CollectAbonnes(frame, reached, kAbonneAllLevels, 0);
        }
    CFctGestModele& models = CFctGestModele::Instance();
    for (CBaseObjet* object : reached.Elements()) {
        // Only function graphics are asked for their block. What gives no block is tested as a
        // wizard instead.
        if (CFctBase* block = object->GetKind() == kKindGfxFonction ? BlockOfGraphic(object) : nullptr) {
            ++drop.blocks;
            // A macro is taken before the model lookup, so it never fills drop.model. When several
            // macros are reached, the last one sets the identifier and the pointer.
            if (auto* dropped = dynamic_cast<CFctMacro*>(block)) {
                macro = dropped;
                drop.macro = true;
                CFctMacroDef* definition = dropped->GetMacroDef();
                drop.macroIdentifier = definition ? definition->GetIdentifier() : QString();
            } else if (CFctBase* model = models.FindByType(block->GetType())) {
                drop.model = model;
                drop.modelNumber = block->GetType();
            }
        } else if (auto* wizard = dynamic_cast<CGfxWizard*>(object)) {
            // The number is kept even when the library knows no such wizard, so the caller can
            // still tell what was dropped.
            drop.wizard = models.FindWizard(wizard->GetWizardId());
            drop.wizardNumber = wizard->GetWizardId();
        }
    }
    // The list only borrowed these objects; they stay with the loaded selection until Release
    // deletes them.
    reached.RemoveAll();
    // A macro without a definition does not count as one. Callers rely on this: when drop.macro is
    // true, the macro pointer is set and has a definition, which ExportDroppedMacro uses without a
    // test.
    if (drop.macro && !macro->GetMacroDef())
        drop.macro = false;
}

// Deletes a loaded selection: its frames, then the graphics they follow
// (which take their pins and labels along) with their blocks, a macro's
// definition included.
void Release(CBaseObjet* top)
{
    // Everything to delete is gathered first, because a frame's followers can no longer be asked
    // for once the frame is gone.
    std::vector<CBaseObjet*> frames;
    std::vector<CBaseObjet*> graphics;
    if (auto* list = dynamic_cast<CBaseGestObjet*>(top)) {
        frames.assign(list->Elements().begin(), list->Elements().end());
        for (CBaseObjet* frame : frames) {
            CBaseGestObjet followers;
            CollectAbonnes(frame, followers, gfx::kDirectFollowers, 0);
            // Two frames may lead to the same graphic, so each is noted once and deleted once.
            // Selections are passed over here, since the top one is deleted at the end.
            for (CBaseObjet* follower : followers.Elements())
                if (follower->GetKind() != BaseKind::kGfxSelection &&
                    std::find(graphics.begin(), graphics.end(), follower) == graphics.end())
                    graphics.push_back(follower);
            followers.RemoveAll();
        }
        // Emptied before the frames are deleted, so that the list does not hold dead pointers when
        // it is deleted itself.
        list->RemoveAll();
    }
    for (CBaseObjet* frame : frames)
        delete frame;
    for (CBaseObjet* graphic : graphics) {
        // A graphic with a block is disposed of together with that block; a plain delete is for
        // those without one, such as a wizard's square.
        if (BlockOfGraphic(graphic))
            DisposeBlockGraphic(graphic);
        else
            delete graphic;
    }
    delete top;
}

// The one place that holds the dialog, made on first use so that it can be set at any time. While
// it is empty, CanReconfigure answers false and Configure fails.
MacroReconfigurationDialog& ReconfigurationDialog()
{
    static MacroReconfigurationDialog dialog;
    return dialog;
}

// The body of a library macro: its selection and macro block, released
// with it.
class CLibraryMacroBody : public IIhmMacroBody {
public:
    // Takes over the selection and deletes it in the destructor. The macro is part of that
    // selection and dies with it, while the writer is borrowed and must outlive this object.
    CLibraryMacroBody(CBaseObjet* top, CFctMacro& macro, CIhmDragSource& writer)
        : m_top(top), m_macro(macro), m_writer(writer)
    {
    }
    ~CLibraryMacroBody() override { Release(m_top); }
    // A copy would release the same selection a second time.
    CLibraryMacroBody(const CLibraryMacroBody&) = delete;
    CLibraryMacroBody& operator=(const CLibraryMacroBody&) = delete;

    bool Configure(bool silent) override
    {
        const MacroReconfigurationDialog& dialog = ReconfigurationDialog();
        CFctMacroDef* definition = m_macro.GetMacroDef();
        // Fails without a dialog or a definition; otherwise the result is the dialog's own. The
        // silent flag is passed on for the dialog to honour.
        return dialog && definition && dialog(GetActiveProjetDoc(), *definition, silent);
    }
    QString Identifier() override
    {
        CFctMacroDef* definition = m_macro.GetMacroDef();
        return definition ? definition->GetIdentifier() : QString();
    }
    bool Export(QString& error) override
    {
        CFctMacroDef* definition = m_macro.GetMacroDef();
        // The error text is left as it was in this case, so a caller cannot count on finding a
        // reason in it.
        if (!definition)
            return false;
        // Made for this call alone: the export writes the whole selection through it, as it does
        // for a dropped macro.
        DroppedMacroBody body(m_writer, *m_top);
        return definition->ExportToWizardFolder(&m_macro, body, error);
    }

private:
    CBaseObjet* m_top;
    CFctMacro& m_macro;
    CIhmDragSource& m_writer;
};

// A library macro's files in a private temporary folder, with what the
// macro list said of it.
class CKeptLibraryMacro : public IIhmKeptMacro {
public:
    // Copies all it needs from the wizard and keeps no pointer to it, so the kept macro can still
    // be put back after DestroyMacro has removed the wizard.
    explicit CKeptLibraryMacro(CFctWizardMacro& wizard) : m_folder(wizard.GetFolder())
    {
        if (const CFctMacroDescription* listed = CFctMacroList::Instance().FindByKey(wizard.GetWizardId())) {
            m_identifier = listed->identifier;
            m_name = listed->name;
            m_blockCount = listed->blockCount;
            m_enabled = listed->enabled;
        } else {
            // The list has no entry, so the names come from the wizard itself, and the block count
            // and enabled mark keep their default of 1.
            m_identifier = GetWizardSortName(wizard);
            wizard.GetTitle(m_name);
        }
    }
    // Copies the folder's files; false when one of them could not be.
    bool Keep()
    {
        const QDir folder(m_folder);
        if (!m_copy.isValid() || !folder.exists())
            return false;
        // Subfolders and symbolic links are left out, so neither comes back with PutBack.
        const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        // Stops at the first file that cannot be copied. A folder without files counts as kept.
        return std::ranges::all_of(files, [this](const QFileInfo& file) {
            return QFile::copy(file.filePath(), m_copy.filePath(file.fileName()));
        });
    }
    // Files first, then the library entry, then its details: the macro is not listed until its
    // files are back. An early return hands over an answer without a wizard, and files already
    // copied stay in the folder.
    sLibraryMacro PutBack() override
    {
        sLibraryMacro offered;
        if (!QDir().mkpath(m_folder))
            return offered;
        const QDir copy(m_copy.path());
        for (const QString& name : copy.entryList(QDir::Files | QDir::Hidden))
            if (!CopyFileReplace(copy.filePath(name), QDir(m_folder).filePath(name), false))
                return offered;
        offered.key = AddLibraryMacro(m_folder, m_identifier, m_name);
        if (offered.key == 0)
            return offered;
        // The call above is given just the folder and the names, so the block count and enabled
        // mark are written to the new entry here.
        if (CFctMacroDescription* listed = CFctMacroList::Instance().FindByKey(offered.key)) {
            listed->blockCount = m_blockCount;
            listed->enabled = m_enabled;
        }
        // Looked up by the new key, as the wizard that was kept may no longer exist.
        offered.wizard = CFctGestModele::Instance().FindWizard(offered.key);
        offered.enabled = m_enabled != 0;
        offered.identifier = m_identifier;
        return offered;
    }

private:
    QString m_folder;
    QTemporaryDir m_copy;
    QString m_identifier;
    QString m_name;
    int m_blockCount = 1;
    int m_enabled = 1;
};

// A macro dropped on the macro tab joins the library, unless its identifier
// is empty or already there.
void ExportDroppedMacro(CBaseObjet& selection, CFctMacro& macro, CIhmDragSource& exporter, CIhmProjetDoc* document,
                        sPaletteDrop& drop)
{
    // Trimmed for the checks, so an identifier of blanks is refused like an empty one;
    // drop.macroIdentifier keeps its blanks.
    const QString identifier = drop.macroIdentifier.trimmed();
    if (identifier.isEmpty() || CFctMacroList::Instance().HasName(identifier)) {
        // Tells the caller that the name was the obstacle; an export that was tried and failed
        // shows in drop.exported and drop.exportError instead.
        drop.identifierRefused = true;
        return;
    }
    // Blocks ignore the disconnections of the export meanwhile.
    if (document)
        document->SetBuildingMacro(true);
    DroppedMacroBody body(exporter, selection);
    drop.exported = macro.GetMacroDef()->ExportToWizardFolder(&macro, body, drop.exportError);
    if (document)
        document->SetBuildingMacro(false);
}

class CModelPaletteSource : public IIhmPaletteSource {
public:
    // Gathers the tab's blocks and wizards, lets the active document set their states, and then
    // turns them into entries, blocks first. Without a document the states are those left by an
    // earlier call.
    std::vector<sPaletteEntry> EntriesOf(CDevBarreFonctionsOnglet& tab) override
    {
        CFctGestModele& models = CFctGestModele::Instance();
        CBaseGestObjet blocks;
        CBaseGestObjet wizards;
        models.CollectByBar(blocks, &tab, tab.type != CDevBarreFonctionsOnglet::kUser);
        // The wizards that this tab owns, user tabs included.
        for (CBaseObjet* element : models.GetWizardList().Elements())
            if (auto* wizard = dynamic_cast<CFctBaseWizard*>(element); wizard && wizard->HasOwner(&tab))
                wizards.Add(wizard);
        // The document takes out what it may not be offered.
        if (IFctDocument* document = GetActiveProjetDoc()) {
            // Has to run before the entries are made, because their hidden marks are read from
            // these states.
            models.UpdatePaletteStates(blocks, document);
            models.UpdateWizardStates(wizards, document);
        }
        std::vector<sPaletteEntry> entries;
        for (CBaseObjet* element : blocks.Elements()) {
            auto* block = dynamic_cast<CFctBase*>(element);
            if (!block)
                continue;
            sPaletteEntry entry;
            entry.object = block;
            entry.number = block->GetType();
            // A hidden block still gets an entry, with the mark set; it is up to the caller to
            // leave it out. Only the value 1 hides.
            entry.hidden = block->GetRemoved() == 1;
            entry.caption = entry.tooltip = block->GetName();
            entry.picture = block->GetIconBitmap();
            entries.push_back(entry);
        }
        for (CBaseObjet* element : wizards.Elements()) {
            auto* wizard = dynamic_cast<CFctBaseWizard*>(element);
            if (!wizard)
                continue;
            // Unlike a block, a wizard gets no caption, only a tooltip and a picture.
            sPaletteEntry entry;
            entry.object = wizard;
            entry.wizard = true;
            entry.number = wizard->GetWizardId();
            entry.hidden = !wizard->IsOffered();
            entry.tooltip = wizard->GetTooltip();
            entry.picture = wizard->GetBitmap();
            entries.push_back(entry);
        }
        return entries;
    }

    bool IsAvailable(CBaseObjet* object) override
    {
        if (auto* block = dynamic_cast<CFctBase*>(object))
            return !block->IsUnavailable();
        if (auto* wizard = dynamic_cast<CFctBaseWizard*>(object))
            return wizard->IsOffered();
        // Null and objects of other types end here, as a dynamic_cast of null gives null.
        return false;
    }

    bool IsMacroModel(CBaseObjet* object) override
    {
        auto* block = dynamic_cast<CFctBase*>(object);
        return block && block->GetFamily() == kFamilyMacro;
    }

    QString NameOf(CBaseObjet* object) override
    {
        auto* macro = dynamic_cast<CFctWizardMacro*>(object);
        QString name;
        // Only macro wizards have a name here; other objects give an empty one, while IdentifierOf
        // answers for any wizard.
        if (macro)
            macro->GetTitle(name);
        return name;
    }

    QString IdentifierOf(CBaseObjet* object) override
    {
        auto* wizard = dynamic_cast<CFctBaseWizard*>(object);
        return wizard ? GetWizardSortName(*wizard) : QString();
    }

    // Drops the tab from the object's owners; the model itself stays in the library and on its
    // other tabs.
    void ForgetTab(CBaseObjet* object, CDevBarreFonctionsOnglet& tab) override
    {
        if (auto* block = dynamic_cast<CFctBase*>(object))
            block->RemoveOwner(&tab);
        else if (auto* wizard = dynamic_cast<CFctBaseWizard*>(object))
            wizard->RemoveOwner(&tab);
    }

    // Removes the buttons, the folder, the list entry and at last the wizard. The order matters,
    // since the earlier steps still read from the wizard.
    void DestroyMacro(CBaseObjet* object) override
    {
        auto* macro = dynamic_cast<CFctWizardMacro*>(object);
        if (!macro)
            return;
        // Read now, because the steps below need both after parts of the macro are gone.
        const std::uint16_t number = macro->GetWizardId();
        const QString identifier = GetWizardSortName(*macro);
        // Its buttons on the user tabs go first.
        for (const auto& tab : GetDevBarrePersonnalisee().Onglets()) {
            // A button may be stored under the identifier or under the number, so both are tested
            // and both are removed.
            if (tab->HasWizardBouton(identifier, kButtonWizard) || tab->HasBouton(number, kButtonWizard)) {
                macro->RemoveOwner(tab.get());
                tab->RemoveWizardBouton(identifier, kButtonWizard);
                tab->RemoveBouton(number, kButtonWizard);
            }
        }
        // Only a real macro folder of the library is ever deleted.
        QString folder = macro->GetFolder();
        // Strips trailing separators, so "Macros/ABC//" becomes "Macros/ABC" and ends with the
        // folder's name.
        while (folder.endsWith(u'/') || folder.endsWith(u'\\'))
            folder.chop(1);
        // With an invalid identifier the files stay on disk, but the list entry and the wizard are
        // still removed.
        if (IsValidMacroIdentifier(identifier))
            RemoveWizardFolder(folder);
        // Its own entry: another entry may show the same identifier.
        CFctMacroList::Instance().Remove(number);
        CFctGestModele::Instance().RemoveWizard(macro);
    }

    // Loads the dropped objects, describes them, exports a lone macro when an exporter is given,
    // and deletes them again. The caller gets only the description.
    sPaletteDrop LoadDrop(CBaseBuffer& stream, CIhmDragSource* exporter) override
    {
        sPaletteDrop drop;
        auto* document = dynamic_cast<CIhmProjetDoc*>(GetActiveProjetDoc());
        // Lives until the method returns, so it covers the loading, the export and the release.
        DisableControlNbMaxInstancesReached noLimits;
        ClearLoadMessages();
        CBaseObjet* top = nullptr;
        {
            // They may not enter the document's program or views meanwhile:
            // the document's drop-in-progress mark.
            TransferLoading loading(document);
            try {
                std::uint32_t storedId = 0;
                top = LoadObject(stream, storedId);
                LoadObjects(stream, kLoadModeEditView, document);
                // The identifier stored in the stream must lead back to the top object. If not,
                // what was loaded is cleaned up and an empty description is returned.
                if (!top || FindLoadedObject(storedId) != top) {
                    CleanupLoadedObjects();
                    return drop;
                }
                // Runs once all objects are loaded and the top one is confirmed, while the loading
                // mark is still in place.
                PostLoadObjects(stream);
            } catch (const CBaseError&) {
                CleanupLoadedObjects();
                // Passed on after the cleanup, so a caller must expect a CBaseError from a damaged
                // stream.
                throw;
            }
        }
        CFctMacro* macro = nullptr;
        Classify(*top, drop, macro);
        // Without an exporter the drop is only described. A macro dropped along with other blocks
        // is not exported.
        if (exporter && drop.macro && drop.blocks == 1)
            ExportDroppedMacro(*top, *macro, *exporter, document, drop);
        // Comes after the export, which still writes from these objects. The model and wizard in
        // the answer belong to the library and outlive this.
        Release(top);
        return drop;
    }

    bool BelongsTo(CBaseObjet* object, CDevBarreFonctionsOnglet& tab) override
    {
        if (auto* block = dynamic_cast<CFctBase*>(object))
            return block->HasOwner(&tab);
        auto* wizard = dynamic_cast<CFctBaseWizard*>(object);
        return wizard && wizard->HasOwner(&tab);
    }

    void JoinTab(CBaseObjet* object, CDevBarreFonctionsOnglet& tab) override
    {
        if (auto* block = dynamic_cast<CFctBase*>(object))
            block->AddOwner(&tab);
        else if (auto* wizard = dynamic_cast<CFctBaseWizard*>(object))
            wizard->AddOwner(&tab);
    }

    sLibraryMacro LibraryMacro(const QString& identifier) override
    {
        sLibraryMacro found;
        CFctMacroList& list = CFctMacroList::Instance();
        // A key of 0 stands for not found, and an empty identifier is not even looked up.
        found.key = identifier.isEmpty() ? 0 : list.FindKeyByName(identifier);
        if (found.key == 0)
            return found;
        found.identifier = identifier;
        found.wizard = CFctGestModele::Instance().FindWizard(found.key);
        const CFctMacroDescription* entry = list.FindByKey(found.key);
        // The entry is tested as well, so a key without a description counts as not enabled.
        found.enabled = entry && entry->enabled != 0;
        return found;
    }

    bool CanReconfigure() override { return static_cast<bool>(ReconfigurationDialog()); }

    // Reads the format from the head of the macro's body file without loading the macro. The
    // answer is -1 for another kind of object, a file that cannot be opened, or a head that does
    // not match.
    int StoredFormat(CBaseObjet* wizard) override
    {
        auto* macro = dynamic_cast<CFctWizardMacro*>(wizard);
        QFile body(macro ? macro->GetBodyFile() : QString());
        if (!macro || !body.open(QIODevice::ReadOnly))
            return -1;
        // Length, instance, main window, then 1 4 0 4 and the format.
        const QByteArray head = body.read(kFormatOffset + 1);
        // Bytes 12 to 15 must hold the marker and byte 16 the format, so a file of 16 bytes is too
        // short. The marker's length is given because it contains a zero byte, which would
        // otherwise end it.
        if (head.size() <= kFormatOffset || head.mid(kFormatOffset - 4, 4) != QByteArray("\x01\x04\x00\x04", 4))
            return -1;
        // Made unsigned first, so a byte of 255 gives 255 and cannot be mistaken for the -1 of a
        // failure.
        return static_cast<std::uint8_t>(head[kFormatOffset]);
    }

    std::unique_ptr<IIhmMacroBody> LoadMacroBody(CBaseObjet* wizard, CIhmDragSource& writer, bool silent) override
    {
        auto* macroWizard = dynamic_cast<CFctWizardMacro*>(wizard);
        CBaseObjet* top = macroWizard ? macroWizard->LoadMacroData(silent ? CFctWizardMacro::BodyReader::kWorkshop
                                                                          : CFctWizardMacro::BodyReader::kPerson)
                                      : nullptr;
        // Covers both an object that is no macro wizard and a body that could not be loaded.
        if (!top)
            return nullptr;
        sPaletteDrop content;
        CFctMacro* macro = nullptr;
        Classify(*top, content, macro);
        // A selection without a macro that has a definition is of no use here, and it must be
        // released as nobody else owns it.
        if (!content.macro) {
            Release(top);
            return nullptr;
        }
        // From here the returned body owns the selection and releases it when it is destroyed.
        return std::make_unique<CLibraryMacroBody>(top, *macro, writer);
    }

    std::unique_ptr<IIhmKeptMacro> KeepMacro(CBaseObjet* wizard) override
    {
        auto* macro = dynamic_cast<CFctWizardMacro*>(wizard);
        if (!macro)
            return nullptr;
        auto kept = std::make_unique<CKeptLibraryMacro>(*macro);
        // If a file could not be copied, the half-filled object is dropped, and its temporary
        // folder goes with it.
        return kept->Keep() ? std::move(kept) : nullptr;
    }

    CGfxObjet* CreateDragGraphic(CBaseObjet* object) override
    {
        // A block model drags its block's graphic; a wizard drags the square
        // that stands for it, which the drop on a diagram expands through the
        // wizard's dialog.
        if (auto* block = dynamic_cast<CFctBase*>(object))
            return dynamic_cast<CGfxObjet*>(block->CreateGfxFonction());
        if (auto* wizard = dynamic_cast<CFctBaseWizard*>(object)) {
            // A new graphic that carries only the wizard's number; it is not kept here, so it is
            // left to the caller.
            auto* graphic = new CGfxWizard;
            graphic->SetWizardId(wizard->GetWizardId());
            return graphic;
        }
        return nullptr;
    }
};

}  // namespace

void SetMacroReconfigurationDialog(MacroReconfigurationDialog dialog)
{
    // Replaces any earlier dialog. Setting an empty one turns reconfiguration off.
    ReconfigurationDialog() = std::move(dialog);
}

IIhmPaletteSource& GetModelPaletteSource()
{
    // One shared instance, made at the first call; the class has no fields, so nothing is carried
    // from one caller to another.
    static CModelPaletteSource source;
    return source;
}
