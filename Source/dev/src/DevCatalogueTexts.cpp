// The language texts catalogue "K7Txtctl_%u.tk7": names, descriptions,
// comments and labels of every reference, titles and pictures of the choice
// categories.
#include "dev/DevCatalogue.h"

#include "base/BaseUserInteraction.h"
#include "dev/DevCatalogueFile.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "platform/MessageBox.h"

namespace {

// The first text is the message of CheckTexts; the other two name the kind of device in front of
// an unknown reference in LoadDeviceNames.
constexpr std::uint32_t kTextMissingTexts = 37214;
constexpr std::uint32_t kTextController = 38130;
constexpr std::uint32_t kTextExtension = 38140;

// A picture name is kept only when it names a bitmap.
QString PictureName(const QString& token)
{
    // The test is case-sensitive and accepts the extension anywhere in the token: "A.BMP" is kept,
    // "A.bmp" gives an empty name.
    return token.contains(QLatin1StringView(".BMP")) ? token : QString();
}

}  // namespace

// Returns false both when the copy cannot be opened and when CheckTexts finds a device without
// texts; a version that does not match goes to ThrowVersionMismatch instead.
bool CDevCatalogue::LoadTexts(const QString& path)
{
    k52::dev::DevFileRemover copy;
    if (!k52::dev::OpenCatalogueCopy(*this, path, copy))
        return false;
    // Both numbers start as unknown. The last test below therefore still refuses a header that
    // gave no version when the catalogue's own version is unknown too and the first two
    // comparisons would agree.
    std::uint16_t major = kUnknownVersion;
    std::uint16_t minor = kUnknownVersion;
    ReadHeader(&major, &minor);
    if (major != versionMajor || minor != versionMinor || major == kUnknownVersion)
        ThrowVersionMismatch();
    // The three sections are read one after the other from the same open file, and each loader
    // expects its own opening keyword first, so these calls must keep the order of the file.
    LoadCategoryNames();
    LoadControllerNames();
    LoadExtensionNames();
    // The result is kept in a variable so that the file is closed whether or not texts are
    // missing.
    const bool complete = CheckTexts();
    CloseFile();
    return complete;
}

// Collects the references of all incomplete devices first, so the user gets one message for the
// whole catalogue. Elements that are not devices fail the cast and are passed over.
bool CDevCatalogue::CheckTexts()
{
    QString references;
    for (CBaseObjet* object : Elements()) {
        const auto* device = dynamic_cast<const CDevBase*>(object);
        if (device && device->HasMissingTexts())
            references += device->GetReference() + u' ';
    }
    if (references.isEmpty())
        return true;
    k52::platform::AppMessageBox(FormatText(LoadResString(kTextMissingTexts), {references}),
                                 k52::platform::kMbOk | k52::platform::kMbIconStop);
    return false;
}

// Fills groups that already exist and creates none: a number that FindGroupe does not know is an
// error.
void CDevCatalogue::LoadCategoryNames()
{
    const QString end = QStringLiteral("FIN_CATALOGUE_DES_NOMS_DES_CATEGORIES_DE_CHOIX_K5");
    ExpectLine(QStringLiteral("CATALOGUE_DES_NOMS_DES_CATEGORIES_DE_CHOIX_K5"));
    QString first;
    bool more = false;
    while (NextListLine(end, first, more)) {
        // The keyword must be followed by the category number on the same line.
        if (first != u"CATEGORIE_DE_CHOIX" || !more)
            ThrowBadString(first, GetTokenCounter());
        const std::uint32_t number = NextNumber(false);
        CDevGroupe* group = FindGroupe(static_cast<std::int32_t>(number));
        if (!group)
            ThrowError(CBaseCatalogException::kUnknownReference, {},
                       QStringLiteral("CATEGORIE_DE_CHOIX ") + QString::number(number));
        // The next three lines carry no keyword; only their order tells first picture, second
        // picture and title apart.
        ReadLine(CurrentLine());
        group->firstPicture = PictureName(NextToken(false));
        ReadLine(CurrentLine());
        group->secondPicture = PictureName(NextToken(false));
        ReadLine(CurrentLine());
        group->title = NextToken(false, false);
        ExpectLine(QStringLiteral("FIN_CATEGORIE_DE_CHOIX"));
    }
}

void CDevCatalogue::LoadControllerNames()
{
    LoadDeviceNames(true);
}

void CDevCatalogue::LoadExtensionNames()
{
    LoadDeviceNames(false);
}

