// The controller's password asked with the password dialog over the main
// window, for the controller's check before a protected operation.
#pragma once

#include "connexion/ControllerPassword.h"

std::optional<QString> AskPasswordWithDialog(std::int32_t status, std::int32_t attempt);
