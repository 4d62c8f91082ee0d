/*
 * Replaces the services that the device classes call with in-memory fakes, and builds sample
 * controllers, extensions and firmware sections for the tests. DevTest::SetUp registers the
 * fixture's members as those services and TearDown unregisters them, so the code under test
 * reaches the fakes through the registered pointers. The fakes answer from public containers and
 * flags that a test fills beforehand, and note calls in others that it checks afterwards.
 * GoogleTest creates a new fixture for each test, so nothing recorded carries over.
 */
#include "DevTestSupport.h"

#include "dev/DevExtension.h"
#include "dev/DevVexa.h"

#include <cstring>

// Fills the public map, so a test can still add or change a text after construction. Placeholders
// such as %s and %d stay in the stored text; LoadResString returns them unfilled.
DevRecordingUi::DevRecordingUi()
{
    const std::pair<uint32_t, const char*> french[] = {
        {37158, "Erreur ligne %d, chaîne incorrecte : %s"},
        {37159, "Erreur ligne %d, chaîne lue : %s, chaîne attendue : %s"},
        {37160, "Erreur lors de la lecture du contrôleur %s."},
        {37161, "Erreur lors de la lecture du modèle de performances N°%s"},
        {37166, "La version actuelle est incompatible avec le nouveau catalogue. Veuillez contacter le "
                "service commercial Halvorn pour obtenir une nouvelle version de vexa soft"},
        {37219, "L'élément de référence catalogue %s n'existe pas dans le fichier catalogue."},
        {37220, "La chaîne '%s' est trop longue (taille maximum : %d)."},
        {37549, "La version de ce fichier ne correspond pas à la version du catalogue."},
        {38051, "Erreur inconnue"},
        {38129, "Pas de paramètres"},
        {37236, "Le fichier catalogue ne contient pas les informations concernant le contrôleur spécifié au "
                "sein du programme. Veuillez choisir un contrôleur au sein de la liste suivante."},
        {36032, "Durée du cycle de base du contrôleur"},
        {34318, "Action du WATCHDOG"},
        {38212, "Inactif"},
        {38213, "Alarme"},
        {38214, "Erreur"},
        {36287, "Type de Filtrage Matériel des Entrées"},
        {38171, "Rapide (0,3 ms)"},
        {38170, "Lent (3ms)"},
        {36204, "Fréquence de tous les PWM du contrôleur"},
        {36052, "Format de la date"},
        {38178, "Europe"},
        {38180, "USA"},
        {38181, "Autres"},
        {38182, "Zone"},
        {38215, "Passage en heure d'été"},
        {38216, "Passage en heure d'hiver"},
        {38062, "Janvier"}, {38063, "Février"}, {38064, "Mars"}, {38065, "Avril"}, {38066, "Mai"},
        {38067, "Juin"}, {38068, "Juillet"}, {38069, "Août"}, {38070, "Septembre"}, {38071, "Octobre"},
        {38072, "Novembre"}, {38073, "Décembre"},
        {38173, "1er dimanche"}, {38174, "2ème dimanche"}, {38175, "3ème dimanche"}, {38176, "4ème dimanche"},
        {38177, "dernier dimanche"},
        {36107, "Accès restreint au menu 'Paramètres' de la face avant du contrôleur"},
        {38217, "Changement d'horaire d'été / hiver actif"},
        {36374, "Nombre de fils et format"},
        {36375, "Vitesse en bauds"},
        {36376, "Parité"},
        {36377, "Adresse Modbus de l'esclave"},
        {36378, "2 fils, RTU"}, {36380, "2 fils, ASCII"}, {36379, "4 fils, RTU"}, {36381, "4 fils, ASCII"},
        {34266, "Aucune"}, {34309, "Paire"}, {34310, "Impaire"},
        {41308, "0-20 mA"}, {41307, "0-10 V"}, {41304, "PT100"},
        {41401, "Type des Entrées"}, {41300, "Entrée %s"}, {41402, "Type des Sorties"}, {41301, "Sortie %s"},
        {41303, "Analogique"}, {41302, "PWM"}, {41403, "Rampe des sorties analogiques"}, {41305, "s"},
        {38151, "Non Applicable"}, {41400, "Fréquence des sorties PWM"},
        {41626, "Adresse IP"}, {41621, "Masque sous réseaux"}, {41620, "Adresse de la passerelle"},
        {41622, "Adresse dynamique"}, {41625, "Adresse réservée"}, {41624, "Timeout (Serveur)"},
    };
    // The literals hold accented letters as UTF-8, hence fromUtf8. Assigning through the index
    // means that a number listed twice would keep its later text.
    for (const auto& [number, text] : french)
        texts[number] = QString::fromUtf8(text);
}

