// Makes the object loader create the diagram's lists from their kind codes.
#pragma once

// A stored view list comes back as a plain graphic list: the view that reads
// it takes its graphics into its own view list.
void RegisterGfxListCreators();

// Makes the object loader create the graphics of a sheet from their kind
// codes.
void RegisterGfxObjectCreators();
