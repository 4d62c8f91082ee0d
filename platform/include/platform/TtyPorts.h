// The serial devices of the machine and the names "COMn" the workshop gives
// them. Devices are the entries of class/tty under a sysfs root that have a
// device behind them; the numbers live in section [SerialPorts] of the
// serial library's settings ("COM3=/dev/ttyUSB0"), so that the library opens
// the device the user chose by its number.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace k52::platform {

struct TtyDevice {
    std::string name;         // "ttyUSB0"
    std::string description;  // "<manufacturer> <product>" of its USB device, else the name
};

// The devices in name order. A ttyS* whose "type" reads 0 has no UART and is
// left out, as are names that could not be a device file's name.
std::vector<TtyDevice> ListTtyDevices(const std::filesystem::path& sysfsRoot = "/sys");

struct SerialPortAlias {
    int number = 0;            // n of "COMn", 1 to 255
    std::string friendlyName;  // "<description> (COMn)"
};

// The aliases of the devices present, in the devices' order. A device known
// to the table keeps its number; a new one takes the lowest number free in
// it (absent devices keep theirs), and the table is written back then.
std::vector<SerialPortAlias> AssignSerialPortAliases(const std::filesystem::path& iniPath,
                                                     const std::vector<TtyDevice>& devices);

// The numbers of the table's ports whose device is there (its path looked
// for under `deviceRoot`), in order: a device the sysfs listing does not show
// (a pseudo-terminal, a link made by a udev rule) is still one the user
// mapped by hand.
std::vector<int> MappedSerialPortNumbers(const std::filesystem::path& iniPath,
                                         const std::filesystem::path& deviceRoot = "/");

}  // namespace k52::platform
