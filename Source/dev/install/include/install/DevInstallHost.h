// What the installers of a new catalogue and new controller binaries ask of
// the program around them at start-up, when no window exists yet.
#pragma once

#include "DllIdentity.h"
#include "dev/DevBinaire.h"

#include <QStringList>

#include <cstdint>

class IDevInstallHost {
public:
    virtual ~IDevInstallHost() = default;
    // A text by number through the message routine; the button chosen.
    virtual int ShowMessage(std::uint32_t number, std::uint32_t boxType) = 0;
    // The list dialog: caption, header, then the names, with the question's
    // text number under them; true when the user answered OK.
    virtual bool AskList(const QStringList& lines, std::uint32_t question) = 0;
    // The identity of the interface the simulator build was made for; false
    // when it cannot be read.
    virtual bool GetInterfaceVersion(DllIdentity& identity) = 0;
    // How the current session reaches the controller; none at start-up.
    virtual DevBinaryLink GetBinaryLink() = 0;
};
