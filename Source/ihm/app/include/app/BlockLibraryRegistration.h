// The block library's process-wide registrations, made once before start-up:
// the standard block classes, the creators of the object loader and of
// plug-in blocks, and the block models read from the model library's bridge.
#pragma once

class CBlockLibraryRegistration {
public:
    CBlockLibraryRegistration();
    // Removes the model source, which lives no longer than this.
    ~CBlockLibraryRegistration();
    CBlockLibraryRegistration(const CBlockLibraryRegistration&) = delete;
    CBlockLibraryRegistration& operator=(const CBlockLibraryRegistration&) = delete;
};
