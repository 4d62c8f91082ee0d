/*
 * Parses the text catalogue of choice groups, controllers, extensions and execution times into
 * device objects. Load runs ParseFile, which opens the descrambled copy, checks the major version
 * and reads the four sections in file order; the language texts follow, then registration if it
 * was asked for. The section readers share one current line and its token position, so each must
 * consume exactly its own lines before the next one runs. Content that does not fit throws, and
 * RunCatalogueLoad turns that into a message and a false result.
 */
#include "dev/DevCatalogueK52.h"

#include "dev/DevCatalogueFile.h"
#include "dev/DevExtension.h"
#include "dev/DevServices.h"
#include "dev/DevText.h"
#include "dev/DevVexa.h"
#include "shell/ProgramFolders.h"

#include <QFileInfo>

#include <cstring>
#include <memory>

namespace {

// Set by the static GetDevCatalogue and cleared by the destructor, so a call after destruction
// creates a new instance.
CDevCatalogueK52* g_instance = nullptr;

// Memory keywords in the order in which their presence is checked.
const std::array<QString, 10> kMemoryKeywords = {
    QStringLiteral("PARAMETRES"),        QStringLiteral("DONNEES_SORTIES_SUR_BIT"),
    QStringLiteral("DONNEES_SORTIES_SUR_BYTE"), QStringLiteral("DONNEES_VI_BIT"),
    QStringLiteral("DONNEES_VI_BYTE"),   QStringLiteral("PROGRAMME_BYTE"),
    QStringLiteral("PROGRAMME_INIT_BYTE"), QStringLiteral("NB_SLOTS_METIER"),
    QStringLiteral("LITTLE_ENDIAN"),     QStringLiteral("TAILLE_FLASH"),
};
// Performance keywords; the index is also the code of a remarkable performance.
const std::array<QString, 6> kPerformanceKeywords = {
    QStringLiteral("CYCLE_TOTAL"),     QStringLiteral("COEF_MAX"), QStringLiteral("COEF_MIN"),
    QStringLiteral("COEF_DEFAULT"),    QStringLiteral("CYCLE_NON_DISPO"), QStringLiteral("CATEG_PERF"),
};

// Exact, case-sensitive search. The position found is the code that the store functions and the
// mode lists use, and -1 means the word is not in the table.
template <std::size_t N>
int IndexOf(const std::array<QString, N>& words, const QString& word)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (words[i] == word)
            return static_cast<int>(i);
    }
    return -1;
}

// Writes one memory line into the capacities of the record.
void StoreMemory(DES_MEM_K7& memory, std::uint8_t index, std::uint32_t value, std::uint32_t width)
{
    // The index is the position in kMemoryKeywords, so the table and these cases must change
    // together. Only the first five areas carry a width; for the others the width passed in is 0
    // and is ignored.
    switch (index) {
    case 0: memory.TailleZoneParam = value; memory.VolAdrZoneParam = width; break;
    case 1: memory.TailleZoneVarProgBit = value; memory.VolAdrZoneVarProgBit = width; break;
    case 2: memory.TailleZoneVarProgMot = value; memory.VolAdrZoneVarProgMot = width; break;
    case 3: memory.TailleZoneVarIntBit = value; memory.VolAdrZoneVarIntBit = width; break;
    case 4: memory.TailleZoneVarIntMot = value; memory.VolAdrZoneVarIntMot = width; break;
    case 5: memory.TailleZoneProg = value; break;
    case 6: memory.TailleZoneInit = value; break;
    case 7: memory.NbSlots = static_cast<std::uint16_t>(value); break;
    case 8: memory.Endian = value; break;
    case 9: memory.TaillePageFlash = value; break;
    default: break;
    }
}

void StorePerformance(DES_TEMPS_K7& times, std::uint8_t index, std::uint32_t value)
{
    // The cases follow the order of kPerformanceKeywords. The three ratios and the category are
    // kept in 8 bits, the two times in full.
    switch (index) {
    case 0: times.IncrementCycleBaseK7 = value; break;
    case 1: times.RatioMaxCycle = static_cast<std::uint8_t>(value); break;
    case 2: times.RatioMinCycle = static_cast<std::uint8_t>(value); break;
    case 3: times.RatioDefCycle = static_cast<std::uint8_t>(value); break;
    case 4: times.TpsNonDispoApp = value; break;
    case 5: times.CategPerfK7 = static_cast<std::uint8_t>(value); break;
    default: break;
    }
}

// The reference field of a description.
char* ReferenceField(CDevVexa& controller) { return controller.Record().RefCtlg; }
// The two overloads let the ReadEquivalents template write the reference without knowing which
// record type it fills.
char* ReferenceField(CDevExtension& extension) { return extension.Record().Reference; }

}  // namespace

// --- the instance ----------------------------------------------------------------------

CDevCatalogueK52* CDevCatalogueK52::GetDevCatalogue()
{
    // The instance is created on the first call, and the result is null if the allocation fails.
    if (!g_instance) {
        g_instance = new (std::nothrow) CDevCatalogueK52;
        // The qualified call is the global accessor, not this member. A catalogue already set
        // there is left in place.
        if (g_instance && !::GetDevCatalogue())
            SetDevCatalogue(g_instance);
    }
    return g_instance;
}

