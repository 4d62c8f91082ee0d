/*
 * Builds synthetic block models, answers blocks from scripted fakes and wires both into the test
 * fixture. A fake appends what it is asked to public members and answers from fields the test sets
 * beforehand, so a test arranges, acts and then reads the same object. SetUp resets the process
 * state and installs the fakes; a test that needs a document calls ActivateDocument afterwards.
 * TearDown frees the models of the block types used and withdraws the fakes before the fixture's
 * members are destroyed.
 */
#include "FctTestSupport.h"

#include "base/BaseBuffer.h"
#include "base/BaseProcess.h"
#include "base/BaseUserInteraction.h"

#include <algorithm>
#include <cstring>

// --- TestModel ------------------------------------------------------------

namespace {

// Clears the whole field first, so the bytes after the name are zero and a long name is cut with a
// terminator kept: "ABCDEFGH" in a field of 4 becomes "ABC". The size must be at least 1.
void SetName(char* field, std::size_t size, const char* name)
{
    std::memset(field, 0, size);
    std::strncpy(field, name, size - 1);
}

}  // namespace

// Zeroing the record gives the pin counts their start at 0, which Input, Output, Ps and Param rely
// on when they pick the next slot.
TestModel::TestModel(const char* name, std::uint16_t type) : m_record(std::make_shared<BlockModelRecord>())
{
    std::memset(m_record.get(), 0, sizeof(BlockModelRecord));
    SetName(m_record->name, sizeof(m_record->name), name);
    m_record->typeCode = type;
    m_record->instanceFlag = 1;
}

// The old count is the slot and the raised count includes the new pin, so the order of calls is
// the order of pins: the first call fills inputs[0] and leaves inputCount at 1.
TestModel& TestModel::Input(const char* name, std::int32_t kind)
{
    BlockPinDescriptor& pin = m_record->inputs[m_record->inputCount++];
    SetName(pin.name, sizeof(pin.name), name);
    pin.kind = kind;
    return *this;
}

TestModel& TestModel::Output(const char* name, std::int32_t kind)
{
    BlockOutputDescriptor& pin = m_record->outputs[m_record->outputCount++];
    SetName(pin.name, sizeof(pin.name), name);
    pin.kind = kind;
    return *this;
}

// Unlike Input and Output, this also sets the default value and the precision, which otherwise
// stay 0 from the constructor.
TestModel& TestModel::Ps(const char* name, std::int32_t kind, std::int32_t defaultValue, std::uint8_t precision)
{
    BlockPinDescriptor& pin = m_record->ps[m_record->psCount++];
    SetName(pin.name, sizeof(pin.name), name);
    pin.kind = kind;
    pin.defaultValue = defaultValue;
    pin.precision = precision;
    return *this;
}

TestModel& TestModel::Param(const char* name, std::int32_t kind, std::int32_t defaultValue, std::uint8_t precision)
{
    BlockPinDescriptor& pin = m_record->parameters[m_record->parameterCount++];
    SetName(pin.name, sizeof(pin.name), name);
    pin.kind = kind;
    pin.defaultValue = defaultValue;
    pin.precision = precision;
    return *this;
}

TestModel& TestModel::Version(std::uint8_t major, std::uint8_t minor)
{
    m_record->versionMajor = major;
    m_record->versionMinor = minor;
    return *this;
}

TestModel& TestModel::Options(std::uint8_t at126935, std::uint8_t at126936, std::uint8_t at126937)
{
    m_record->option1 = at126935;
    m_record->option2 = at126936;
    m_record->option3 = at126937;
    return *this;
}

TestModel& TestModel::InstanceFlag(std::uint32_t flag)
{
    m_record->instanceFlag = flag;
    return *this;
}

// Stores a copy of the record, so pins added to the model afterwards do not reach the source until
// it is provided again; a second call for the same type replaces the first. The key is the type
// given here, not the typeCode in the record. The const_cast only reaches the non-const accessor,
// and the record is just read.
void FakeModelSource::Provide(std::uint16_t type, const TestModel& model)
{
    m_models[type] = std::make_shared<BlockModelRecord>(const_cast<TestModel&>(model).Record());
}

