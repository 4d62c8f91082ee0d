/*
 * Reads the language's catalogue of standard block names and hands each block its texts. Load
 * opens a copy of the file, and ReadEntries checks version and section, then takes the entries: a
 * line with type and name, label lines as the block's pins require, and an optional list of
 * choices. Names for the function bar's tabs may follow. The methods share one current line that
 * is consumed token by token, so they must be called in the order of the file. An error stops the
 * reading, but blocks already read keep their new texts.
 */
#include "fct/FctCatalogueTextes.h"

#include "dev/DevCatalogueFile.h"
#include "dev/DevCatalogue.h"
#include "dev/DevServices.h"
#include "fct/FctBase.h"
#include "fct/FctTabNames.h"
#include "shell/ProgramFolders.h"

namespace {

const QString kSection = QStringLiteral("CATALOGUE_DES_NOMS_DE_FONCTIONS_STANDARD");
const QString kEnd = QStringLiteral("FIN_CATALOGUE_DES_NOMS_DE_FONCTIONS");
const QString kChoices = QStringLiteral("CHOIX");
const QString kChoicesEnd = QStringLiteral("FIN_CHOIX");
// After the block names, optionally: the language's names of the function
// bar's standard tabs, one line "id NAME TOOLTIP" each.
const QString kTabSection = QStringLiteral("CATALOGUE_DES_NOMS_D_ONGLETS");
const QString kTabEnd = QStringLiteral("FIN_CATALOGUE_DES_NOMS_D_ONGLETS");
// The function bar's own limit on a tab name.
constexpr qsizetype kMaxTabName = 8;
// No line of the catalogue comes near this; a longer one is refused.
constexpr qsizetype kMaxLineLength = 4096;

// The first token of a line, upper-cased, without cutting the line.
QString FirstKeyword(const QString& line)
{
    // A line that begins with a blank gives an empty keyword, which matches no section name.
    qsizetype blank = 0;
    while (blank < line.size() && line[blank] != u' ' && line[blank] != u'\t')
        ++blank;
    return line.left(blank).toUpper();
}

}  // namespace

// No pin count source is set here, so a type that the lookup does not find is an error.
CFctCatalogueTextes::CFctCatalogueTextes() : m_lookup(GetFctModelListLookup()) {}

CFctCatalogueTextes::CFctCatalogueTextes(BlockLookup lookup, PinCountLookup withoutBlock)
    : m_lookup(std::move(lookup)), m_withoutBlock(std::move(withoutBlock))
{
}

// Once this is called, Load compares with these numbers and no longer asks the controller
// catalogue.
void CFctCatalogueTextes::SetExpectedVersion(std::uint16_t major, std::uint16_t minor)
{
    m_expectedMajor = major;
    m_expectedMinor = minor;
    m_versionGiven = true;
}

bool CFctCatalogueTextes::NextLine()
{
    // False marks the end of the file, yet the line just read may still hold text. Callers
    // therefore look for their end keyword before they treat false as an error.
    const bool notAtEnd = ReadLine(CurrentLine());
    if (CurrentLine().size() > kMaxLineLength)
        ThrowStringTooLong(CurrentLine().left(32), static_cast<std::int32_t>(kMaxLineLength));
    return notAtEnd;
}

int CFctCatalogueTextes::Load(const QString& givenPath)
{
    const QString path = givenPath.isEmpty()
                             ? GetCatalogueFolder() + QString::fromLatin1(kFileFormat).arg(GetDevLanguageIndex())
                             : givenPath;
    if (!m_versionGiven) {
        // The controller catalogue read before is the process's: asking the
        // K52 catalogue for itself would make one, empty, where another is
        // installed or none was read.
        const CDevCatalogue* controllers = GetDevCatalogue();
        // Without a controller catalogue the expected version is unknown, and ReadEntries then
        // refuses the file whatever its header says.
        m_expectedMajor = controllers ? controllers->versionMajor : kUnknownVersion;
        m_expectedMinor = controllers ? controllers->versionMinor : kUnknownVersion;
    }
    const bool read = k52::dev::RunCatalogueLoad(*this, path, [&] {
        // The copy's remover is declared before the reading, so it goes out of scope only after
        // CloseFile.
        k52::dev::DevFileRemover copy;
        if (!k52::dev::OpenCatalogueCopy(*this, path, copy))
            return false;
        ReadEntries();
        CloseFile();
        return true;
    });
    return read ? 1 : 0;
}