CDevCatalogueK52::~CDevCatalogueK52()
{
    Clear();
    // The global pointer is cleared only if it points here, because another catalogue may have
    // been set in its place.
    if (::GetDevCatalogue() == this)
        SetDevCatalogue(nullptr);
    if (g_instance == this)
        g_instance = nullptr;
}

// --- loading ---------------------------------------------------------------------------

bool CDevCatalogueK52::Load(const QString& givenPath, bool registerDescriptions)
{
    // Has to be set before parsing, because RegisterPerformanceTable reads it while the
    // performance section is being read.
    registerFlag = registerDescriptions ? 1 : 0;
    // An empty path stands for the standard file in the catalogue folder.
    const QString path = givenPath.isEmpty() ? GetCatalogueFolder() + QLatin1StringView(kCatalogueFile) : givenPath;
    return k52::dev::RunCatalogueLoad(*this, path, [&] {
        bool result = ParseFile(path) == 1;
        CloseFile();
        if (result) {
            // The texts file is looked for in the same folder as the catalogue, and its name
            // carries the language index.
            const QString texts = k52::dev::TruncateToFolder(path) +
                                  QString::fromLatin1(kTextsFileFormat).arg(GetDevLanguageIndex());
            result = LoadTexts(texts);
            CloseFile();
        }
        // Comes after the texts because registration writes the device names into the library
        // records. A refusal thrown here is still caught by RunCatalogueLoad.
        if (registerFlag) {
            SetLastFileName(QFileInfo(path).fileName());
            RegisterDescriptions();
        }
        return result;
    });
}

int CDevCatalogueK52::ParseFile(const QString& path)
{
    k52::dev::DevFileRemover copy;
    if (!k52::dev::OpenCatalogueCopy(*this, path, copy))
        return 0;
    ReadHeader(&versionMajor, &versionMinor);
    // The major version must match exactly, while the minor one is only stored. The test comes
    // before the first section so that a file of another layout is not parsed.
    if (versionMajor != kSupportedMajor)
        ThrowIncompatibleCatalogue();
    ReadCategories();
    ReadControllers();
    ReadExtensions();
    ReadPerformances();
    // The reader lets go of the file before the remover declared above is destroyed on return.
    CloseFile();
    return 1;
}

// --- sections --------------------------------------------------------------------------

void CDevCatalogueK52::ReadCategories()
{
    constexpr qsizetype kMaxMembers = 1024;
    ExpectLine(QStringLiteral("CATALOGUE_DES_CATEGORIES_DE_CHOIX_K5"));
    QString first;
    bool more = false;
    while (NextListLine(QStringLiteral("FIN_CATALOGUE_DES_CATEGORIES_DE_CHOIX_K5"), first, more)) {
        // A group starts with its keyword and a number. The more flag says whether the line has
        // further tokens, and the readers below use it to refuse lines with too few or too many.
        if (first != u"CATEGORIE_DE_CHOIX" || !more)
            ThrowBadString(first, GetTokenCounter());
        auto group = std::make_unique<CDevGroupe>();
        group->number = static_cast<std::int32_t>(NextNumber(false));
        // Ownership goes to the category list on the next line, so this plain pointer is what the
        // member loop uses. The group is therefore already in the list if one of its member lines
        // throws.
        CDevGroupe* added = group.get();
        Categories().Add(group.release());
        while (NextListLine(QStringLiteral("FIN_CATEGORIE_DE_CHOIX"), first, more)) {
            // A member line holds a reference and nothing else.
            if (more || added->members.size() >= kMaxMembers)
                ThrowBadString(first, GetTokenCounter());
            CheckReference(first);
            added->members.append(first);
        }
    }
}

template <class Device>
std::vector<CDevBase*> CDevCatalogueK52::ReadEquivalents()
{
    // Builds one device for each line, made of a reference and a number. The catalogue takes each
    // device over, and the returned vector only points to them, in file order.
    std::vector<CDevBase*> group;
    QString first;
    bool more = false;
    while (NextListLine(QStringLiteral("FIN_EQUIVALENTS"), first, more)) {
        if (!more)
            ThrowBadString(first, GetTokenCounter());
        CheckReference(first);
        const std::uint32_t number = NextNumber(false);
        auto device = std::make_unique<Device>();
        TextToReference(first, ReferenceField(*device));
        if constexpr (std::is_same_v<Device, CDevVexa>) {
            // The number is stored before the pristine record is saved, so both carry it.
            // PropagateToEquivalents later reads it from here to restore it after the description
            // copy.
            device->Record().Compat = number;
            device->SavePristineRecord();
        } else {
            device->Record().NumX = static_cast<std::uint8_t>(number & 0xFFFF);
        }
        group.push_back(device.get());
        Add(device.release());
    }
    // An empty list is an error, which is what lets the callers use group.back() without a test.
    if (group.empty())
        ThrowError(CBaseCatalogException::kUnknown, first, {});
    return group;
}