// Logs the request before the lookup, so types without a model show up in asked too. A miss
// returns 0 and leaves the buffer as it was; a hit fills a whole BlockModelRecord, which the
// buffer must have room for.
int FakeModelSource::GetModele(std::uint16_t type, BlockModelRecord* buffer)
{
    asked.push_back(type);
    const auto found = m_models.find(type);
    if (found == m_models.end())
        return 0;
    std::memcpy(buffer, found->second.get(), sizeof(BlockModelRecord));
    return 1;
}

// --- Models of the test types ---------------------------------------------

namespace {

// A function-local static is built on first use, so registering works however early the first test
// block is constructed.
std::set<void (*)()>& ModelCleanups()
{
    static std::set<void (*)()> cleanups;
    return cleanups;
}

}  // namespace

// The set keeps one entry per function, so a test that builds twenty blocks of one type still has
// that type cleaned once.
void RegisterModelCleanup(void (*cleanup)())
{
    ModelCleanups().insert(cleanup);
}

// Each cleanup builds a block of its type, and that block's constructor registers the same cleanup
// again, so the registry changes while this runs.
void FreeTestModels()
{
    // Looping over a copy keeps the registrations made during the loop out of the iteration.
    const std::set<void (*)()> cleanups = ModelCleanups();
    ModelCleanups().clear();
    for (auto cleanup : cleanups)
        cleanup();
    // Drops the entries the cleanups have just put back; left in, they would make the next test
    // clean up types it never used.
    ModelCleanups().clear();
}

// --- Document parts -------------------------------------------------------

bool FakeMonitor::Force(const FctForceRecord& record)
{
    // Recorded before the outcome is decided, so a forcing that is given up still appears in the
    // list.
    forced.push_back(record);
    if (clearFlagOnForce)
        forcingEnabled = false;
    // The answer depends on givenUp alone: with clearFlagOnForce set and givenUp false, the call
    // succeeds although forcing is disabled when it returns.
    return !givenUp;
}

// A request for another part is counted but leaves the buffer untouched. For the whole image the
// buffer must hold image.size() bytes.
void FakeMonitor::GetData(std::uint8_t* buffer, int part)
{
    ++getDataCalls;
    if (part == kFctMonitorImageWhole)
        std::memcpy(buffer, image.data(), image.size());
}

// Mirrors GetData: the call is counted for any part, but the stored image changes only when the
// whole image is sent.
void FakeMonitor::SetData(const std::uint8_t* buffer, int part)
{
    ++setDataCalls;
    if (part == kFctMonitorImageWhole)
        std::memcpy(image.data(), buffer, image.size());
}

// Passing null as the exception excludes no block, so both searches share one matching rule.
CFctBase* FakeBlockList::FindFonction(std::uint16_t number, std::uint16_t mask)
{
    return FindOtherFonction(number, mask, nullptr);
}

// Only the bits set in the mask are compared, and the first match in list order wins: with mask
// 0x00FF, a search for 0x0105 finds a block numbered 0x0205. A mask of 0 matches the first block
// that is not the exception.
CFctBase* FakeBlockList::FindOtherFonction(std::uint16_t number, std::uint16_t mask, const CFctBase* except)
{
    for (CFctBase* block : blocks) {
        if (block != except && (block->GetNumber() & mask) == (number & mask))
            return block;
    }
    return nullptr;
}

// Searches by address, not by content, over each block's kInstanceMaxInputs slots rather than just
// the pins in use. The index is written only on a match, so callers must test the returned block
// first.
CFctBase* FakeBlockList::FindByInputCell(const E_CNX* cell, int* index)
{
    for (CFctBase* block : blocks) {
        for (int i = 0; i < kInstanceMaxInputs; ++i) {
            // The null test keeps a null cell from matching a slot for which the block itself
            // returns null.
            if (cell && block->GetInputCell(i) == cell) {
                *index = i;
                return block;
            }
        }
    }
    return nullptr;
}

// Same search as FindByInputCell over the output records: a null record finds nothing and leaves
// the index alone.
CFctBase* FakeBlockList::FindByOutputRecord(const S_CNX* record, int* index)
{
    for (CFctBase* block : blocks) {
        for (int i = 0; i < kInstanceMaxOutputs; ++i) {
            if (record && block->GetOutputRecord(i) == record) {
                *index = i;
                return block;
            }
        }
    }
    return nullptr;
}

