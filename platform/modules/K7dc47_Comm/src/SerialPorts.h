// The serial ports the library may open: section [SerialPorts] of K52Comm.ini
// in the user's config folder maps a port name ("COM3") to a device
// ("/dev/ttyUSB0"). A name that is not there names no device.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

std::optional<std::filesystem::path> ResolveSerialPort(std::string_view portName);