void CDevCatalogueK52::ReadControllers()
{
    const QString end = QStringLiteral("FIN_CATALOGUE_K5");
    ExpectLine(QStringLiteral("CATALOGUE_DES_CONTROLEURS_K5"));
    QString first;
    bool more = false;
    // The first token after the section line is compared as written.
    FirstToken mode = FirstToken::kAsWrittenComparedAsWritten;
    while (NextListLine(end, first, more, mode)) {
        mode = FirstToken::kUpper;
        // The first token was fetched as written, so it is raised to upper case here for the
        // keyword test. From the second pass on it already comes in upper case.
        if (first.toUpper() != u"DEBUT_EQUIVALENTS" || more)
            ThrowBadString(first, GetTokenCounter());
        const std::vector<CDevBase*> group = ReadEquivalents<CDevVexa>();
        // The cast holds because ReadEquivalents<CDevVexa> created each member of the group. The
        // characteristics are read once, into the last device, and then copied to the others.
        auto& last = static_cast<CDevVexa&>(*group.back());
        ReadControllerCharacteristics(last);
        PropagateToEquivalents(&last, group, false);
    }
}

void CDevCatalogueK52::ReadControllerCharacteristics(CDevVexa& controller)
{
    DES_K7& record = controller.Record();
    ExpectLine(QStringLiteral("DEBUT_CARACTERISTIQUES"));

    ReadLine(CurrentLine());
    // The first line holds the hardware code, the clock word, the display word and three versions.
    // The flag given to each token reader says whether more is expected on the line, so only the
    // last one gets false.
    record.HardwareCode = static_cast<std::uint8_t>(NextNumber(true));
    const QString clock = NextToken(true);
    if (clock != u"HARD_CLOCK" && clock != u"NO_HARD_CLOCK")
        ThrowBadString(clock, GetTokenCounter());
    controller.hardClock = clock == u"HARD_CLOCK" ? 1 : 0;
    const QString display = NextToken(true);
    if (display != u"KEYBOARD_DISPLAY" && display != u"NO_KEYBOARD_DISPLAY")
        ThrowBadString(display, GetTokenCounter());
    controller.keyboardDisplay = display == u"KEYBOARD_DISPLAY" ? 1 : 0;
    const auto storeTriple = [](std::uint8_t* field, const std::array<std::uint8_t, 3>& triple) {
        // Three bytes are copied to the address of the first field, so each version in the record
        // must be three bytes in a row. 1.4.2 writes 1, 4 and 2 one after the other.
        std::memcpy(field, triple.data(), triple.size());
    };
    storeTriple(&record.VersHard, NextTriple(true));
    storeTriple(&record.VersBoot, NextTriple(true));
    storeTriple(&record.VersBootLoad, NextTriple(false));

    ReadLine(CurrentLine());
    // The second line gives the communication variant, the three daughter versions and the kind of
    // inputs and outputs.
    controller.SetCommVariant(ParseCommVariant(NextToken(true)));
    storeTriple(&record.VersHardFille, NextTriple(true));
    storeTriple(&record.VersBootFille, NextTriple(true));
    storeTriple(&record.VersBootLoadFille, NextTriple(true));
    controller.SetIoKind(ParseIoKind(NextToken(false)));

    // The order is that of the file, but ReadModes also depends on it: it looks up inputs and
    // outputs filled by ReadConnections, and runs after ReadResources has saved the pristine
    // record.
    ReadConnections(controller);
    ReadResources(controller);
    ReadModes(controller);
    ReadCommunication(controller);
    ExpectLine(QStringLiteral("FIN_CARACTERISTIQUES"));
}

void CDevCatalogueK52::ReadConnections(CDevVexa& controller)
{
    DES_K7& record = controller.Record();
    ExpectLine(QStringLiteral("DEBUT_CONNEXIONS"));
    ReadLine(CurrentLine());
    ExpectKeyword(QStringLiteral("ENTREES"), true);
    record.InputConnectionKind = ParseConnectionKind(NextToken(false));
    // Controller inputs may be given by name alone, in which case the name also serves as the
    // type. Outputs must have at least one type word.
    ReadIoList(record.TabEK7, record.Nb_e, QStringLiteral("FIN_ENTREES"), true);
    ReadLine(CurrentLine());
    ExpectKeyword(QStringLiteral("SORTIES"), true);
    record.OutputConnectionKind = ParseConnectionKind(NextToken(false));
    ReadIoList(record.TabSK7, record.Nb_s, QStringLiteral("FIN_SORTIES"), false);
    ExpectLine(QStringLiteral("EXTENSIONS_COMPATIBLES"));
    ReadCompatibleExtensions(controller);
    ExpectLine(QStringLiteral("FIN_CONNEXIONS"));
}