// Same search again over the PS records, with the index counted within the block's own PS slots.
CFctBase* FakeBlockList::FindByPsRecord(const PS_CNX* record, int* index)
{
    for (CFctBase* block : blocks) {
        for (int i = 0; i < kInstanceMaxPs; ++i) {
            if (record && block->GetPsRecord(i) == record) {
                *index = i;
                return block;
            }
        }
    }
    return nullptr;
}

// Keeps the table and controller as bare addresses, so a test can check which ones were passed but
// not what they held at the time. The status is written whatever the answer is.
int FakeMonitoringBridge::WriteParam(int destination, BlockInstance** table, std::uint8_t* image,
                                     std::uint16_t* status, const void* controller)
{
    writeParamDestinations.push_back(destination);
    lastTable = table;
    lastController = controller;
    // Read before the next line overwrites it, so the test sees the byte the caller put there.
    imageFirstByteSeen = image[0];
    image[0] = imageFirstByteWritten;
    *status = 0x55;
    return answer;
}

// Reads carry no value, so the recorded call has 0 in that field, and an expected call must have 0
// there as well. The value handed back is readValue for every output and index.
int FakeMonitoringBridge::ReadImageValue(std::uint8_t output, int imageIndex, int kind, std::int32_t* value)
{
    imageReads.push_back({output, imageIndex, kind, 0});
    *value = readValue;
    return answer;
}

// Only records the call: a later ReadImageValue still gives readValue, not what was written here.
int FakeMonitoringBridge::WriteImageValue(std::uint8_t output, int imageIndex, int kind, std::int32_t value)
{
    imageWrites.push_back({output, imageIndex, kind, value});
    return answer;
}

// A kind that is not enabled gets null and is not counted. Otherwise the unit is allocated here
// and belongs to the caller until CloseUnit deletes it.
IFctTraceUnit* FakeTrace::OpenUnit(int kind)
{
    if (!enabledKinds.count(kind))
        return nullptr;
    ++opened;
    return new FakeTraceUnit;
}

// Takes back a non-null unit made by OpenUnit; the cast and the delete both depend on that.
void FakeTrace::CloseUnit(IFctTraceUnit* unit)
{
    ++closed;
    auto* fake = static_cast<FakeTraceUnit*>(unit);
    // The items are copied out before the unit is deleted, so tests can read them afterwards.
    closedUnits.push_back(fake->items);
    delete fake;
}

// Answers at once without calling any page. The page pointers are copied into the script for
// inspection, and the script does not own them.
int ScriptedDialog::RunForBlock(CFctBase*, const QString& title, ParamPageSet& pages)
{
    ++m_script.runs;
    m_script.pagesOnly = false;
    m_script.title = title;
    m_script.pages.assign(pages.pages, pages.pages + pages.count);
    m_script.pageCount = pages.count;
    return m_script.answer;
}

// Records the same things as RunForBlock; pagesOnly tells a test which of the two ran last.
int ScriptedDialog::RunPagesOnly(CFctBase*, const QString& title, ParamPageSet& pages)
{
    ++m_script.runs;
    m_script.pagesOnly = true;
    m_script.title = title;
    m_script.pages.assign(pages.pages, pages.pages + pages.count);
    m_script.pageCount = pages.count;
    return m_script.answer;
}

// Sets only the title and the library page, so pagesOnly, pages and pageCount keep what an earlier
// run left.
int ScriptedDialog::RunForBlockWithLibraryPage(CFctBase*, const QString& title, const FctMetierPage& page)
{
    ++m_script.runs;
    m_script.title = title;
    m_script.libraryPage = page.widget;
    return m_script.answer;
}

// Returns null unless the test has set makesMetierPages. Otherwise it copies kMetierInfosSize
// bytes, so infos must point to at least that many.
std::unique_ptr<IFctPage> FakeHost::CreateMetierPage(const std::uint8_t* infos)
{
    if (!makesMetierPages)
        return nullptr;
    lastMetierInfos.assign(infos, infos + kMetierInfosSize);
    auto page = std::make_unique<ScriptedPage>();
    // Copied at creation, so changing metierPageValues later affects only pages made after that.
    page->paramsToStore = metierPageValues;
    return page;
}

// Overwrites only the entries named in the map: {2 -> 50} sets Entries[2].Val to 50 and leaves the
// others as they came. The keys must be valid indexes of Entries.
void ScriptedPage::StoreParams(ParamBlock& block)
{
    for (const auto& [index, value] : paramsToStore)
        block.Entries[index].Val = value;
}

