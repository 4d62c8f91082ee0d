// The link graphics of a block list drawn in a diagram view from the
// connections of its blocks.
#pragma once

class CFctGestFonction;
class IFctDiagramView;

// Draws in the view a link graphic for each connection among the blocks of
// the list: every input that the list finds fed by an output or parameter
// output of one of its blocks (the inverted "INV" outputs, which the
// compiler joins, excepted); the number made. A program read back from a
// controller is drawn so, and a macro definition whose blocks came without
// the graphics of its view.
int DrawBlockLinks(CFctGestFonction& list, IFctDiagramView& view);