QString DevRecordingUi::LoadResString(uint32_t number)
{
    // Looks up with find because indexing would insert an empty entry for each unknown number. An
    // unknown number gives a null QString, not an error.
    const auto it = texts.find(number);
    return it == texts.end() ? QString() : it->second;
}

int DevRecordingUi::MessageBoxText(const QString& text, uint32_t boxType)
{
    // Nothing is displayed and nothing blocks. Each box gets the answer 1, whatever buttons its
    // type asks for, so a test learns what was shown only from the recorded list.
    boxes.push_back({text, boxType});
    return 1;
}

bool FakeModelLibrary::AddModeleK5(std::uint32_t number, const DES_K7& record)
{
    // A number already held is refused like one listed in refuseControllers, so the first record
    // stays in place and adds counts successes only.
    if (controllers.count(number) || refuseControllers.count(number))
        return false;
    // Stores a copy, so later changes to the caller's record do not reach the library.
    controllers[number] = std::make_shared<DES_K7>(record);
    ++adds;
    return true;
}

bool FakeModelLibrary::RemoveModeleK5(std::uint32_t number)
{
    // The flag is noted before the erase and even when the number is not held, so the list has one
    // entry per call, not per controller removed.
    displayDuringRemove.push_back(errorDisplay);
    return controllers.erase(number) != 0;
}

bool FakeModelLibrary::GetModeleX(std::uint8_t family, const char reference[8])
{
    // Shares this list with GetModeleK5, so the entries of both kinds of query stand in call
    // order.
    displayDuringQuery.push_back(errorDisplay);
    // A reference fills up to 8 characters and may have no terminator, as with "K52XMB21". The
    // strnlen bound stops the read at the eighth character, and a shorter reference ends at its
    // zero byte.
    return extensions.count({family, std::string(reference, strnlen(reference, 8))}) != 0;
}

bool FakeModelLibrary::AddModeleX(std::uint8_t family, const char reference[8], const DES_X_K5& record)
{
    const std::string key(reference, strnlen(reference, 8));
    // The refusal set is keyed by reference alone and so applies in every family, while a
    // duplicate needs the same family and the same reference.
    if (refuseExtensions.count(key) || extensions.count({family, key}))
        return false;
    extensions[{family, key}] = std::make_shared<DES_X_K5>(record);
    return true;
}

bool FakeModelLibrary::AddModelePerf(std::uint8_t category, const ExecutionTimeTable& table)
{
    // One table per category: a second one is refused and the first is kept.
    if (refuseTables.count(category) || tables.count(category))
        return false;
    tables[category] = std::make_shared<ExecutionTimeTable>(table);
    return true;
}

QRect FakeDrawContext::MeasureText(const QString& text, const QRect& rect)
{
    // Splitting keeps empty lines, so an empty text still counts as one line, 0 wide and 10 high.
    // For "ab\nabcd" the result is 24 wide and 20 high.
    const QStringList lines = text.split(u'\n');
    qsizetype widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, line.size());
    return QRect(rect.left(), rect.top(), static_cast<int>(6 * widest), 10 * static_cast<int>(lines.size()));
}

void FakeDrawContext::DrawText(const QString& text, const QRect& rect)
{
    // Only the top of the rectangle is kept, enough to check the vertical order of the output.
    // Icon 0 marks the entry as a text block.
    drawn.push_back({text, 0, false, rect.top()});
}

QRect FakeDrawContext::MeasureIconText(std::uint32_t number, const QRect& rect)
{
    // The width depends on the digits of the number, not on its text: 38212 has five digits and
    // gives 20 + 30 = 50.
    return QRect(rect.left(), rect.top(), 20 + 6 * static_cast<int>(QString::number(number).size()), 16);
}

void FakeDrawContext::DrawIconText(std::uint32_t number, const QRect& rect, bool checked)
{
    drawn.push_back({{}, number, checked, rect.top()});
}

void DevTest::SetUp()
{
    // The setters receive the addresses of fixture members, so these pointers are valid only while
    // this fixture lives.
    SetBaseUserInteraction(&ui);
    k52::platform::SetMessageHost(&messages);
    SetDevModelLibrary(&library);
    SetDevDocumentHost(&document);
    SetDevUserHost(&user);
    SetDevCatalogue(&catalogue);
}

void DevTest::TearDown()
{
    // Undoes SetUp in reverse order while the fakes still exist. Without it the services would
    // keep pointing into a destroyed fixture when the next test starts.
    SetDevCatalogue(nullptr);
    SetDevUserHost(nullptr);
    SetDevDocumentHost(nullptr);
    SetDevModelLibrary(nullptr);
    k52::platform::ResetMessageRoutine();
    SetBaseUserInteraction(nullptr);
}