void ScriptedPage::StoreValues(OutputValueBlock& values)
{
    for (const auto& [index, value] : valuesToStore)
        values.Entries[index].Val = value;
}

// Texts keep their %s and %d marks, which the caller fills in. A number not listed gives a null
// string, so a test that needs another text has to add its case here.
QString FakeUserInteraction::LoadResString(std::uint32_t number)
{
    switch (number) {
    case 36650:
        return QStringLiteral("Impossible de récupérer les informations bitmap");
    case 36651:
        return QStringLiteral("Impossible d'allouer de la mémoire");
    case 36652:
        return QStringLiteral("Erreur GetDIB");
    case 36653:
        return QStringLiteral("Impossible de créer un fichier en écriture");
    case 36654:
        return QStringLiteral("Impossible d'écrire dans le fichier");
    case 36655:
        return QStringLiteral("Impossible de fermer le fichier");
    case 37100:
        return QStringLiteral("Modèle logique inconnu");
    case 37108:
        return QStringLiteral("%s\n(erreur n° DC41_%d)");
    case 37114:
        return QStringLiteral("le paramètre %s n'a pas pu être relu");
    case 37115:
        return QStringLiteral("Fonction %s (%d) : %s");
    case 38129:
        return QStringLiteral("Pas de paramètres");
    case 37008:
        return QStringLiteral("Le nombre maximum de slots du contrôleur est atteint.");
    case 37095:
        return QStringLiteral("Erreur lors de l'accès au fichier : %s");
    case 37116:
        return QStringLiteral("vexa soft ne possède pas le binaire chargeable de la fonction métier %d.");
    case 37118:
        return QStringLiteral("la version (%d.%d) est différente de celle de vexa soft (%d.%d).");
    case 37119:
        return QStringLiteral("le nombre d'entrées (ou de sorties) n'est pas cohérent avec celui attendu par vexa soft.");
    case 37158:
        return QStringLiteral("Erreur ligne %d, chaîne incorrecte : %s");
    case 37159:
        return QStringLiteral("Erreur ligne %d, chaîne lue : %s, chaîne attendue : %s");
    case 37227:
        return QStringLiteral("Le nombre maximum d'exemplaire de la fonction %s a été atteint.");
    case 37549:
        return QStringLiteral("La version de ce fichier ne correspond pas à la version du catalogue.");
    case 37672:
        return QStringLiteral("Le nombre maximum de bloc a été atteint pour cette fenêtre.");
    case 38049:
        return QStringLiteral("Non");
    case 38061:
        return QStringLiteral("Oui");
    case 37663:
        return QStringLiteral("Il est interdit d'insérer une macro dans une autre macro.");
    case 37673:
        return QStringLiteral("Le nombre maximum de bloc a été atteint.");
    case 37679:
        // The limit is part of the wording, not a mark to fill, so the text does not follow a
        // change of the limit in code.
        return QStringLiteral("Une macro ne peut pas avoir plus de 20 entrées.\nVeuillez ajuster votre sélection.");
    case 37680:
        return QStringLiteral("Une macro ne peut pas avoir plus de 20 sorties.\nVeuillez ajuster votre sélection.");
    case 41632:
        // By printf rules %02d pads to two digits, so macro 5 would read M05BXX.
        return QStringLiteral("voir blocs M%02dBXX");
    case 38091:
        return QStringLiteral("Titre");
    case 38092:
        return QStringLiteral("Auteur");
    case 34006:
        return QStringLiteral("Priorité");
    case 34007:
        return QStringLiteral("SET prioritaire");
    case 34008:
        return QStringLiteral("RESET prioritaire");
    case 34017:
        return QStringLiteral("Sortie ARRET si résultat VRAI");
    case 34018:
        return QStringLiteral("Sortie MARCHE si résultat VRAI");
    case 34151:
        return QStringLiteral("Durée de filtrage");
    case 34152:
        return QStringLiteral("x cycle de base (ms)");
    case 34175:
        return QStringLiteral("Valeur de la constante");
    case 42021:
        return QStringLiteral("Entrées TOR filtrées remplacées");
    case 42022:
        return QStringLiteral("Entrées Analogique filtrées remplacées");
    case 38206:
        return QStringLiteral("Voir détails plus loin");
    case 38223:
        return QStringLiteral("Double-cliquer pour voir les paramètres");
    case 41645:
        return QStringLiteral("Vérification de la macro %s");
    case 41971:
        return QStringLiteral("Action non autorisée.");
    default:
        return {};
    }
}