void CDevCatalogueK52::ReadIoList(DES_ES* entries, std::uint8_t& count, const QString& endKeyword, bool nameAlone)
{
    QString name;
    bool more = false;
    // The count grows only once an entry is complete, so it is both the next free index and the
    // number of usable entries.
    count = 0;
    while (NextListLine(endKeyword, name, more, FirstToken::kAsWritten)) {
        // Checked before the entry is addressed, because the array holds kDesMaxIo entries and one
        // more line would write past it.
        if (count >= kDesMaxIo || name.size() > kMaxFieldText || (!more && !nameAlone))
            ThrowBadString(name, GetTokenCounter());
        DES_ES& entry = entries[count];
        // Clears what an earlier read may have left, so unused type words are empty.
        std::memset(&entry, 0, sizeof entry);
        // The catalogue writes blanks in names as underscores, as a blank would split the token.
        // ReadRemarkableIoExt makes the same conversion before it looks a name up.
        k52::dev::WriteFixedText(entry.Nom, sizeof entry.Nom, UnderscoresToBlanks(name));
        if (more) {
            ReadTypeWords(entry);
        } else {
            // The type takes the name in upper case with its underscores kept, while the stored
            // name has blanks and its own case.
            entry.NbTypes = 1;
            k52::dev::WriteFixedText(entry.NomType[0], sizeof entry.NomType[0], name.toUpper());
        }
        ++count;
    }
}

void CDevCatalogueK52::ReadTypeWords(DES_ES& entry)
{
    // The words replace the earlier ones instead of adding to them. This matters to
    // ReadRemarkableIoExt, which passes a copy of an entry that already has types.
    entry.NbTypes = 0;
    std::memset(entry.NomType, 0, sizeof entry.NomType);
    // The loop takes a token before it tests for more, so callers must make sure that at least one
    // is left on the line.
    bool more = true;
    while (more) {
        QString word;
        more = GetToken(CurrentLine(), word, true);
        if (entry.NbTypes >= kDesMaxTypeWords || word.size() > kMaxFieldText)
            ThrowBadString(word, GetTokenCounter());
        k52::dev::WriteFixedText(entry.NomType[entry.NbTypes], sizeof entry.NomType[0], word);
        ++entry.NbTypes;
    }
}

void CDevCatalogueK52::ReadCompatibleExtensions(CDevVexa& controller)
{
    constexpr qsizetype kMaxCompatible = 1024;
    const QString end = QStringLiteral("FIN_EXTENSIONS");
    QString first;
    bool more = false;
    // The end keyword straight away means no compatible extension, and both parallel counts keep
    // the value they had.
    if (!NextListLine(end, first, more))
        return;
    // A list that is not empty must begin with the two parallel counts, the general one and then
    // the K5 one, before the first reference.
    if (first != u"NOMBRE_EXTENSIONS_EN_PARALLELE" || !more)
        ThrowUnexpectedString(first, QStringLiteral("NOMBRE_EXTENSIONS_EN_PARALLELE"), GetTokenCounter());
    controller.SetParallelExtensions(static_cast<std::uint8_t>(NextNumber(false)));
    ReadLine(CurrentLine());
    ExpectKeyword(QStringLiteral("NOMBRE_EXTENSIONS_K5_PARALLELE"), true);
    controller.SetParallelExtensionsK5(static_cast<std::uint8_t>(NextNumber(false)));
    while (NextListLine(end, first, more)) {
        // From here on each line is a single reference, up to the limit above.
        if (more || controller.compatibleExtensions.size() >= kMaxCompatible)
            ThrowBadString(first, GetTokenCounter());
        CheckReference(first);
        controller.compatibleExtensions.append(first);
    }
}

QString CDevCatalogueK52::ParseMemoryConstraint(const MemorySink& sink, std::bitset<10>* seen)
{
    // Runs until a keyword that is not in the table and returns that word. The caller compares it
    // with its own end keyword, which lets the resource block and the mode block share this loop.
    // A keyword that occurs twice reaches the sink twice.
    for (;;) {
        ReadLine(CurrentLine());
        QString keyword;
        const bool more = GetToken(CurrentLine(), keyword, true);
        const int index = IndexOf(kMemoryKeywords, keyword);
        if (index < 0)
            return keyword;
        if (!more)
            ThrowBadString(keyword, GetTokenCounter());  // a keyword without its value
        std::uint32_t value = 0;
        std::uint32_t width = 0;
        // The first five keywords take a size and a width word, index 8 takes YES or NO, and the
        // rest take one number. A line "PARAMETRES 4 U16" calls the sink with 0, 4 and 2.
        if (index <= 4) {
            value = NextNumber(true);
            width = ParseValueWidth(NextToken(false));
        } else if (index == 8) {
            value = ParseYesNo(NextToken(false));
        } else {
            value = NextNumber(false);
        }
        sink(static_cast<std::uint8_t>(index), value, width);
        // Marked only after the value has been read and passed on, so a set bit means the keyword
        // was complete.
        if (seen)
            seen->set(static_cast<std::size_t>(index));
    }
}

QString CDevCatalogueK52::ParseExecutionPerformance(const PerformanceSink& sink, std::bitset<6>* seen)
{
    // Same principle as ParseMemoryConstraint, but each keyword takes exactly one number.
    for (;;) {
        ReadLine(CurrentLine());
        QString keyword;
        const bool more = GetToken(CurrentLine(), keyword, true);
        const int index = IndexOf(kPerformanceKeywords, keyword);
        if (index < 0)
            return keyword;
        if (!more)
            ThrowBadString(keyword, GetTokenCounter());
        sink(static_cast<std::uint8_t>(index), NextNumber(false));
        if (seen)
            seen->set(static_cast<std::size_t>(index));
    }
}

