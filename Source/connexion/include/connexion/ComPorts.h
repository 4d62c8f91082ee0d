// The serial ports offered to the user, named "COMn", with the ports of the
// maker's USB adapters marked " (USB)".
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

// The friendly names of the present serial devices, in enumeration order
// ("<manufacturer> <product> (COMn)").
using ComDeviceLister = std::function<QStringList()>;
// Where devices are listed from: the machine's sysfs, the serial library's
// alias table and the root under which its device paths are looked for,
// unless replaced (tests give fixture trees).
void SetComPortEnvironment(const std::filesystem::path& sysfsRoot, const std::filesystem::path& aliasIni,
                           const std::filesystem::path& deviceRoot = "/");
QStringList ListComDeviceNames();

// Whether a friendly name marks the maker's adapter.
bool IsMakerAdapterName(const QString& friendlyName);

// Appends "COMn" for each port present and each one the alias table maps to
// a device that is there, once, by number.
void ListComPorts(QStringList& list);
// 1 when appended; 0 when the list held the name already.
int AddUniquePort(QStringList& list, const QString& name);
// The display text of one port: the name, with " (USB)" when the first device
// whose friendly name contains it is the maker's adapter.
void DecoratePortUsb(QString& out, const QString& name);
QString DecoratePortUsb(const QString& name);
// Marks the list's entries that are ports of the maker's adapters.
void DecoratePortListUsb(QStringList& list);
void RefreshComPortList(QStringList& list);
// Builds the process's list (at start-up).
void InitComPortList();
QStringList& GetComPortList();
