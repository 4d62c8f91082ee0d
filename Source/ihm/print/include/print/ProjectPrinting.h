// A document's printing commands: print, preview in the main frame, and
// the print configuration with its header and footer dialog.
#pragma once

#include "print/ProjectPrintout.h"

class CIhmMainFrame;
class CIhmProjetDoc;
class QPrinter;
class QWidget;

// The fields of the document's pages, its macro lock and the makers of its
// cover and table views; the diagram views add themselves as sources.
PrintoutSources DocumentPrintSources(CIhmProjetDoc& document);

// False when there is no print information or the printout was cancelled.
// The printing status shows over `owner`, its Cancel stopping the printout
// between pages.
bool PrintDocument(CIhmProjetDoc& document, const PrintoutSources& sources, QPrinter& printer, bool direct,
                   QWidget* owner = nullptr);
// The preview, the frame's preview flag and closer set while it shows.
void PreviewDocument(CIhmProjetDoc& document, const PrintoutSources& sources, QPrinter& printer,
                     CIhmMainFrame* frame);
// A printout's preview with the frame's preview flag and closer set while
// it shows: the frame's close box then closes the preview only.
void PreviewInFrame(k52::ui::IPrintable& printout, QPrinter& printer, CIhmMainFrame* frame);
// The print configuration on the document's choices; the header and footer
// button restores the application's defaults. False without print
// information or on cancel.
bool RunPrintConfiguration(CIhmProjetDoc& document, QWidget* parent, const PrintCells& applicationDefaults);
