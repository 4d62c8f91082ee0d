// The controller's password check before a protected operation: the
// controller tells whether it has a password and whether it is blocked; the
// user is asked for it as many times as the controller allows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

class CDllK52DC46;

// The loader orders a password protects.
inline constexpr int kPasswordForCompare = 5;   // LIRE_ET_COMPARER
inline constexpr int kPasswordForRead = 6;      // LIRE_PROGRAMME
inline constexpr int kPasswordForWrite = 9;     // ECRIRE_PROGRAMME
inline constexpr int kPasswordForDebug = 14;    // DEBUT_MONITORING
// The status of a first request; 34 to 37 tell a refused password.
inline constexpr std::int32_t kPasswordFirstRequest = -1;

// Asks the user for the password: `status` why (-1 first request, 34 to 37
// refused), `attempt` which one; nothing when cancelled.
using PasswordAsker = std::function<std::optional<QString>(std::int32_t status, std::int32_t attempt)>;

// 1 when the operation may go on, 0 otherwise (after the controller's or
// the bridge's message). Without an asker a protected controller refuses.
int CheckTargetPassword(CDllK52DC46* loader, int operation, const PasswordAsker& ask);