void CFctCatalogueTextes::ReadEntries()
{
    std::uint16_t major = kUnknownVersion;
    std::uint16_t minor = kUnknownVersion;
    ReadHeader(&major, &minor);
    // The last test is needed because two unknown versions would otherwise count as equal.
    if (major != m_expectedMajor || minor != m_expectedMinor || major == kUnknownVersion)
        ThrowVersionMismatch();
    ExpectLine(kSection);

    bool notAtEnd = NextLine();
    for (;;) {
        // GetToken cuts the current line, so the whole line is kept for the error message.
        const QString line = CurrentLine();
        QString first;
        const bool more = GetToken(CurrentLine(), first, false);
        if (first.toUpper() == kEnd) {
            ReadTabNames();
            return;
        }
        if (!notAtEnd)
            ThrowUnexpectedString(first, kEnd, GetTokenCounter());
        // The type is checked before it is used to find anything.
        const std::uint32_t number = more ? ParseCatalogueNumber(first) : 0;
        // The range is checked on the 32-bit number, because the cast alone would turn 65537 into
        // type 1.
        const bool typeNumber = number != 0 && number <= 0xFFFF;
        const auto type = static_cast<std::uint16_t>(number);
        CFctBase* block = typeNumber && m_lookup ? m_lookup(type) : nullptr;
        std::optional<FctPinCounts> pins;
        if (block)
            pins = FctPinCounts{block->GetInputCount(), block->GetOutputCount(), block->GetPsCount()};
        else if (typeNumber && m_withoutBlock)
            pins = m_withoutBlock(type);
        // The pin counts tell how many label lines follow; without them the reader could not find
        // the next entry.
        if (!pins)
            ThrowBadString(line, GetTokenCounter());

        QString text1 = NextToken(true, false);
        text1 += u';' + NextToken(false, false);
        QString text2;
        QString text3;
        // A label line exists only if there is a pin to name, and outputs and PS records share
        // one. A block with 2 inputs and no output or PS record has a single label line.
        if (pins->inputs > 0)
            text2 = ReadLabelLine();
        if (pins->outputs + pins->ps > 0)
            text3 = ReadLabelLine();

        // Reads one line ahead to look for choices. If there are none, this line is already the
        // next entry, which is why the loop starts without reading.
        notAtEnd = NextLine();
        if (FirstKeyword(CurrentLine()) == kChoices) {
            ReadChoices(text1);
            notAtEnd = NextLine();
        }
        // Done after ReadChoices so that the choices lose their underscores too; the pin labels
        // keep theirs.
        text1.replace(u'_', u' ');
        if (block)
            block->SetCatalogueTexts(text1, text2, text3);
    }
}

QString CFctCatalogueTextes::ReadLabelLine()
{
    // A last line that still holds text is accepted; only an empty end of file is an error.
    if (!NextLine() && CurrentLine().isEmpty())
        ThrowUnexpectedString({}, kEnd, GetTokenCounter());
    QStringList tokens;
    QString token;
    bool more = true;
    while (more) {
        // The token that ends the line comes with more set to false and must still be added: A, B
        // and C give "A;B;C".
        more = GetToken(CurrentLine(), token, false);
        tokens.append(token);
    }
    return tokens.join(u';');
}

void CFctCatalogueTextes::ReadChoices(QString& text1)
{
    for (;;) {
        const bool notAtEnd = NextLine();
        const QString line = CurrentLine();
        QString choice;
        const bool more = GetToken(CurrentLine(), choice, false);
        if (choice.toUpper() == kChoicesEnd)
            return;
        if (!notAtEnd)
            ThrowUnexpectedString(choice, kChoicesEnd, GetTokenCounter());
        // A choice must be followed by its text, and each pair becomes one more line of text1:
        // "NAME;HELP" grows to "NAME;HELP\nA;First".
        if (!more)
            ThrowBadString(line, GetTokenCounter());
        // Nothing may follow the text.
        text1 += u'\n' + choice + u';' + NextToken(false, false);
    }
}

void CFctCatalogueTextes::ReadTabNames()
{
    // A catalogue that names no tab leaves the bar its own names.
    m_tabNames.clear();
    // The former names are dropped before reading, so an error below does not leave those of
    // another catalogue in place.
    SetFctTabNames({});
    if (!NextLine() && CurrentLine().isEmpty())
        return;
    // Whatever else follows the block names is not this reader's.
    if (FirstKeyword(CurrentLine()) != kTabSection)
        return;
    // Names are collected here and published only after the end keyword; a broken list publishes
    // none of them.
    FctTabNames names;
    for (;;) {
        const bool notAtEnd = NextLine();
        const QString line = CurrentLine();
        QString first;
        const bool more = GetToken(CurrentLine(), first, false);
        if (first.toUpper() == kTabEnd)
            break;
        if (!notAtEnd)
            ThrowUnexpectedString(first, kTabEnd, GetTokenCounter());
        const std::uint32_t id = more ? ParseCatalogueNumber(first) : 0;
        // The upper bound keeps the later cast to int positive.
        if (id == 0 || id > 0x7FFFFFFF)
            ThrowBadString(line, GetTokenCounter());
        FctTabName tab;
        tab.name = NextToken(true, true).replace(u'_', u' ');
        tab.tooltip = NextToken(false, false).replace(u'_', u' ');
        if (tab.name.size() > kMaxTabName)
            ThrowStringTooLong(tab.name, static_cast<std::int32_t>(kMaxTabName));
        // An id given twice is refused, as emplace does not insert it again.
        if (!names.emplace(static_cast<int>(id), std::move(tab)).second)
            ThrowBadString(line, GetTokenCounter());
    }
    // The member takes its copy first, because the next line moves the names away.
    m_tabNames = names;
    SetFctTabNames(std::move(names));
}
