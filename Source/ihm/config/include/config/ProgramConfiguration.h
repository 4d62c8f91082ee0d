// The sheet's side of the document's program-configuration command: the
// pages are filled from the values the command collected, the sheet runs,
// and after OK every page's members are written back into those values.
#pragma once

#include "doc/DocCommands.h"

class CIhmConfigProgSheet;

// Fills the sheet's pages and chooses the page shown first.
void LoadProgramConfiguration(CIhmConfigProgSheet& sheet, const DocProperties& data, DocPropertiesPage first);
// Writes every page's members into data (pages never shown included).
void StoreProgramConfiguration(const CIhmConfigProgSheet& sheet, DocProperties& data);
// Runs the sheet; true on OK with data updated, false leaves data as given.
bool RunProgramConfiguration(DocProperties& data, DocPropertiesPage first);