// Controllers and extensions share one layout: groups of equivalent references, each with its own
// names, followed by a single set of texts for the whole group. The flag selects the section
// keyword, the kind searched for and the few differences in between.
void CDevCatalogue::LoadDeviceNames(bool controllers)
{
    const QString section = controllers ? QStringLiteral("CATALOGUE_DES_NOMS_DES_CONTROLEURS_K5")
                                        : QStringLiteral("CATALOGUE_DES_NOMS_DES_EXTENSIONS");
    const QString end = QStringLiteral("FIN_") + section;
    const std::uint32_t kind = controllers ? kDevKindVexa : kDevKindExtension;
    ExpectLine(section);
    QString first;
    bool more = false;
    // The first token after the section line is compared as written.
    bool firstGroup = controllers;
    while (NextListLine(end, first, more, firstGroup ? FirstToken::kAsWrittenComparedAsWritten : FirstToken::kUpper)) {
        firstGroup = false;
        // The opening keyword has to stand alone on its line. Upper-casing it here matters for the
        // first controller group, whose token arrives as written.
        if (first.toUpper() != u"DEBUT_EQUIVALENTS" || more)
            ThrowBadString(first, GetTokenCounter());
        std::vector<CDevBase*> group;
        while (NextListLine(QStringLiteral("FIN_EQUIVALENTS"), first, more)) {
            if (!more)
                ThrowBadString(first, GetTokenCounter());
            // The kind goes into the search, and the cast to CDevVexa further down relies on it.
            CDevBase* device = FindDevice(first, kind);
            if (!device)
                ThrowError(CBaseCatalogException::kUnknownReference, {},
                           LoadResString(controllers ? kTextController : kTextExtension) + u' ' + first);
            if (controllers) {
                device->name = UnderscoresToBlanks(NextToken(true));
                device->longName = UnderscoresToBlanks(NextToken(false, false));
            } else {
                device->name = UnderscoresToBlanks(NextToken(true));
                QString longName;
                // If text remains after the long name, that rest of the line is the designation;
                // otherwise the long name serves for both.
                const bool designation = GetToken(CurrentLine(), longName, true);
                device->longName = longName;
                device->designation = designation ? CurrentLine() : longName;
            }
            group.push_back(device);
        }
        // The texts that follow need a reference to go to.
        if (group.empty())
            ThrowBadString(first, GetTokenCounter());
        // The shared texts are read into the last reference of the group only, then
        // PropagateToEquivalents hands them to the others, which is why it comes after all the
        // reading.
        CDevBase* last = group.back();
        ReadDeviceTexts(*last);
        if (controllers)
            ReadModeNames(static_cast<CDevVexa&>(*last));
        // Closes the block opened in ReadDeviceTexts. It is expected here because a controller has
        // its mode names before this keyword.
        ExpectLine(QStringLiteral("FIN_CARACTERISTIQUES"));
        PropagateToEquivalents(last, group, true);
    }
}

// Reads the blocks in their fixed order: characteristics, comment, inputs, outputs. The closing
// keyword is left to the caller.
void CDevCatalogue::ReadDeviceTexts(CDevBase& device)
{
    ExpectLine(QStringLiteral("DEBUT_CARACTERISTIQUES"));
    ReadLine(CurrentLine());
    const auto characteristic = [](const QString& token) {
        // A lone underscore holds the place of an empty characteristic, so the tokens after it
        // keep their rank; converted like the others it would become a blank.
        return token == u"_" ? QString() : UnderscoresToBlanks(token);
    };
    device.firstCharacteristic = characteristic(NextToken(true));
    device.secondCharacteristic = characteristic(NextToken(true));
    device.description = UnderscoresToBlanks(NextToken(false));

    ExpectLine(QStringLiteral("DEBUT_COMMENTAIRE"));
    QString comment;
    QString first;
    for (;;) {
        const bool notAtEnd = ReadLine(CurrentLine());
        // The line is copied before GetToken takes its first token away, so the comment keeps the
        // whole line.
        const QString line = CurrentLine();
        GetToken(CurrentLine(), first, true);
        if (first == u"FIN_COMMENTAIRE")
            break;
        // Tested after the end keyword, so a file whose last line is that keyword is accepted,
        // while one that stops earlier raises an error instead of looping for ever.
        if (!notAtEnd)
            ThrowUnexpectedString(first, QStringLiteral("FIN_COMMENTAIRE"), GetTokenCounter());
        comment += line + u'\n';
    }
    device.comment = comment;

    ExpectLine(QStringLiteral("ENTREES"));
    device.inputsText = ReadTextBlock(QStringLiteral("FIN_ENTREES"));
    ExpectLine(QStringLiteral("SORTIES"));
    device.outputsText = ReadTextBlock(QStringLiteral("FIN_SORTIES"));
}

// Keeps the first token of each line and ignores what follows it, so blanks inside a label have to
// be written as underscores. An empty block gives an empty string.
QString CDevCatalogue::ReadTextBlock(const QString& endKeyword)
{
    QString text;
    QString first;
    bool more = false;
    while (NextListLine(endKeyword, first, more, FirstToken::kAsWritten))
        text += UnderscoresToBlanks(first) + u'\n';
    return text;
}

void CDevCatalogue::ReadModeNames(CDevVexa& controller)
{
    ExpectLine(QStringLiteral("DEBUT_MODEFONC"));
    QString first;
    bool more = false;
    while (NextListLine(QStringLiteral("FIN_MODEFONC"), first, more)) {
        if (!more)
            ThrowBadString(first, GetTokenCounter());
        const std::uint32_t number = CheckedNumber(first);
        const QString name = UnderscoresToBlanks(NextToken(false, false));
        // Modes are matched by number, not by order in the file. A number the controller does not
        // have is ignored, and a repeated one overwrites the earlier name.
        for (const auto& mode : controller.OperatingModes()) {
            if (mode->number == number)
                mode->texts.name = name;
        }
    }
}