void CDevCatalogueK52::ReadResources(CDevVexa& controller)
{
    DES_K7& record = controller.Record();
    ExpectLine(QStringLiteral("DEBUT_RESSOURCES"));
    ExpectLine(QStringLiteral("CONTRAINTES_MEMOIRES"));

    const QString endMemory = QStringLiteral("FIN_CONTRAINTES_MEMOIRES");
    std::bitset<10> memorySeen;
    const QString afterMemory = ParseMemoryConstraint(
        [&](std::uint8_t index, std::uint32_t value, std::uint32_t width) {
            StoreMemory(record.Memoire, index, value, width);
        },
        &memorySeen);
    // The loop stopped on a word it does not know, so anything but the end keyword is a misspelt
    // or misplaced line.
    if (afterMemory != endMemory)
        ThrowUnexpectedString(afterMemory, endMemory, GetTokenCounter());
    // The lines may come in any order, but each of the ten keywords must occur. The first one
    // missing, in table order, is named in the error.
    for (std::size_t i = 0; i < kMemoryKeywords.size(); ++i) {
        if (!memorySeen.test(i))
            ThrowError(CBaseCatalogException::kUnexpectedString, kMemoryKeywords[i], endMemory);
    }

    ExpectLine(QStringLiteral("PERFORMANCES_D_EXECUTION"));
    const QString endPerformance = QStringLiteral("FIN_PERFORMANCES_D_EXECUTION");
    std::bitset<6> performanceSeen;
    const QString afterPerformance = ParseExecutionPerformance(
        [&](std::uint8_t index, std::uint32_t value) { StorePerformance(record.Temps, index, value); },
        &performanceSeen);
    if (afterPerformance != endPerformance)
        ThrowUnexpectedString(afterPerformance, endPerformance, GetTokenCounter());
    // The same rule holds for the six performance keywords.
    for (std::size_t i = 0; i < kPerformanceKeywords.size(); ++i) {
        if (!performanceSeen.test(i))
            ThrowError(CBaseCatalogException::kUnexpectedString, kPerformanceKeywords[i], endPerformance);
    }

    // Saved once connections, memory and times are all in the record and before a mode is
    // selected, so the pristine copy holds the controller's own values.
    controller.SavePristineRecord();
    ExpectLine(QStringLiteral("FIN_RESSOURCES"));
}

void CDevCatalogueK52::ReadModes(CDevVexa& controller)
{
    // One line is consumed here even when the controller has no mode, so the catalogue must have
    // some line in this place. Without it DEBUT_COMMUNICATION would be swallowed and
    // ReadCommunication would fail on its first line. At most one mode block is read.
    ReadLine(CurrentLine());
    QString first;
    const bool more = GetToken(CurrentLine(), first, true);
    if (first != u"DEBUT_MODEFONC")
        return;  // the line is passed over: the controller has no mode
    if (!more)
        ThrowBadString(first, GetTokenCounter());
    const std::uint32_t number = NextNumber(false);
    CDevModeFonc& mode = controller.AddOperatingMode();
    mode.number = number;

    // The mode line holds an unused word, a version pair, an unused number, the record name, the
    // base firmware version, the firmware name and the daughter firmware version.
    ReadLine(CurrentLine());
    NextToken(true);  // a word that is not kept
    const auto version = NextPair(true);
    mode.versionMajor = version[0];
    mode.versionMinor = version[1];
    // Still has to be read, because the tokens after it are found by their position.
    NextNumber(true);  // read, not kept
    const QString recordName = NextToken(true);
    if (recordName.size() > kMaxFieldText)
        ThrowStringTooLong(recordName, static_cast<std::int32_t>(kMaxFieldText));
    mode.recordName = recordName;
    const auto base = NextTriple(true);
    std::copy(base.begin(), base.end(), mode.baseFirmware.begin());
    mode.firmwareName = NextToken(true);
    const auto daughter = NextTriple(false);
    std::copy(daughter.begin(), daughter.end(), mode.daughterFirmware.begin());

    // These three blocks must follow in this order. The first also needs the controller, to
    // resolve the names of inputs and outputs.
    ReadRemarkableIoExt(controller, mode);
    ReadRemarkableMemPerf(mode);
    ReadRemarkableBlocks(mode);
    ExpectLine(QStringLiteral("FIN_MODEFONC"));
    // Done last, when the mode's lists are complete. Index 0 is the first mode of the controller.
    controller.SelectOperatingMode(0);
}

