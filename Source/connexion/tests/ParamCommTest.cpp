#include <filesystem>
#include <fstream>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "connexion/ComPorts.h"
#include "connexion/IPv4.h"
#include "connexion/ParamComm.h"
#include "platform/IniFile.h"
#include "platform/TtyPorts.h"

namespace fs = std::filesystem;

namespace {

TEST(ParamComm, PortNamesKeepTheLeadingPortCharactersUpToSeven)
{
    const struct {
        const char* given;
        const char* stored;
    } cases[] = {{"COM12 (USB)", "COM12"}, {"ABC", ""}, {"COM1234567", "COM1234"}, {"COM7", "COM7"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        CParamComm params;
        params.SetPortCom(QString::fromLatin1(c.given));
        EXPECT_EQ(params.GetPortCom(), QString::fromLatin1(c.stored));
        EXPECT_EQ(params.GetLinkKind(), kCommLinkSerial);
        const CommLinkContext& link = *params.Link();
        for (std::size_t i = 7; i < sizeof link.PortCom; ++i)
            EXPECT_EQ(link.PortCom[i], 0) << i;
    }
}

TEST(ParamComm, DefaultsAndEthernetSettings)
{
    CParamComm params;
    const CommLinkContext& link = *params.Link();
    EXPECT_EQ(params.GetPortCom(), QStringLiteral("COM1"));
    EXPECT_EQ(link.SerialMode, 3u);
    EXPECT_EQ(link.TcpPort, 42424);
    EXPECT_EQ(link.TlsFlag, 1);
    EXPECT_EQ(link.PeerName, nullptr);
    EXPECT_EQ(link.LinkKind, kCommLinkSerial);

    GetMapPortEthernet().SetTcpPort(0x0201A8C0, 50000);
    params.SetIP(0x0201A8C0);
    EXPECT_EQ(link.TcpPort, 50000);
    params.SetIP(0x0301A8C0);
    EXPECT_EQ(link.TcpPort, 42424) << "no port stored for the address";
    EXPECT_EQ(link.LinkKind, kCommLinkTcp);
    DeleteMapPortEthernet();
}

// Controllers behind one address, each with its own ports: each is found
// by its identification; one not known there takes the ports given with no
// controller known, and the address alone the ports given last.
TEST(ParamComm, ThePortsOfEachControllerAtAnAddressAreItsOwn)
{
    constexpr std::uint32_t kRouter = 0x0201A8C0;
    constexpr std::uint32_t kOther = 0x0301A8C0;
    CMapPortEthernet& ports = GetMapPortEthernet();
    ports.SetControllerPorts(kRouter, QStringLiteral("12345678123456"), 50001, 36001);
    ports.SetControllerPorts(kRouter, QStringLiteral("76543218765432"), 50002, 36002);
    ports.SetControllerPorts(kOther, QStringLiteral("12345678123456"), 50003, 36003);
    const struct {
        std::uint32_t address;
        const char* identification;
        int found;
        std::uint16_t tcp;
        std::uint16_t discovery;
    } cases[] = {
        {kRouter, "12345678123456", 1, 50001, 36001},
        {kRouter, "76543218765432", 1, 50002, 36002},
        {kOther, "12345678123456", 1, 50003, 36003},
        {kRouter, "", 1, 50002, 36002},  // the address alone: the ports given last there
        {kRouter, "11111112222222", 0, 0, 0},  // a controller whose ports were never given
        {0x0401A8C0, "12345678123456", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identification);
        std::uint16_t tcp = 0;
        std::uint16_t discovery = 0;
        EXPECT_EQ(ports.FindTcpPort(c.address, QString::fromLatin1(c.identification), tcp), c.found);
        EXPECT_EQ(ports.FindDiscoveryPort(c.address, QString::fromLatin1(c.identification), discovery), c.found);
        EXPECT_EQ(tcp, c.tcp);
        EXPECT_EQ(discovery, c.discovery);
    }
    // Ports given for the address with no controller known serve any
    // controller there that has none of its own.
    ports.SetTcpPort(kRouter, 50004);
    std::uint16_t tcp = 0;
    EXPECT_EQ(ports.FindTcpPort(kRouter, QStringLiteral("11111112222222"), tcp), 1);
    EXPECT_EQ(tcp, 50004);
    EXPECT_EQ(ports.FindTcpPort(kRouter, QStringLiteral("76543218765432"), tcp), 1);
    EXPECT_EQ(tcp, 50002);

    // The link takes the port of the controller it names, whichever of the
    // address and the name comes first.
    CParamComm params;
    params.SetIP(kRouter);
    EXPECT_EQ(params.Link()->TcpPort, 50004);
    params.SetPeerName(QStringLiteral("12345678123456"));
    EXPECT_EQ(params.Link()->TcpPort, 50001);
    params.SetIP(kOther);
    EXPECT_EQ(params.Link()->TcpPort, 50003);
    DeleteMapPortEthernet();
}

TEST(ParamComm, APeerNameKeepsFourteenBytesAndACopyPointsIntoItself)
{
    CParamComm params;
    params.SetPeerName(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    ASSERT_NE(params.Link()->PeerName, nullptr);
    EXPECT_EQ(std::string(params.Link()->PeerName), "ABCDEFGHIJKLMN") << "terminated within its field";
    EXPECT_EQ(params.GetPeerName(), QStringLiteral("ABCDEFGHIJKLMN"));

    CParamComm copy(params);
    EXPECT_NE(copy.Link()->PeerName, params.Link()->PeerName);
    EXPECT_EQ(std::string(copy.Link()->PeerName), "ABCDEFGHIJKLMN");
    EXPECT_GE(copy.Link()->PeerName, reinterpret_cast<const char*>(&copy));
    EXPECT_LT(copy.Link()->PeerName, reinterpret_cast<const char*>(&copy + 1));
    CParamComm assigned;
    assigned = params;
    EXPECT_GE(assigned.Link()->PeerName, reinterpret_cast<const char*>(&assigned));
    EXPECT_LT(assigned.Link()->PeerName, reinterpret_cast<const char*>(&assigned + 1));
}

TEST(IPv4, ParseFormatAndBytes)
{
    EXPECT_EQ(ParseIPv4(QStringLiteral("192.168.1.20"), 0), 0xC0A80114u);
    EXPECT_EQ(ParseIPv4(QStringLiteral("192.168.1.20"), 1), 0x1401A8C0u);
    EXPECT_EQ(ParseIPv4(QStringLiteral("255.255.255.255"), 0), 0u);
    EXPECT_EQ(ParseIPv4(QStringLiteral("pump"), 0), 0u);
    EXPECT_EQ(FormatIPv4(0xC0A80114u, 0), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(FormatIPv4(0x1401A8C0u, 1), QStringLiteral("192.168.1.20"));
    const std::uint8_t bytes[] = {192, 168, 1, 20};
    EXPECT_EQ(IPv4FromBytes(bytes, 0), 0xC0A80114u);
    EXPECT_EQ(IPv4FromBytes(bytes, 1), 0x1401A8C0u);
    EXPECT_EQ(IPv4FromBytes(nullptr, 0), 0u);
    EXPECT_EQ(ResolveHostName(QStringLiteral("localhost")), 0x7F000001u);
}

// A sysfs tree of tty devices: USB adapters with their manufacturer and
// product, and a UART-less ttyS.
class PortListing : public ::testing::Test {
protected:
    PortListing()
    {
        root = fs::path(dir.path().toStdString()) / "sys";
        ini = fs::path(dir.path().toStdString()) / "K52Comm.ini";
        devices = fs::path(dir.path().toStdString()) / "root";
        fs::create_directories(root / "class" / "tty");
        SetComPortEnvironment(root, ini, devices);
    }
    ~PortListing() override { SetComPortEnvironment("/nonexistent", ini, "/nonexistent"); }

    void Write(const fs::path& file, const std::string& text)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text << "\n";
    }
    void AddUsb(const std::string& tty, const std::string& manufacturer, const std::string& product)
    {
        const fs::path usb = root / "devices" / ("usb-" + tty);
        Write(usb / "manufacturer", manufacturer);
        Write(usb / "product", product);
        fs::create_directories(usb / "port0");
        fs::create_directories(root / "class" / "tty" / tty);
        fs::create_directory_symlink(usb / "port0", root / "class" / "tty" / tty / "device");
    }
    void Unplug(const std::string& tty) { fs::remove_all(root / "class" / "tty" / tty); }

    QTemporaryDir dir;
    fs::path root, ini, devices;
};

TEST_F(PortListing, MakerAdaptersAreMarkedAndNumbersStayWithTheirDevices)
{
    AddUsb("ttyUSB0", "FTDI", "USB Serial Port");
    AddUsb("ttyUSB1", "Halvorn", "K52 cable");
    // A ttyS without a UART is no port.
    fs::create_directories(root / "class" / "tty" / "ttyS0" / "device");
    Write(root / "class" / "tty" / "ttyS0" / "type", "0");

    QStringList ports;
    RefreshComPortList(ports);
    EXPECT_EQ(ports, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM2 (USB)")}));
    EXPECT_EQ(ListComDeviceNames(),
              (QStringList{QStringLiteral("FTDI USB Serial Port (COM1)"), QStringLiteral("Halvorn K52 cable (COM2)")}));
    EXPECT_EQ(DecoratePortUsb(QStringLiteral("COM2")), QStringLiteral("COM2 (USB)"));
    CParamComm params;
    params.SetPortCom(QStringLiteral("COM2"));
    EXPECT_EQ(params.GetPortDisplay(), QStringLiteral("COM2 (USB)"));

    // Replugged: the adapter keeps its number; a new one takes the lowest free.
    Unplug("ttyUSB0");
    AddUsb("ttyACM0", "Other", "Modem");
    RefreshComPortList(ports);
    EXPECT_EQ(ports, (QStringList{QStringLiteral("COM2 (USB)"), QStringLiteral("COM3")}));
    AddUsb("ttyUSB0", "FTDI", "USB Serial Port");
    RefreshComPortList(ports);
    EXPECT_EQ(ports, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM2 (USB)"), QStringLiteral("COM3")}));
    // The serial library finds the device behind the name in the same table.
    const auto table = k52::platform::IniFile::Read(ini);
    EXPECT_EQ(table.GetString(u"SerialPorts", u"COM2", u""), u"/dev/ttyUSB1");
    EXPECT_EQ(table.GetString(u"SerialPorts", u"COM1", u""), u"/dev/ttyUSB0");
}

// A name mapped by hand to a device that sysfs does not list (a
// pseudo-terminal, a udev link) is offered as well, once, in number order
// among the devices found; a name whose device is not there is not.
TEST_F(PortListing, NamesMappedToADeviceThatIsThereAreOffered)
{
    Write(ini, "[SerialPorts]\nCOM7=/dev/pts/3\nCOM2=/dev/ttyUSB0\nCOM4=/dev/k52-line\nCOM9=/dev/ttyGone\n"
               "COM5=relative/tty\nCOM6=");
    AddUsb("ttyUSB0", "Halvorn", "K52 cable");
    AddUsb("ttyUSB1", "FTDI", "USB Serial Port");
    for (const char* device : {"dev/pts/3", "dev/ttyUSB0", "dev/k52-line", "relative/tty"})
        Write(devices / device, "");

    QStringList ports;
    RefreshComPortList(ports);
    EXPECT_EQ(ports, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM2 (USB)"), QStringLiteral("COM4"),
                                  QStringLiteral("COM7")}));
    QStringList listed;
    ListComPorts(listed);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM4"),
                                   QStringLiteral("COM7")}));
}

