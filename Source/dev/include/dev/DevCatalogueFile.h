// What every catalogue load shares: the plain copy of the scrambled file that
// the reader parses, and the way a failed load is reported.
#pragma once

#include "dev/BaseCatalogue.h"
#include "dev/DevTempFolder.h"

#include <QString>

#include <functional>

namespace k52::dev {

// Text 37095 "Erreur lors de l'accès au fichier : %s" with `name`, error icon.
void ShowFileAccessError(const QString& name);

// Writes the plain copy of the scrambled file of `path` (".tk7" -> ".ek7")
// into the private temporary folder, after scrambling the plain file first
// when the catalogue-authoring switch is on, and opens the copy in the
// reader; `copy` deletes it when it goes out of scope. False without a message
// for a path with neither extension, false after text 37095 when there is no
// scrambled file (its name shown) or the copy cannot be opened (the path shown).
bool OpenCatalogueCopy(CBaseCatalogue& reader, const QString& path, DevFileRemover& copy);

// Runs `load` and closes the reader's file. A catalogue error shows its text
// (OK button) and keeps its type as the reader's last error code; a file error
// shows its text with the code -1; any other failure shows text 37095 with
// `path` and the code -1. False on every failure.
bool RunCatalogueLoad(CBaseCatalogue& reader, const QString& path, const std::function<bool()>& load);

// Everything up to and including the last '/' of a path.
QString TruncateToFolder(const QString& path);

}  // namespace k52::dev
