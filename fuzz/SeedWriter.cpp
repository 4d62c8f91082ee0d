// Writes the first inputs of every fuzz target with the workshop's own
// writers: fuzz_seeds <folder> makes <folder>/<target>/<seed>.
#include "base/BaseFile.h"
#include "base/FctLabelXMLFile.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "instru/InstruXmlText.h"
#include "link/FrameProtocol.h"
#include "platform/IniFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <string>

namespace {

QString g_root;

void Save(const char* target, const char* name, const QByteArray& bytes)
{
    const QString folder = g_root + u'/' + QString::fromLatin1(target);
    QDir().mkpath(folder);
    QFile file(folder + u'/' + QString::fromLatin1(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s/%s\n", target, name);
}

QByteArray FromStd(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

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
    const struct {
        const char* name;
        std::uint32_t code;
        std::uint16_t count;
    } frames[] = {{"read", ReadCode(DeviceArea{}), 0}, {"write", WriteCode(DeviceArea{}), 8}};
    for (const auto& f : frames) {
        FrameBuffer frame{};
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
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><OSTRANE><HEADER><VIR_OSTRANE>1.4</VIR_OSTRANE>"
                      "</HEADER><LOGS><Log><COMMANDE>OPEN_PK5</COMMANDE><DATA_IN><NomProg>";
    AppendXmlText(xml, QString::fromUtf8("Pompe <1> & \xE2\x82\xAC"));
    xml += "</NomProg></DATA_IN><DATA_IN><Bin>";
    AppendXmlBytes(xml, std::string("\xFF\x01\x0D z", 5));
    xml += "</Bin></DATA_IN><!-- " + XmlCommentText(QStringLiteral("a -- note")) + " --></Log></LOGS></OSTRANE>\r\n";
    Save("fuzz_trace_xml", "trace.xml", FromStd(xml));
}

void LabelSeeds()
{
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
    for (const bool file : {true, false}) {
        QByteArray bytes;
        if (file) {
            CBaseFile stream(true, true);
            stream.CreateFileObject(CBaseFile::kDefaultGrowth);
            stream.SetHeaderBytes(1, 4, 0, 4, 71);
            list.Serialize(stream);
            bytes = stream.GetMemFile()->GetBytes();
        } else {
            std::vector<std::uint8_t> block(1 << 16);
            CBaseBuffer stream(true, kBaseMediumTransfer);
            stream.Attach(block.data(), static_cast<std::uint32_t>(block.size()));
            stream.SetHeaderBytes(1, 4, 0, 4, 71);
            list.Serialize(stream);
            list.SerializeElements(stream, 0);
            bytes = QByteArray(reinterpret_cast<const char*>(block.data()), stream.GetPosition());
        }
        // The first byte: medium (bit 0) and format version.
        bytes.prepend(char((71 << 1) | (file ? 1 : 0)));
        Save("fuzz_object_loader", file ? "project-body" : "clipboard", bytes);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    IniSeeds();
    FrameSeeds();
    TraceSeeds();
    LabelSeeds();
    LoaderSeeds();
    return 0;
}