TEST_F(PortListing, DecorationRulesForOnePortAndForTheList)
{
    // The single-port decoration stops at the first name containing the port.
    AddUsb("ttyUSB0", "Plain", "Cable");
    AddUsb("ttyUSB1", "vexa", "Cable");
    QStringList names = ListComDeviceNames();
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(DecoratePortUsb(QStringLiteral("COM1")), QStringLiteral("COM1")) << names.join('|').toStdString();
    EXPECT_EQ(DecoratePortUsb(QStringLiteral("COM2")), QStringLiteral("COM2 (USB)"));
    EXPECT_TRUE(IsMakerAdapterName(QStringLiteral("Halvorn-cable")) == false) << "Halvorn with its space only";
    EXPECT_TRUE(IsMakerAdapterName(QStringLiteral("Halvorn K52")));
    EXPECT_FALSE(IsMakerAdapterName(QStringLiteral("VEXA cable"))) << "case-sensitive";

    QStringList list{QStringLiteral("COM1"), QStringLiteral("COM2")};
    DecoratePortListUsb(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("COM1"), QStringLiteral("COM2 (USB)")}));
    EXPECT_EQ(AddUniquePort(list, QStringLiteral("COM1")), 0);
    EXPECT_EQ(AddUniquePort(list, QStringLiteral("COM9")), 1);
}

TEST_F(PortListing, TheFirstDeviceContainingThePortNameDecidesForIt)
{
    // COM10's device comes first: the single-port decoration of COM1 stops
    // there, while the list matches COM1 by the name in parentheses.
    Write(ini, "[SerialPorts]\nCOM10=/dev/ttyA0\nCOM1=/dev/ttyB0");
    AddUsb("ttyA0", "Plain", "cable");
    AddUsb("ttyB0", "Halvorn", "K52 cable");
    ASSERT_EQ(ListComDeviceNames(),
              (QStringList{QStringLiteral("Plain cable (COM10)"), QStringLiteral("Halvorn K52 cable (COM1)")}));
    EXPECT_EQ(DecoratePortUsb(QStringLiteral("COM1")), QStringLiteral("COM1"));
    QStringList list{QStringLiteral("COM1"), QStringLiteral("COM10")};
    DecoratePortListUsb(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("COM1 (USB)"), QStringLiteral("COM10")}));
}

}  // namespace
