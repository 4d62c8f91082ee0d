/*
 * Lists the tty devices found in sysfs and gives each a lasting COM number, kept in an ini file.
 * ListTtyDevices supplies names and descriptions, and AssignSerialPortAliases matches them with
 * the table and adds entries for new devices. MappedSerialPortNumbers reads the same table but
 * reports just the numbers whose device node exists. Entries of absent devices stay in the table,
 * so a device gets its old number back when it returns under the same name.
 */
#include "platform/TtyPorts.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <system_error>

#include "platform/IniFile.h"

namespace fs = std::filesystem;

namespace k52::platform {

namespace {

constexpr int kFirstPort = 1;
constexpr int kLastPort = 255;
constexpr char16_t kSection[] = u"SerialPorts";

// The first line of a small attribute file, trimmed; none when unreadable.
std::optional<std::string> ReadAttribute(const fs::path& file)
{
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    std::string line;
    std::getline(in, line);
    // Cut before trimming, so the limit applies to the raw line and the result may be shorter.
    if (line.size() > 256)
        line.resize(256);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// The name becomes part of a /dev path and of the ini file, so just these ASCII characters pass.
// Refusing a leading dot also rules out "." and "..".
bool IsSafeDeviceName(const std::string& name)
{
    if (name.empty() || name.size() > 64 || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == '.';
    });
}

// "<manufacturer> <product>" of the first ancestor of the device that has
// both (the USB device of an adapter), within the sysfs root.
std::optional<std::string> UsbDescription(const fs::path& device, const fs::path& root)
{
    std::error_code error;
    fs::path dir = fs::canonical(device, error);
    const fs::path top = fs::canonical(root, error);
    if (error)
        return std::nullopt;
    // The links are resolved first, so parent_path climbs the real device tree. A device that
    // cannot be resolved gives an empty path and ends the loop at once; the root itself is not
    // read.
    for (int depth = 0; depth < 16 && !dir.empty() && dir != top && dir != dir.root_path(); ++depth) {
        const auto manufacturer = ReadAttribute(dir / "manufacturer");
        const auto product = ReadAttribute(dir / "product");
        if (manufacturer && product)
            return *manufacturer + " " + *product;
        dir = dir.parent_path();
    }
    return std::nullopt;
}

std::string Ascii(const std::u16string& text)
{
    std::string out;
    // Each unit gives exactly one character, so text that is not empty stays so. The '?' cannot
    // occur in a listed device's name, so such an entry matches none but still reserves its
    // number.
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Widens char by char, which is right for ASCII only; the callers pass COM names and /dev paths of
// checked names.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The table's entries: number -> device, those with a device named.
std::map<int, std::string> ReadPortTable(const IniFile& ini)
{
    std::map<int, std::string> table;
    for (int n = kFirstPort; n <= kLastPort; ++n) {
        const auto device = ini.Find(kSection, Wide("COM" + std::to_string(n)));
        if (device && !device->empty())
            table.emplace(n, Ascii(*device));
    }
    return table;
}

}  // namespace

std::vector<TtyDevice> ListTtyDevices(const fs::path& sysfsRoot)
{
    std::vector<TtyDevice> devices;
    std::error_code error;
    const fs::path classDir = sysfsRoot / "class" / "tty";
    for (fs::directory_iterator it(classDir, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!IsSafeDeviceName(name))
            continue;
        std::error_code linkError;
        // Entries without a device link, such as virtual consoles, have no hardware behind them.
        if (!fs::exists(it->path() / "device", linkError))
            continue;
        // A missing type file counts as "0", so a ttyS entry is listed only when its type is known
        // and differs from 0.
        if (name.rfind("ttyS", 0) == 0 && ReadAttribute(it->path() / "type").value_or("0") == "0")
            continue;
        devices.push_back({name, UsbDescription(it->path() / "device", sysfsRoot).value_or(name)});
    }
    // New numbers are given out in this order, so it must not depend on folder iteration. It is
    // byte order: ttyUSB10 comes before ttyUSB2.
    std::sort(devices.begin(), devices.end(), [](const TtyDevice& a, const TtyDevice& b) { return a.name < b.name; });
    return devices;
}

std::vector<SerialPortAlias> AssignSerialPortAliases(const fs::path& iniPath, const std::vector<TtyDevice>& devices)
{
    IniFile ini = IniFile::Read(iniPath);
    std::map<std::string, int> numberOfDevice;
    std::vector<bool> taken(kLastPort + 1, false);
    for (const auto& [n, device] : ReadPortTable(ini)) {
        taken[n] = true;
        // emplace keeps the first entry and the table runs upwards, so a device listed under COM3
        // and COM7 gets 3.
        numberOfDevice.emplace(device, n);
    }
    std::vector<SerialPortAlias> aliases;
    bool changed = false;
    for (const TtyDevice& device : devices) {
        const std::string path = "/dev/" + device.name;
        int number = 0;
        if (auto found = numberOfDevice.find(path); found != numberOfDevice.end()) {
            number = found->second;
        } else {
            // Takes the lowest free number; 0 means none found yet and also ends the loop. With 1
            // and 3 taken, the new device gets 2.
            for (int n = kFirstPort; n <= kLastPort && number == 0; ++n)
                if (!taken[n])
                    number = n;
            if (number == 0)
                continue;  // every number is reserved
            taken[number] = true;
            numberOfDevice.emplace(path, number);
            // SetString stands before `|| changed` so that it still runs once changed is true.
            changed = ini.SetString(kSection, Wide("COM" + std::to_string(number)), Wide(path)) || changed;
        }
        aliases.push_back({number, device.description + " (COM" + std::to_string(number) + ")"});
    }
    if (changed) {
        std::error_code error;
        // A failure here is not reported; the aliases are returned either way.
        fs::create_directories(iniPath.parent_path(), error);
        ini.Write(iniPath);
    }
    return aliases;
}

std::vector<int> MappedSerialPortNumbers(const fs::path& iniPath, const fs::path& deviceRoot)
{
    std::vector<int> numbers;
    // ReadPortTable leaves out empty devices, so front() below has a character to read.
    for (const auto& [n, device] : ReadPortTable(IniFile::Read(iniPath))) {
        // Only a full path is one the serial library opens.
        if (device.front() != '/')
            continue;
        std::error_code error;
        // Joining an absolute path would discard deviceRoot, hence relative_path: /dev/ttyUSB0
        // under /r is looked up as /r/dev/ttyUSB0.
        if (fs::exists(deviceRoot / fs::path(device).relative_path(), error))
            numbers.push_back(n);
    }
    return numbers;
}

}  // namespace k52::platform
