/*
 * Records what an update shows the user and supplies the answers, package files and identity it
 * works from. The constructor registers the recording interface globally and identifies a plain
 * controller; a test may call Identify again, then writes packages with BasePackage or
 * ExtensionPackage and hands Environment() to the updater. Afterwards it compares the recorded
 * boxes, notices and log with what it expects.
 */
#include "FirmwareTestSupport.h"

#include <QDir>
#include <QFile>

#include "DevTestSupport.h"

// A number missing from the table gets no fields, so 38210 gives "#38210" while 36230 gives
// "#36230 %s %s %s %s".
QString FirmwareTestUi::LoadResString(uint32_t number)
{
    // The number of fields each text takes.
    static const std::map<uint32_t, int> kFields = {
        {37185, 1}, {37095, 1}, {36230, 4}, {41999, 3}, {38140, 0}, {10002, 1}, {37164, 1},
    };
    QString text = QStringLiteral("#%1").arg(number);
    const auto found = kFields.find(number);
    for (int i = 0; found != kFields.end() && i < found->second; ++i)
        text += QStringLiteral(" %s");
    return text;
}

// Each box is recorded, but only a yes/no question, told by the low four bits, uses up a scripted
// answer.
int FirmwareTestUi::MessageBoxText(const QString& text, uint32_t boxType)
{
    boxes.push_back({text, boxType});
    if ((boxType & 0xF) != kBaseMbYesNo)
        return kBaseIdOk;
    if (answers.empty())
        return kBaseIdYes;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

void FirmwareTestUi::ShowSplashMessage(uint32_t number, int milliseconds)
{
    notices.emplace_back(number, milliseconds);
}

bool FirmwareTestUi::Shown(uint32_t number) const
{
    // The space after the number keeps a search for 3823 from matching "#38230".
    const QString prefix = QStringLiteral("#%1").arg(number);
    return std::any_of(boxes.begin(), boxes.end(), [&](const Box& box) {
        return box.text == prefix || box.text.startsWith(prefix + u' ');
    });
}

FirmwareTest::FirmwareTest()
{
    SetBaseUserInteraction(&ui);
    extension.position = 2;
    Identify(false, 1, 2, 0);
}

FirmwareTest::~FirmwareTest()
{
    // Workers must finish while the fixture's members still exist; only then is the interface,
    // itself a member, unregistered.
    bridge.Workers().WaitAll();
    SetBaseUserInteraction(nullptr);
}

QString FirmwareTest::Write(const QString& name, const Bytes& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
}

std::unique_ptr<CDevBinaireDevice> FirmwareTest::BasePackage(std::uint8_t major, std::uint8_t minor, bool ethernet,
                                                             int corruptSection, const QString& name)
{
    Bytes bytes;
    const int sections = ethernet ? 5 : 4;
    for (int i = 1; i <= sections; ++i) {
        // Small sections of different sizes, so that each load is told apart.
        const Bytes payload(static_cast<std::size_t>(6 + i), static_cast<std::uint8_t>(0xA0 + i));
        // Section 1 is 7 bytes of 0xA1 and section 4 is 10 bytes of 0xA4. Counting starts at 1, so
        // the default corruptSection of 0 spoils none.
        const Bytes section = Section(Header(7, 2, major, minor, static_cast<std::uint8_t>(i)), payload,
                                      ethernet ? 2 : 0, i == corruptSection);
        bytes.insert(bytes.end(), section.begin(), section.end());
    }
    const QString path = Write(name.isEmpty() ? QStringLiteral("base_%1_%2.bk7").arg(major).arg(minor) : name, bytes);
    return std::make_unique<CDevBinaireDevice>(path, nullptr, ethernet, DevBinaryLink{ethernet ? 1 : 0});
}

std::unique_ptr<CDevBinaireDevice> FirmwareTest::ExtensionPackage(std::uint8_t major, std::uint8_t minor,
                                                                  std::uint8_t revision, int position)
{
    const Bytes bytes = Section(Header(9, 2, major, minor, revision), Bytes(5, 0x55));
    const QString path = Write(QStringLiteral("ext_%1_%2_%3.bk7").arg(major).arg(minor).arg(revision), bytes);
    CDevExtension device;
    device.position = position;
    return std::make_unique<CDevBinaireDevice>(path, &device, false);
}

void FirmwareTest::Identify(bool daughterBoard, std::uint8_t major, std::uint8_t minor, std::uint8_t revision)
{
    controller.SetCommVariant(daughterBoard ? 1 : 0);
    identity.base = &controller;
    // Flags and base versions start over here, so a test sets its own flags after this call.
    // Extension pointers and versions stay as they were.
    identity.statusFlags = 0;
    identity.baseVersions = {};
    identity.baseVersions[9] = major;
    identity.baseVersions[10] = minor;
    identity.baseVersions[11] = revision;
}

FirmwareEnvironment FirmwareTest::Environment()
{
    FirmwareEnvironment environment{bridge, session, lan, progress, clock, 2, {}};
    environment.languageIndex = 2;
    // The identity as the test set it: a read leaves it as it is.
    environment.identify = [](CIdentiteCible&) { return int(CIdentiteCible::kIdentified); };
    return environment;
}