std::unique_ptr<CDevVexa> MakeController(const char* reference, std::uint32_t number)
{
    auto controller = std::make_unique<CDevVexa>();
    DES_K7& record = controller->Record();
    TextToReference(QString::fromLatin1(reference), record.RefCtlg);
    record.Compat = number;
    record.HardwareCode = 4;
    record.Nb_e = 2;
    record.Nb_s = 2;
    std::strcpy(record.TabEK7[0].Nom, "I1");
    std::strcpy(record.TabEK7[1].Nom, "I2");
    // Only the second input is given a type list, with the single entry "S16".
    record.TabEK7[1].NbTypes = 1;
    std::strcpy(record.TabEK7[1].NomType[0], "S16");
    std::strcpy(record.TabSK7[0].Nom, "O1");
    std::strcpy(record.TabSK7[1].Nom, "O2");
    record.Memoire.TailleZoneProg = 8000;
    record.Memoire.NbSlots = 2;
    record.Temps.IncrementCycleBaseK7 = 10;
    controller->SetCommVariant(kDevCommPlain);
    controller->SetIoKind(1);
    controller->name = QStringLiteral("VX 12");
    // Has to come last: the pristine copy is taken from the record as it stands here, so a field
    // set later would count as a change from it.
    controller->SavePristineRecord();
    return controller;
}

// Leaves the position to the caller, which sets it before adding the extension to a controller.
std::unique_ptr<CDevExtension> MakeExtension(const char* reference, std::uint32_t family, std::uint8_t number)
{
    auto extension = std::make_unique<CDevExtension>();
    DES_X_K5& record = extension->Record();
    TextToReference(QString::fromLatin1(reference), record.Reference);
    record.TypeX = family;
    record.NumX = number;
    // Derives a distinct value for each extension number: 4 gives 0x0204 and 5 gives 0x0205.
    record.NumGene = 0x0200 + number;
    record.Nb_e = 2;
    std::strcpy(record.TabE[0].Nom, "IA");
    // This name contains a %d placeholder, unlike "IA", so both a plain and a numbered input name
    // are available.
    std::strcpy(record.TabE[1].Nom, "I%d.B");
    record.HardwareVersion[0] = 3;
    record.TpsNonDispoApp = 120;
    extension->name = QStringLiteral("Extension ") + QString::fromLatin1(reference);
    extension->SetDefaultCommSettings();
    return extension;
}

QByteArray RecordBytes(const DES_K7& record)
{
    // Copies the whole structure, padding included, so the result stays valid after the record
    // changes and two records are equal only if every byte matches.
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

QByteArray RecordBytes(const DES_X_K5& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), sizeof record);
}

void AppendLe32(Bytes& out, std::uint32_t value)
{
    // Lowest byte first, whatever the byte order of the machine: 0x12345678 is appended as 78 56
    // 34 12.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes Section(DevSectionHeader header, Bytes payload, std::uint16_t start, bool corrupt)
{
    Bytes data = payload;
    if (start != 0) {
        // The start offset goes in front of the payload, low byte first, and is itself part of the
        // data that the offset counts from.
        data.insert(data.begin(), {static_cast<std::uint8_t>(start & 0xFF), static_cast<std::uint8_t>(start >> 8)});
        // Pads until at least one byte lies at index start, so the sum has something to cover.
        // Payload {1, 2} with start 4 becomes 04 00 01 02 11, and only the 11 is summed.
        while (data.size() < start + 1u)
            data.push_back(0x11);
    }
    std::uint32_t sum = 0;
    for (std::size_t i = start; i < data.size(); ++i)
        sum += data[i];
    // Stores the negated sum, so the sum plus the stored value wraps to 0 in 32 bits. Payload {1,
    // 2} with start 0 sums to 3 and stores 0xFFFFFFFD; corrupt makes that 0xFFFFFFFE.
    AppendLe32(data, (0u - sum) + (corrupt ? 1u : 0u));
    Bytes out{static_cast<std::uint8_t>(header.kind >> 8), static_cast<std::uint8_t>(header.kind),
              header.hardwareCode, header.mode, header.major, header.minor, header.revision};
    // Taken after the checksum was appended, so the length includes it along with any start word
    // and padding: 2 payload bytes with start 0 give 6.
    const auto length = static_cast<std::uint32_t>(data.size());
    // The length is written highest byte first, like the kind and unlike the checksum, which
    // completes an 11-byte header before the data.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(length >> shift));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

DevSectionHeader Header(std::uint8_t code, std::uint8_t mode, std::uint8_t major, std::uint8_t minor,
                        std::uint8_t revision, std::uint16_t kind)
{
    // The structure begins with the kind, while the parameters put it last so that it can have a
    // default value.
    return {kind, code, mode, major, minor, revision};
}