void CDevCatalogueK52::ReadRemarkableIoExt(CDevVexa& controller, CDevModeFonc& mode)
{
    QString first;
    bool more = false;
    ExpectLine(QStringLiteral("DEBUT_ES_REMARQUABLES"));
    while (NextListLine(QStringLiteral("FIN_ES_REMARQUABLES"), first, more, FirstToken::kAsWritten)) {
        int index = 0;
        bool input = false;
        // The name must be one that ReadConnections stored. The lookup also returns the position
        // and whether it is an input, which together identify the entry for the mode.
        const DES_ES* found = controller.FindIoEntry(UnderscoresToBlanks(first), index, input);
        if (!found || !more)
            ThrowBadString(first, GetTokenCounter());
        // Works on a copy, so the type words read next apply to this mode and leave the
        // controller's own entry unchanged.
        DES_ES entry = *found;
        ReadTypeWords(entry);
        mode.AddRemarqES(entry, static_cast<std::uint8_t>(index), input);
    }
    ExpectLine(QStringLiteral("DEBUT_EXT_REMARQUABLES"));
    while (NextListLine(QStringLiteral("FIN_EXT_REMARQUABLES"), first, more)) {
        if (!more)
            ThrowBadString(first, GetTokenCounter());
        CheckReference(first);
        const QString restriction = NextToken(false);
        // The restriction word is compulsory, and INTERDITE is the only one accepted for an
        // extension.
        if (restriction != u"INTERDITE")
            ThrowBadString(restriction, GetTokenCounter());
        mode.AddRemarqExt(first, CDevRemarqExt::kForbidden);
    }
}

void CDevCatalogueK52::ReadRemarkableMemPerf(CDevModeFonc& mode)
{
    ExpectLine(QStringLiteral("DEBUT_MEMOIRES_REMARQUABLES"));
    const QString endMemory = QStringLiteral("FIN_MEMOIRES_REMARQUABLES");
    // No set of seen keywords is passed, because a mode lists only the values that differ for it
    // and a missing one is not an error. An empty block is accepted too.
    const QString afterMemory = ParseMemoryConstraint(
        [&](std::uint8_t index, std::uint32_t value, std::uint32_t width) { mode.AddRemarqMem(index, value, width); },
        nullptr);
    if (afterMemory != endMemory)
        ThrowUnexpectedString(afterMemory, endMemory, GetTokenCounter());

    ExpectLine(QStringLiteral("DEBUT_PERFORMANCES_REMARQUABLES"));
    const QString endPerformance = QStringLiteral("FIN_PERFORMANCES_REMARQUABLES");
    // AddRemarqPerf takes the value before the index, the reverse of the sink and of AddRemarqMem.
    const QString afterPerformance = ParseExecutionPerformance(
        [&](std::uint8_t index, std::uint32_t value) { mode.AddRemarqPerf(value, index); }, nullptr);
    if (afterPerformance != endPerformance)
        ThrowUnexpectedString(afterPerformance, endPerformance, GetTokenCounter());
}

void CDevCatalogueK52::ReadRemarkableBlocks(CDevModeFonc& mode)
{
    ExpectLine(QStringLiteral("DEBUT_BLOCS_REMARQUABLES"));
    QString first;
    bool more = false;
    // Counts the lines of this block from 1, and is stored with each one as a condition.
    std::int32_t position = 0;
    while (NextListLine(QStringLiteral("FIN_BLOCS_REMARQUABLES"), first, more)) {
        if (!more)
            ThrowBadString(first, GetTokenCounter());
        // For "12 LIMITE 3 LETTRE:A" on the first line, the block type is 12, the limit 3, and the
        // conditions are the letter code 65 followed by line number 1.
        const auto blockType = static_cast<std::uint16_t>(CheckedNumber(first));
        QString word;
        more = GetToken(CurrentLine(), word, true);
        std::int32_t restriction = 0;
        if (word == u"INTERDITE")
            restriction = CDevRemarqBloc::kForbidden;
        else if (word == u"LIMITE")
            restriction = CDevRemarqBloc::kLimited;
        else if (word == u"OBSOLETE")
            restriction = CDevRemarqBloc::kObsolete;
        else
            ThrowBadString(word, GetTokenCounter());
        // When the line stops after the restriction word, the limit is the block type itself.
        std::uint16_t limit = blockType;
        std::vector<SPropVal> conditions;
        // The first token after the restriction is taken as the limit whichever restriction it is,
        // so conditions cannot be given without a limit before them.
        if (more) {
            QString token;
            more = GetToken(CurrentLine(), token, true);
            limit = static_cast<std::uint16_t>(CheckedNumber(token));
        }
        while (more) {
            QString token;
            more = GetToken(CurrentLine(), token, true);
            ReadElementRef(token, conditions);
        }
        // Added last, so the conditions are never empty and the line number is their final
        // element.
        conditions.push_back({kPropLineNumber, ++position});
        CDevRemarqBloc* element = mode.AddRemarqBloc(blockType, restriction, limit);
        // AddRemarqBloc may give no element. The conditions of that line are then dropped, but the
        // line has still been counted.
        if (element)
            element->Conditions() = std::move(conditions);
    }
}

