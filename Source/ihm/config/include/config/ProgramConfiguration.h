// The sheet's side of the document's program-configuration command: the
// pages are filled from the values the command collected, the sheet runs,
// and after OK every page's members are written back into those values.
#pragma once

#include "doc/DocCommands.h"

class CIhmConfigProgSheet;
class CIhmProjetDoc;

// Fills the sheet's pages and chooses the page shown first; the document
// (none in some tests) gives its controller, program type and macro lock.
void LoadProgramConfiguration(CIhmConfigProgSheet& sheet, const DocProperties& data, DocPropertiesPage first,
                              const CIhmProjetDoc* document);
// Writes every page's members into data (pages never shown included).
void StoreProgramConfiguration(const CIhmConfigProgSheet& sheet, DocProperties& data);
// Runs the sheet; true on OK with data updated, false leaves data as given.
bool RunProgramConfiguration(DocProperties& data, DocPropertiesPage first, const CIhmProjetDoc* document);
