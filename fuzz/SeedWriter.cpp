// Writes the first inputs of every fuzz target with the workshop's own
// writers: fuzz_seeds <folder> makes <folder>/<target>/<seed>.
#include "FuzzDocHosts.h"
#include "FuzzSessionHosts.h"

#include "base/BaseFile.h"
#include "base/BaseGestObjet.h"
#include "dev/DevVexa.h"
#include "discovery/DiscoveryDatagram.h"
#include "base/FctLabelXMLFile.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/FctMacroList.h"
#include "fct/FctWizard.h"
#include "instru/InstruAcqUnit.h"
#include "instru/InstruSession.h"
#include "instru/InstruXmlText.h"
#include "link/FrameProtocol.h"
#include "package/IdentiteMacro.h"
#include "package/MacroZip.h"
#include "platform/IniFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <string>

namespace {

// Root of the output tree. main sets it before the first seed function runs, and the paths below
// are built from it with a slash added.
QString g_root;

// Makes the target's folder on demand and replaces a seed of the same name, since opening for
// writing alone truncates. A short write counts as a failure like a refused open; either is
// printed and the run goes on with the next seed.
void Save(const char* target, const char* name, const QByteArray& bytes)
{
    const QString folder = g_root + u'/' + QString::fromLatin1(target);
    QDir().mkpath(folder);
    QFile file(folder + u'/' + QString::fromLatin1(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s/%s\n", target, name);
}

// Passes the length along, so that zero bytes inside binary text survive, and copies the bytes, so
// that a temporary string may be given.
QByteArray FromStd(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

// Two ways to reach a settings file: one parsed from text with a comment and CRLF line ends and
// then extended by a key in the section it has and by a new section, the other built from nothing.
void IniSeeds()
{
    using k52::platform::IniFile;
    IniFile settings = IniFile::Parse("; the link's settings\r\n[Link]\r\nTlsCaFile=tls/ca.pem\r\n");
    settings.SetString(u"Link", u"TlsKeyFile", u"tls/client.key");
    settings.SetString(u"CHAINES", u"100", u"\u20AC \u00E9t\u00E9");
    Save("fuzz_ini_file", "settings.ini", FromStd(settings.Serialize()));
    IniFile cp1252;
    cp1252.SetString(u"FM", u"00042", u"\u00E9t\u00E9");
    Save("fuzz_ini_file", "cp1252.ini", FromStd(cp1252.Serialize()));
}

void FrameSeeds()
{
    // The frames the workshop sends, as replies of the same layout.
    const std::uint8_t payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // DeviceArea{} is the value 0, the Base area, so the codes are 3 for the read and 16 for the
    // write. The count is the payload length: 0 for the read, all 8 bytes for the write.
    const struct {
        const char* name;
        std::uint32_t code;
        std::uint16_t count;
    } frames[] = {{"read", ReadCode(DeviceArea{}), 0}, {"write", WriteCode(DeviceArea{}), 8}};
    for (const auto& f : frames) {
        FrameBuffer frame{};
        // The result is -1 when the frame does not fit the buffer; the seed then holds just its
        // two leading bytes, the function code (3 or 16) and the number 8.
        const int length = BuildRequestMessage(payload, 0x52, f.code, 0x8000, f.count, frame);
        QByteArray seed;
        seed.append(char(f.code));
        seed.append(char(8));
        if (length > 0)
            seed.append(reinterpret_cast<const char*>(frame.data()), length);
        Save("fuzz_link_frame", f.name, seed);
    }
}

void TraceSeeds()
{
    // The tags are typed by hand, but what stands between them goes through the trace's own text,
    // byte and comment writers, because it holds characters that XML does not take as they are.
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><OSTRANE><HEADER><VIR_OSTRANE>1.4</VIR_OSTRANE>"
                      "</HEADER><LOGS><Log><COMMANDE>OPEN_PK5</COMMANDE><DATA_IN><NomProg>";
    AppendXmlText(xml, QString::fromUtf8("Pompe <1> & \xE2\x82\xAC"));
    xml += "</NomProg></DATA_IN><DATA_IN><Bin>";
    // Five bytes: 0xFF, 0x01, a carriage return, a space and z. The space also ends the hex escape
    // before it. XML 1.0 has no way to hold 0x01 as a character, hence the byte writer.
    AppendXmlBytes(xml, std::string("\xFF\x01\x0D z", 5));
    // XML forbids a double hyphen inside a comment, so this text has one on purpose for
    // XmlCommentText to deal with.
    xml += "</Bin></DATA_IN><!-- " + XmlCommentText(QStringLiteral("a -- note")) + " --></Log></LOGS></OSTRANE>\r\n";
    Save("fuzz_trace_xml", "trace.xml", FromStd(xml));
}

void LabelSeeds()
{
    // The label writer takes a path and writes the seed itself, so Save is not used here and the
    // folder has to be made before the first section is written. Both sections go to the same
    // path.
    const QString path = g_root + QStringLiteral("/fuzz_label_file/labels.xml");
    QDir().mkpath(g_root + QStringLiteral("/fuzz_label_file"));
    CFctLabelXMLFile labels;
    labels.WriteSection(path, QStringLiteral("DATALOG"), {{QStringLiteral("Pression"), -5, QStringLiteral("bar"), 2}});
    labels.WriteEventSection(path, {{QStringLiteral("Alarme"), {QStringLiteral("T"), 1, QStringLiteral("C"), 1}, {}}});
}

void LoaderSeeds()
{
    CFctGestFonction::RegisterLoaderCreators();
    CFctGestFonction list;
    list.Add(CFctGestFonction::CreateFonction(11));
    // The same one-block list is written twice, once through a file stream and once through a
    // memory block. The header bytes must stay alike in both branches, and their 71 must match the
    // version put in the leading byte below.
    for (const bool file : {true, false}) {
        QByteArray bytes;
        if (file) {
            CBaseFile stream(true, true);
            stream.CreateFileObject(CBaseFile::kDefaultGrowth);
            stream.SetHeaderBytes(1, 4, 0, 4, 71);
            list.Serialize(stream);
            bytes = stream.GetMemFile()->GetBytes();
        } else {
            // 65536 bytes of room for the stream; the position reached afterwards tells how many
            // were used, and those are copied out before the block goes out of scope.
            std::vector<std::uint8_t> block(1 << 16);
            CBaseBuffer stream(true, kBaseMediumTransfer);
            stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()));
            stream.SetHeaderBytes(1, 4, 0, 4, 71);
            list.Serialize(stream);
            // Here the elements are written by a call of their own after the list, while the file
            // branch makes the one Serialize call.
            list.SerializeElements(stream, 0);
            bytes = QByteArray(reinterpret_cast<const char*>(block.data()), stream.GetPosition());
        }
        // The first byte: medium (bit 0) and format version.
        bytes.prepend(char((71 << 1) | (file ? 1 : 0)));
        // The leading byte is 71 * 2 + 1 = 143 for the file stream and 71 * 2 = 142 for the memory
        // block.
        Save("fuzz_object_loader", file ? "project-body" : "clipboard", bytes);
    }
}

void DiscoverySeeds()
{
    const disc::Entry own = MakeOwnDiscoveryEntry();
    const char* names[] = {"notify", "search", "search-response"};
    // The kind is also the index into the names, so the constants from kNotify to kSearchResp must
    // run from 0 to 2 in the order of that array. A further kind needs a name there.
    for (int kind = kNotify; kind <= kSearchResp; ++kind)
        Save("fuzz_discovery_datagram", names[kind], FromStd(BuildDiscoveryDatagram(own, kind)));
}

QByteArray ReadSource(const char* relative)
{
    // The source folder is a macro joined to the slash at compile time, so the build has to define
    // it as a string literal. A file that cannot be opened gives an empty array, and the caller
    // still saves its seed.
    QFile file(QStringLiteral(K52_SOURCE_DIR "/") + QString::fromLatin1(relative));
    if (!file.open(QIODevice::ReadOnly))
        std::fprintf(stderr, "cannot read %s\n", relative);
    return file.readAll();
}

void CatalogueSeeds()
{
    // The reference catalogue's plain sources, as the catalogue tool scrambles them.
    QByteArray seed = ReadSource("Source/dev/data/K7dc15_ctlg.tk7");
    // One zero byte parts the two sources within the single input.
    seed.append('\0');
    seed.append(ReadSource("Source/dev/data/K7Txtctl_0.tk7"));
    Save("fuzz_catalogue", "reference", seed);
}

void AppendBigEndian32(QByteArray& out, std::uint32_t value)
{
    // The counter must be signed: the loop ends when it reaches -8. The value 12 comes out as 00
    // 00 00 0C.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char(value >> shift));
}

// One firmware section: the 7-byte version header, the length, the data and
// the checksum word that makes the section's sum zero. An Ethernet package's
// data starts with the 16-bit offset where its sum starts (`start`, not 0).
QByteArray FirmwareSection(std::uint8_t hardwareCode, std::uint8_t minor, const QByteArray& payload,
                           std::uint8_t revision = 0, std::uint16_t start = 0)
{
    QByteArray data;
    // The offset goes out low byte first, so 2 becomes 02 00. These two bytes belong to the data
    // and count towards its size.
    if (start != 0)
        data.append(char(start & 0xFF)).append(char(start >> 8));
    data.append(payload);
    // Pads a short Ethernet section until at least one byte lies at the offset, so that the sum
    // has something to cover. With an offset of 2 and a payload of one byte or more, nothing is
    // added.
    while (start != 0 && data.size() < start + 1)
        data.append(char(0x11));
    std::uint32_t sum = 0;
    // With an offset of 2 the sum skips the offset field itself; with 0 it covers the data from
    // its first byte.
    for (qsizetype i = start; i < data.size(); ++i)
        sum += static_cast<std::uint8_t>(data[i]);
    // Unsigned arithmetic wraps, which gives the two's complement. Eight bytes of 0xA1 sum to
    // 0x508, so the word is 0xFFFFFAF8 and goes out low byte first as F8 FA FF FF.
    const std::uint32_t check = 0u - sum;
    for (int i = 0; i < 4; ++i)
        data.append(char(check >> (8 * i)));
    QByteArray section;
    section.append(char(0x01)).append(char(0x02)).append(char(hardwareCode)).append(char(2));
    section.append(char(1)).append(char(minor)).append(char(revision));
    // Taken after the checksum was appended, so the length includes it: a payload of 8 bytes
    // without offset gives 12. Unlike the checksum, the length is big-endian.
    AppendBigEndian32(section, static_cast<std::uint32_t>(data.size()));
    return section + data;
}

void BinarySeeds()
{
    // The first byte chooses the reader: 0 a block's target binary, 1 a
    // controller's firmware, 2 an extension's.
    const QByteArray data("\x10\x20\x30\x40", 4);
    QByteArray target;
    // After the reader's choice comes the data length as two bytes, low byte first: 04 00. The
    // high byte is a fixed 0, so the data must stay below 256 bytes.
    target.append(char(0)).append(char(data.size())).append(char(0)).append(data);
    // The sum begins with the length and is stored as it is, not negated as in a firmware section:
    // 4 + 0x10 + 0x20 + 0x30 + 0x40 = 0xA4, written as A4 00 00 00.
    std::uint32_t sum = static_cast<std::uint32_t>(data.size());
    for (const char byte : data)
        sum += static_cast<std::uint8_t>(byte);
    for (int i = 0; i < 4; ++i)
        target.append(char(sum >> (8 * i)));
    Save("fuzz_binaries", "target", target);

    QByteArray firmware(1, char(1));
    // Four sections for the same hardware code, told apart by their minor version and by their
    // fill byte, 0xA1 to 0xA4.
    for (std::uint8_t minor = 1; minor <= 4; ++minor)
        firmware += FirmwareSection(7, minor, QByteArray(8, char(0xA0 + minor)));
    Save("fuzz_binaries", "controller-firmware", firmware);
    Save("fuzz_binaries", "extension-firmware", QByteArray(1, char(2)) + FirmwareSection(9, 2, QByteArray("\1\2\3", 3)));
}

void FirmwarePackageSeeds()
{
    // The packages of the update tests: a controller's four sections, the
    // same over Ethernet with the first Ethernet step's fifth, and an
    // extension's, each after the reading choice, the status flags and a
    // version summary at 1.2.0 (the package is 1.3).
    QByteArray summary(24, char(0));
    // Groups of three bytes at offsets 6, 9, 18 and 21 receive 1, 2 and the 0 already there; the
    // rest of the 24 bytes stays zero.
    summary[6] = summary[9] = summary[18] = summary[21] = char(1);
    summary[7] = summary[10] = summary[19] = summary[22] = char(2);
    // 26 bytes stand before the first section: the choice, one zero byte of flags and the summary.
    const auto prefix = [&](std::uint8_t choice) { return QByteArray(1, char(choice)) + char(0) + summary; };
    for (const bool ethernet : {false, true}) {
        QByteArray package = prefix(ethernet ? 1 | 2 | 4 : 4);
        // The index sets the revision, the fill byte and the length, so no two sections are alike:
        // section 1 has 7 payload bytes of 0xA1, section 5 has 11 of 0xA5. The Ethernet sections
        // sum from offset 2, just behind the offset field.
        for (int i = 1; i <= (ethernet ? 5 : 4); ++i)
            package += FirmwareSection(7, 3, QByteArray(6 + i, char(0xA0 + i)), static_cast<std::uint8_t>(i),
                                       ethernet ? 2 : 0);
        Save("fuzz_firmware_package", ethernet ? "ethernet" : "base", package);
    }
    Save("fuzz_firmware_package", "extension", prefix(8) + FirmwareSection(9, 3, QByteArray(5, char(0x55)), 1));
}

void ProjectSeeds()
{
    // A new program with a controller and two blocks, saved as Save saves it.
    fuzz::InstallDocumentHosts();
    // The document hosts are installed before the document is constructed.
    CIhmProjetDoc document(nullptr, nullptr);
    if (!document.OnNewDocument()) {
        std::fprintf(stderr, "cannot make a new project\n");
        return;
    }
    auto controller = std::make_unique<CDevVexa>();
    DES_K7& record = controller->Record();
    // Copies the eight characters without a terminating zero.
    std::memcpy(record.RefCtlg, "51741103", 8);
    record.Compat = 11;
    // The record is filled in before this call and before the controller is handed over: the move
    // leaves the local pointer empty.
    controller->SavePristineRecord();
    document.SetController(std::move(controller));
    const QString folder = g_root + QStringLiteral("/fuzz_project_file");
    QDir().mkpath(folder);
    if (!document.OnSaveDocument(folder + QStringLiteral("/new.pk7")))
        std::fprintf(stderr, "cannot save the new project\n");
}

void MacroPackageSeeds()
{
    // An identity and a package of two files, as an export writes them.
    k52::package::CIdentiteMacro identity;
    identity.exportDate = QStringLiteral("07/03/2026");
    identity.identifier = QStringLiteral("ABC");
    identity.folderName = QStringLiteral("K7WizardABC");
    identity.blocks.push_back({QStringLiteral("Metier"), 1201, 2, 3, 4, 5, 6, 4});
    k52::package::ArchiveWriter archive;
    identity.Write(archive);
    // The leading byte tells the two kinds of input apart: 1 for the archived identity alone, 0
    // for a whole zipped package.
    Save("fuzz_macro_package", "identity", QByteArray(1, char(1)) + archive.Bytes());

    const QString folder = g_root + QStringLiteral("/macro-folder");
    QDir().mkpath(folder);
    identity.WriteFile(folder + QStringLiteral("/macid.mc3"));
    QFile data(folder + QStringLiteral("/data.dat"));
    if (data.open(QIODevice::WriteOnly))
        data.write(QByteArray(200, 'd'));
    // Closing flushes what QFile still buffers; zipping before that could pack an incomplete file.
    data.close();
    const QString package = g_root + QStringLiteral("/ABC.mk7");
    k52::package::ZipFolder(folder, package);
    QFile zip(package);
    if (zip.open(QIODevice::ReadOnly))
        Save("fuzz_macro_package", "package", QByteArray(1, char(0)) + zip.readAll());
    // The folder and the package were steps on the way to the seed; left behind, they would stand
    // among the targets' folders.
    QDir(folder).removeRecursively();
    QFile::remove(package);
}

void ScenarioSeeds()
{
    // A recording of user commands, a comment and a loader order, as the
    // workshop traces them: a trace replays as a scenario.
    const QString folder = g_root + QStringLiteral("/fuzz_scenario_commands");
    QDir().mkpath(folder);
    CInstruSession session;
    session.SetOptions(kInstruUserCommand | kInstruLoaderOrder);
    // The session writes the seed file itself, which is why the folder is made first. A result
    // other than 0 means that nothing is recorded, and the function gives up.
    if (session.StartRecording(folder + QStringLiteral("/recorded.xml")) != 0) {
        std::fprintf(stderr, "cannot record: %s\n", qPrintable(session.LastError()));
        return;
    }
    // Writes one user command: open a unit, trace the step with its code, let the caller add the
    // data, close the unit. When no unit is opened the command is left out. The code given here is
    // repeated in the data calls below and must agree with them.
    const auto user = [&](int code, const std::function<void(CInstruAcqUnit&)>& write) {
        if (CInstruAcqUnit* unit = session.OpenUnit(kTraceUserCommand)) {
            unit->TraceStep(kTraceUserCommand, code);
            write(*unit);
            session.CloseUnit(unit);
        }
    };
    user(1, [](CInstruAcqUnit& unit) { unit.WriteText(kTraceDataIn, 0, QStringLiteral("/tmp/Pompe \u00E9t\u00E9.pk7"), "PK5_FILE"); });
    user(10, [](CInstruAcqUnit& unit) { unit.WriteUShort(kTraceDataIn, 10, 25, "Tps100Ms"); });
    user(16, [](CInstruAcqUnit& unit) { unit.WriteText(kTraceDataIn, 16, QStringLiteral("appel.xml"), "NomFichier"); });
    // Commands 3 and 9 carry no data, so their writers are empty.
    user(3, [](CInstruAcqUnit&) {});
    user(9, [](CInstruAcqUnit&) {});
    if (CInstruAcqUnit* unit = session.OpenUnit(kTraceComment)) {
        unit->WriteLine(QStringLiteral("checked by hand"), 1);
        session.CloseUnit(unit);
    }
    if (CInstruAcqUnit* unit = session.OpenUnit(kTraceLoaderOrder)) {
        const std::uint8_t bytes[8] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
        unit->TraceStep(kTraceLoaderOrder, 20);
        unit->WriteDestChargeur(kTraceDataIn, 20, 1);
        unit->WriteBytes(kTraceDataIn, 20, bytes, sizeof bytes, "V");
        session.CloseUnit(unit);
    }
    // Ends the recording once the last unit is closed.
    session.StopRecording();
}

// A transfer record as the diagram editor writes one: size, instance, main
// window, the short header, source window, source kind and purpose, then a
// selection of the blocks and the blocks themselves.
QByteArray TransferRecord(std::uint32_t medium, std::uint8_t purpose)
{
    CFctGestFonction::RegisterLoaderCreators();
    CBaseGestObjet selection;
    selection.Add(CFctGestFonction::CreateFonction(11));
    // Runs twice with the same fields, first to count and then to write. The size is a double word
    // whatever its value, so the 0 of the counting pass does not change the length.
    const auto write = [&](CBaseBuffer& stream, std::uint32_t size) {
        stream.WriteDword(size);
        stream.WriteDword(0);
        stream.WriteDword(0x1234);
        stream.WriteShortHeader();
        stream.WriteDword(0x5678);
        stream.WriteDword(0x10000001);
        stream.WriteByte(purpose);
        selection.Serialize(stream);
        for (CBaseObjet* block : selection.Elements())
            block->Serialize(stream);
    };
    // Counter and writer get the same medium, so that the blocks are serialized alike in both
    // passes and the count fits what is written.
    CBaseBufferTaille counter(medium);
    write(counter, 0);
    const std::uint32_t size = counter.GetCount();
    QByteArray record(static_cast<qsizetype>(size), '\0');
    CBaseBuffer writer(true, medium);
    // The writer fills the array's own storage, which is exactly as long as counted; the array
    // must not be resized before the second pass is over.
    writer.Attach(record.data(), size);
    write(writer, size);
    // The blocks are needed by both passes, so they are deleted after the second one.
    selection.DeleteAll();
    return record;
}

void TransferSeeds()
{
    // The first two records differ in the purpose byte alone. The third has the same layout but
    // goes to another target, with the medium and purpose of a wizard body.
    Save("fuzz_clipboard_header", "copy", TransferRecord(128, 0x81));
    Save("fuzz_clipboard_header", "drag", TransferRecord(128, 0x80));
    Save("fuzz_wizard_body", "data.dat", TransferRecord(kWizardBodyMedium, kDragPurposeWizard));
}

void SessionSeeds()
{
    // Both files as the workshop writes them at exit, behind the byte that
    // chooses the reader.
    const QString folder = g_root + QStringLiteral("/session-files");
    QDir().mkpath(folder);
    CBaseAnnuaireDestinataire book;
    for (const auto& [name, phone] : {std::pair{QStringLiteral("\u00C9lodie"), QStringLiteral("06 12 34 56 78")},
                                      std::pair{QStringLiteral("Paul"), QString()}}) {
        auto* recipient = new CBaseDestinataire;
        // The count before the entry is added serves as its index: 0 for the first recipient, 1
        // for the second, who has no phone number.
        recipient->SetIndex(static_cast<std::uint8_t>(book.GetCount()));
        recipient->SetName(name);
        recipient->SetPhone(phone);
        recipient->SetStatus(2);
        book.Add(recipient);
    }
    CAppRecipientDirectory directory(book);
    // The configuration keeps the address of the directory, which is built on the book, so both
    // must outlive this object.
    CSessionFiles files(fuzz::SessionConfig(folder, directory));
    CSessionSettings settings;
    settings.userFolder = folder + QStringLiteral("/K7User/");
    settings.serialPort = QStringLiteral("COM3");
    settings.templates[0] = QStringLiteral("&[Page] / &[Pages]");
    files.SaveSettings(settings);
    files.SaveRecipientDirectory();
    // The recipients were allocated above and handed to the book; they are deleted once both files
    // have been written from them.
    book.DeleteAll();
    // The leading byte is 1 for the settings and 0 for the phone book. The names must match the
    // paths that SessionConfig puts together.
    for (const auto& [name, choice] : {std::pair{"Infos.env", char(1)}, std::pair{"PhoneBook.ak7", char(0)}}) {
        QFile file(folder + u'/' + QString::fromLatin1(name));
        if (!file.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "cannot read %s\n", name);
        Save("fuzz_session_files", name, QByteArray(1, choice) + file.readAll());
    }
    QDir(folder).removeRecursively();
}

}  // namespace

int main(int argc, char** argv)
{
    // Exactly one argument is taken; any other number prints the usage and returns 2 before
    // anything is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    // Must come before the calls below, which all write under this folder. Seeds that fail are
    // reported on the error stream and do not change the result.
    g_root = QString::fromLocal8Bit(argv[1]);
    IniSeeds();
    FrameSeeds();
    TraceSeeds();
    LabelSeeds();
    LoaderSeeds();
    DiscoverySeeds();
    CatalogueSeeds();
    BinarySeeds();
    FirmwarePackageSeeds();
    ProjectSeeds();
    MacroPackageSeeds();
    ScenarioSeeds();
    TransferSeeds();
    SessionSeeds();
    return 0;
}
