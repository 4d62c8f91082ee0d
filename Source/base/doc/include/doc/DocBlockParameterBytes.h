// What a block's parameter dialog writes, as bytes: taken before and after
// the dialog, they are equal exactly when the person changed nothing. The
// whole program would not do: the lists it is written through take a new
// id at each writing.
#pragma once

#include <QByteArray>

#include <optional>

class CFctBase;
class CIhmProjetDoc;

// The block's own record and the parts of the program that the pages of
// some blocks write into: the message table (event and data-logging
// blocks), the label table (network blocks) and the plug-in blocks'
// variables. None when they cannot be written.
std::optional<QByteArray> DocBlockParameterBytes(CIhmProjetDoc& document, CFctBase& block);