void CDevCatalogueK52::ReadElementRef(const QString& token, std::vector<SPropVal>& conditions)
{
    const qsizetype colon = token.indexOf(u':');
    // Text is needed on both sides of the colon: "LETTRE:" and ":5" are both refused.
    if (colon <= 0 || colon + 1 >= token.size())
        ThrowBadString(token, GetTokenCounter());
    const QString kind = token.left(colon);
    const QString value = token.mid(colon + 1);
    if (kind == u"LETTRE") {
        // A letter is exactly one character and is stored as its character code, so A becomes 65.
        if (value.size() != 1)
            ThrowBadString(token, GetTokenCounter());
        conditions.push_back({kPropLetter, static_cast<std::int32_t>(value[0].unicode())});
    } else if (kind == u"EXTENSION") {
        // An unknown family word does not throw here, it is stored as kDevFamilyOther.
        conditions.push_back({kPropExtensionFamily, static_cast<std::int32_t>(ParseExtensionFamily(value))});
    } else {
        // Any other word before the colon is accepted, and its value must be a number.
        conditions.push_back({kPropNumber, static_cast<std::int32_t>(CheckedNumber(value))});
    }
}

void CDevCatalogueK52::ReadCommunication(CDevVexa& controller)
{
    constexpr std::int32_t kMaxEntries = 1024;
    // Shared by the two lists below. The index passed to add starts again at 0 for each list, and
    // only the first token of a line is used.
    const auto readList = [&](const QString& end, const std::function<void(std::int32_t, const QString&)>& add) {
        QString first;
        bool more = false;
        std::int32_t index = 0;
        while (NextListLine(end, first, more)) {
            if (index >= kMaxEntries)
                ThrowBadString(first, GetTokenCounter());
            add(index++, first);
        }
    };
    ExpectLine(QStringLiteral("DEBUT_COMMUNICATION"));
    ExpectLine(QStringLiteral("DEBUT_MODBUS"));
    ExpectLine(QStringLiteral("DEBUT_VITESSE"));
    // Emptied first, so the controller ends up with just the speeds of the file, and with none if
    // the list is empty.
    controller.ClearModbusSpeeds();
    readList(QStringLiteral("FIN_VITESSE"),
             [&](std::int32_t index, const QString& text) { controller.AddModbusSpeed(index, text); });
    ExpectLine(QStringLiteral("FIN_MODBUS"));
    ExpectLine(QStringLiteral("DEBUT_GPRS"));
    ExpectLine(QStringLiteral("DEBUT_URL"));
    // Emptied for the same reason as the speeds.
    controller.ClearGprsUrls();
    readList(QStringLiteral("FIN_URL"),
             [&](std::int32_t index, const QString& text) { controller.AddGprsUrl(index, text); });
    ExpectLine(QStringLiteral("FIN_GPRS"));
    ExpectLine(QStringLiteral("FIN_COMMUNICATION"));
}

void CDevCatalogueK52::ReadExtensions()
{
    ExpectLine(QStringLiteral("CATALOGUE_DES_EXTENSIONS"));
    QString first;
    bool more = false;
    while (NextListLine(QStringLiteral("FIN_CATALOGUE_EXTENSION"), first, more)) {
        if (first != u"DEBUT_EQUIVALENTS" || more)
            ThrowBadString(first, GetTokenCounter());
        const std::vector<CDevBase*> group = ReadEquivalents<CDevExtension>();
        // As for controllers, the last device of the group receives the characteristics and the
        // others are filled from it.
        auto& last = static_cast<CDevExtension&>(*group.back());
        ReadExtensionCharacteristics(last);
        PropagateToEquivalents(&last, group, false);
        // The description copy leaves out what a document's extension keeps of
        // its own; equivalent references share it all the same.
        for (CDevBase* device : group) {
            // The loop also passes over the last device itself, for which the two copies change
            // nothing.
            auto* extension = static_cast<CDevExtension*>(device);
            extension->Record().TpsNonDispoApp = last.Record().TpsNonDispoApp;
            extension->firmwareName = last.firmwareName;
            extension->SetDefaultCommSettings();
        }
    }
}

void CDevCatalogueK52::ReadExtensionCharacteristics(CDevExtension& extension)
{
    DES_X_K5& record = extension.Record();
    ExpectLine(QStringLiteral("DEBUT_CARACTERISTIQUES"));
    ReadLine(CurrentLine());
    // A family word that is not known gives kDevFamilyOther and does not stop the load.
    extension.SetFamily(ParseExtensionFamily(NextToken(true, false)));
    record.NumGene = static_cast<std::uint16_t>(NextNumber(true));
    const auto storeTriple = [](std::uint8_t* field, const std::array<std::uint8_t, 3>& triple) {
        std::memcpy(field, triple.data(), triple.size());
    };
    storeTriple(record.HardwareVersion, NextTriple(true));
    storeTriple(record.SoftwareVersion, NextTriple(true));
    storeTriple(record.ThirdVersion, NextTriple(true));
    extension.SetIoKind(ParseIoKind(NextToken(true)));
    extension.firmwareName = NextToken(false);

    ReadLine(CurrentLine());
    ExpectKeyword(QStringLiteral("ENTREES"), true);
    record.InputConnectionKind = ParseConnectionKind(NextToken(false));
    // Unlike the inputs of a controller, those of an extension need at least one type word.
    ReadIoList(record.TabE, record.Nb_e, QStringLiteral("FIN_ENTREES"), false);
    ReadLine(CurrentLine());
    ExpectKeyword(QStringLiteral("SORTIES"), true);
    record.OutputConnectionKind = ParseConnectionKind(NextToken(false));
    ReadIoList(record.TabS, record.Nb_s, QStringLiteral("FIN_SORTIES"), false);

    ExpectLine(QStringLiteral("PERFORMANCES_D_EXECUTION"));
    ReadLine(CurrentLine());
    // An extension has this single performance line, so it is read directly and not through
    // ParseExecutionPerformance.
    ExpectKeyword(QStringLiteral("CYCLE_NON_DISPO_LIE_XT"), true);
    record.TpsNonDispoApp = NextNumber(false);
    ExpectLine(QStringLiteral("FIN_PERFORMANCES_D_EXECUTION"));
    ExpectLine(QStringLiteral("FIN_CARACTERISTIQUES"));
    // Called once the family, the kind of inputs and outputs and the lists have been read.
    // ReadExtensions repeats it for each device of the group after the description copy.
    extension.SetDefaultCommSettings();
}

