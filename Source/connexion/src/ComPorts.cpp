/*
 * Lists the serial ports as COM names and marks those of the maker's adapters with " (USB)". One
 * reading joins the numbers given to the devices found with the numbers mapped by hand, and keeps
 * the devices' friendly names beside them. The names are made from the numbers, and the decoration
 * then matches the friendly names back to the entries. A single list is kept for the process and
 * has content once it has been refreshed.
 */
#include "connexion/ComPorts.h"

#include <algorithm>
#include <mutex>

#include "link/LinkSettings.h"
#include "platform/TtyPorts.h"

namespace {

// Where a reading looks for its devices and its ini file. The lock covers these paths alone.
struct Environment {
    std::mutex lock;
    std::filesystem::path sysfsRoot = "/sys";
    std::filesystem::path aliasIni;  // empty: the serial library's own
    std::filesystem::path deviceRoot = "/";
};

Environment& Env()
{
    static Environment env;
    return env;
}

QStringList& PortList()
{
    static QStringList list;
    return list;
}

struct PresentPorts {
    // The devices listed and the names mapped by hand to a device that is
    // there, each number once, in order.
    std::vector<int> numbers;
    // One for each device listed; a number mapped by hand adds none.
    QStringList friendlyNames;
};

PresentPorts ReadPresentPorts()
{
    std::filesystem::path root, ini, deviceRoot;
    {
        // The paths are copied out so that the scan of the devices runs without the lock.
        Environment& env = Env();
        std::lock_guard guard(env.lock);
        root = env.sysfsRoot;
        ini = env.aliasIni.empty() ? UserConfigFolder() / "K52Comm.ini" : env.aliasIni;
        deviceRoot = env.deviceRoot;
    }
    PresentPorts present;
    for (const auto& alias : k52::platform::AssignSerialPortAliases(ini, k52::platform::ListTtyDevices(root))) {
        present.numbers.push_back(alias.number);
        present.friendlyNames.push_back(QString::fromStdString(alias.friendlyName));
    }
    const std::vector<int> mapped = k52::platform::MappedSerialPortNumbers(ini, deviceRoot);
    present.numbers.insert(present.numbers.end(), mapped.begin(), mapped.end());
    // std::unique drops equal neighbours alone, hence the sort first: 3, 1, 3 becomes 1, 3.
    std::sort(present.numbers.begin(), present.numbers.end());
    present.numbers.erase(std::unique(present.numbers.begin(), present.numbers.end()), present.numbers.end());
    return present;
}

void AppendPortNames(QStringList& list, const std::vector<int>& numbers)
{
    for (int number : numbers)
        list.append(QStringLiteral("COM%1").arg(number));
}

void DecorateListUsb(QStringList& list, const QStringList& deviceNames)
{
    for (const QString& device : deviceNames) {
        QString port = device;
        // From "Adapter (COM12)" the port is COM12; a name without such brackets is taken whole.
        const qsizetype open = device.indexOf(QLatin1Char('('));
        const qsizetype close = device.indexOf(QLatin1Char(')'));
        if (open >= 0 && close > open)
            port = device.mid(open + 1, close - open - 1);
        for (QString& entry : list) {
            // Both tests are needed: "Adapter (COM12)" contains COM1, but COM1 does not contain
            // COM12, so that entry is passed over. An entry already marked, "COM12 (USB)", is not
            // found in the device name and is not marked twice.
            if (!device.contains(entry) || !entry.contains(port))
                continue;
            if (IsMakerAdapterName(device))
                entry += QStringLiteral(" (USB)");
            // A device belongs to one entry, so the search ends here whether the entry was marked
            // or not.
            break;
        }
    }
}

}  // namespace

void SetComPortEnvironment(const std::filesystem::path& sysfsRoot, const std::filesystem::path& aliasIni,
                           const std::filesystem::path& deviceRoot)
{
    Environment& env = Env();
    std::lock_guard guard(env.lock);
    env.sysfsRoot = sysfsRoot;
    env.aliasIni = aliasIni;
    env.deviceRoot = deviceRoot;
}

QStringList ListComDeviceNames()
{
    return ReadPresentPorts().friendlyNames;
}

bool IsMakerAdapterName(const QString& friendlyName)
{
    return friendlyName.contains(QLatin1String("vexa"), Qt::CaseSensitive)
           || friendlyName.contains(QLatin1String("Halvorn "), Qt::CaseSensitive);
}

void ListComPorts(QStringList& list)
{
    // Adds to what the list holds, without looking for duplicates; RefreshComPortList starts from
    // an empty list.
    AppendPortNames(list, ReadPresentPorts().numbers);
}

int AddUniquePort(QStringList& list, const QString& name)
{
    if (list.contains(name))
        return 0;
    list.append(name);
    return 1;
}

void DecoratePortUsb(QString& out, const QString& name)
{
    // Set before the search, so that a port no device names comes back unmarked.
    out = name;
    for (const QString& device : ListComDeviceNames()) {
        if (!device.contains(name))
            continue;
        if (IsMakerAdapterName(device))
            out += QStringLiteral(" (USB)");
        return;
    }
}

QString DecoratePortUsb(const QString& name)
{
    QString out;
    DecoratePortUsb(out, name);
    return out;
}

void DecoratePortListUsb(QStringList& list)
{
    DecorateListUsb(list, ListComDeviceNames());
}

void RefreshComPortList(QStringList& list)
{
    // One reading of the devices for the names and their decoration.
    PresentPorts present = ReadPresentPorts();
    list.clear();
    AppendPortNames(list, present.numbers);
    DecorateListUsb(list, present.friendlyNames);
}

void InitComPortList()
{
    RefreshComPortList(PortList());
}

QStringList& GetComPortList()
{
    // The kept list itself, not a copy: what a caller changes stays until the next refresh.
    return PortList();
}
