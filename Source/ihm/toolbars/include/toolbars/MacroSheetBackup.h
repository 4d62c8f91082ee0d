// A library macro's PDF sheet kept aside while the macro's folder is deleted
// and written again (a reconfiguration), in "K7Save" of the temporary folder
// as identifier + ".pdf".
#pragma once

#include <QString>

// The folder of the kept sheets; empty when it cannot be ours: made
// user-only, never through a symbolic link nor when another user owns it.
QString SheetBackupFolder();
// Copies the sheet of the macro under `formerIdentifier` aside under
// `identifier`; false when there is none or it could not be kept.
bool BackupDocPdf(const QString& identifier, const QString& formerIdentifier);
// Puts the kept sheet back beside the macro of `identifier` and drops the
// kept copy; false when none was kept or it could not be written.
bool RestoreDocPdf(const QString& identifier);