void CDevCatalogueK52::ReadPerformances()
{
    const QString end = QStringLiteral("FIN_CATALOGUE_PERFORMANCES");
    const QString category = QStringLiteral("CATEGORIE_PERFORMANCE");
    ExpectLine(QStringLiteral("CATALOGUE_DES_PERFORMANCES_K5"));
    QString first;
    bool more = false;
    // A category has no end keyword of its own: it stops at the next category line or at the end
    // of the section. One line is therefore read ahead, and the inner loop leaves it in first for
    // the next pass.
    bool inList = NextListLine(end, first, more);
    while (inList) {
        if (first != category || !more)
            ThrowBadString(first, GetTokenCounter());
        const std::uint32_t number = NextNumber(false);
        auto table = std::make_unique<ExecutionTimeTable>();
        // Sets the entry count and the unused entries to zero before the first line is stored.
        std::memset(table.get(), 0, sizeof *table);
        table->category = static_cast<std::uint8_t>(number);
        for (;;) {
            inList = NextListLine(end, first, more);
            // On a new category line only the keyword has been taken, so its number is still
            // waiting for the NextNumber at the top of the outer loop.
            if (!inList || first == category)
                break;
            if (!more)
                ThrowBadString(first, GetTokenCounter());
            // An entry line holds the block type, a version pair, the block name, three numbers
            // and the time, and nothing after them.
            const std::uint32_t blockType = CheckedNumber(first);
            const auto version = NextPair(true);
            const QString name = NextToken(true);
            const auto triple = NextTriple(true);
            const std::uint32_t time = NextNumber(false);
            // Tested before the count is used as an index, so a table that is already full refuses
            // the line.
            if (table->entryCount >= kExecutionTimeMaxEntries)
                ThrowBadString(first, GetTokenCounter());
            if (name.size() > kMaxFieldText)
                ThrowStringTooLong(name, static_cast<std::int32_t>(kMaxFieldText));
            ExecutionTimeEntry& entry = table->entries[table->entryCount++];
            entry.blockType = static_cast<std::uint16_t>(blockType);
            entry.versionMajor = version[0];
            entry.versionMinor = version[1];
            k52::dev::WriteFixedText(entry.blockName, sizeof entry.blockName, name);
            entry.triple1 = triple[0];
            entry.triple2 = triple[1];
            entry.triple3 = triple[2];
            entry.executionTime = time;
        }
        // Handed over once the category is complete, even if it has no entry. The table is freed
        // at the end of this pass.
        RegisterPerformanceTable(number, *table);
    }
}

void CDevCatalogueK52::RegisterPerformanceTable(std::uint32_t category, ExecutionTimeTable& table)
{
    // Without registration the section is still parsed and checked, but its tables go nowhere.
    if (!registerFlag)
        return;
    // The plug-ins merge into the table first, so the library is given the merged version. Either
    // service may be absent and is then passed over.
    if (IDevPluginLibraries* plugins = GetDevPluginLibraries())
        plugins->MergeDescripteurs(table);
    IDevModelLibrary* library = GetDevModelLibrary();
    // Only a refusal by a library that is present is an error. The category is passed as 8 bits,
    // as it is stored in the table.
    if (library && !library->AddModelePerf(static_cast<std::uint8_t>(category), table))
        ThrowPerformanceError(category);
}

std::int32_t CDevCatalogueK52::ParseCommVariant(const QString& word)
{
    // A word that matches none of these gives kDevCommUnknown and does not stop the load.
    if (word == u"K7")
        return kDevCommPlain;
    if (word == u"K7C_GPRS")
        return kDevCommGprs;
    if (word == u"K7C_ETH_LOCAL")
        return kDevCommEthernet;
    if (word == u"K7C_TSLA")
        return kDevCommRemoteService;
    return kDevCommUnknown;
}

std::int32_t CDevCatalogueK52::ParseIoKind(const QString& word)
{
    // 0 marks a word that is not known, so it stays distinct from the three kinds.
    if (word == u"ES_PHY")
        return 1;
    if (word == u"ES_RESEAU")
        return 2;
    if (word == u"ES_HYBRIDE")
        return 3;
    return 0;
}
