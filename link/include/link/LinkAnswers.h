// How many replies the link has received whole. A controller on a slow line
// answers each request late but still answers: the workshop tells it from one
// that fell silent by this count moving, on its own clock.
#pragma once

#include <cstdint>

// Counts one reply received whole, whatever it says.
void NoteLinkAnswer();
// The replies received so far; it wraps, so only a change means anything.
std::uint32_t LinkAnswers();
