// The names under which the workshop serves automation on the session bus.
#pragma once

#include <QString>

namespace automation {
inline const QString kBusName = QStringLiteral("OstraneLib.InstruComServeur");
inline const QString kObjectPath = QStringLiteral("/InstruComServeur");
inline const QString kInterface = QStringLiteral("OstraneLib.IInstruComServeur");
// The bus activation file a client's start goes through.
inline const QString kActivationFile = QStringLiteral("OstraneLib.InstruComServeur.service");

// Method results: hr (S_OK, S_FALSE) and the Cr values.
inline constexpr int kOk = 0;
inline constexpr int kFalse = 1;
inline constexpr int kCrDone = 0;
inline constexpr int kCrNotOpened = -1;
inline constexpr int kCrFailed = -2;
inline constexpr int kCrInternal = -3;
inline constexpr int kCrEnded = -4;
inline constexpr int kCrNoFolder = -5;
inline constexpr int kCrAlreadyRunning = 4;
}  // namespace automation