// The base class handles the event first. Subscribing and unsubscribing are then left out of the
// list, so a test sees just the events published in between.
int RecordingSubscriber::Notify(CBaseObjet* publisher, int event, const void* payload, std::uint32_t size)
{
    CBaseAbonne::Notify(publisher, event, payload, size);
    if (event == kAbonneEventSubscribed || event == kAbonneEventUnsubscribed)
        return 1;
    const auto* bytes = static_cast<const std::uint8_t*>(payload);
    // The bytes are copied because the payload belongs to the publisher; a size of 0 gives an
    // empty vector.
    events.push_back({event, std::vector<std::uint8_t>(bytes, bytes + size)});
    return 1;
}

// Removes one occurrence only, so a user added twice is still listed once; an unknown user changes
// nothing.
void FakePictureEntry::RemoveUser(CBaseObjet* user)
{
    const auto it = std::find(users.begin(), users.end(), user);
    if (it != users.end())
        users.erase(it);
}

bool FakePictureEntry::CheckFileExists()
{
    // A missing file produces a message with the entry's name filled into text 37095, and the
    // method then returns false.
    if (!fileExists)
        MessageBoxText(FormatText(LoadResString(37095), {name}), kBaseMbOk);
    return fileExists;
}

// Handles both directions, so the two halves must keep the same order of fields. An entry of three
// bytes is written as name, id, 3 and then the three bytes.
void FakePictureEntry::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        stream.WriteString(name);
        stream.WriteDword(id);
        stream.WriteDword(static_cast<std::uint32_t>(bytes.size()));
        stream.WriteRaw(bytes.constData(), static_cast<std::uint32_t>(bytes.size()));
        return;
    }
    std::uint32_t size = 0;
    stream.ReadString(name);
    stream.ReadDword(id);
    stream.ReadDword(size);
    // Called before the resize, so the length read from the stream is put to the buffer before
    // memory is set aside for it.
    stream.RequireBytes(size);
    bytes.resize(size);
    stream.ReadRaw(bytes.data(), size);
}

// Name and id must both match; of equal entries, the one added first is returned. The store keeps
// ownership.
IFctPictureEntry* FakePictureStore::FindByNameAndId(const QString& name, std::uint32_t id)
{
    for (const auto& entry : entries) {
        if (entry->GetPictureName() == name && entry->GetPictureId() == id)
            return entry.get();
    }
    return nullptr;
}

// Takes ownership without looking for duplicates. The returned pointer survives growth of the
// vector, because the entry itself lives on the heap and only its owner moves.
IFctPictureEntry* FakePictureStore::AddEntry(std::unique_ptr<IFctPictureEntry> entry)
{
    entries.push_back(std::move(entry));
    return entries.back().get();
}

// --- Fixture --------------------------------------------------------------

void FctTest::SetUp()
{
    // The reset comes before the installs, so that it cannot undo them and each test starts from
    // the same process state.
    ResetFctProcessState();
    SetFctModelSource(&models);
    SetFctMonitoringBridge(&bridge);
    SetFctTrace(&trace);
    SetFctHost(&host);
    SetFctGraphics(&graphics);
    SetBaseUserInteraction(&texts);
}

void FctTest::TearDown()
{
    // Runs first, while the fakes are still installed, because the cleanups construct blocks and
    // free their models.
    FreeTestModels();
    ResetFctProcessState();
    // The text service is set through the base layer, so it is withdrawn separately; `texts` dies
    // with the fixture, and a pointer left behind would dangle.
    SetBaseUserInteraction(nullptr);
}

// Links the document and its block list in both directions and adds the monitor. SetUp does not
// call it, so until then those pointers are null. It may be called again to change the mode.
void FctTest::ActivateDocument(int mode)
{
    document.mode = mode;
    document.blockList = &blockList;
    document.monitor = &monitor;
    blockList.document = &document;
    // Done last, so the document is already wired when it becomes the active one.
    SetActiveProjetDoc(&document);
}
