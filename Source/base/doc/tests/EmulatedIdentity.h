// The controller emulator identifying as a catalogue controller: its
// reference, hardware and boot versions, the software its operating mode
// needs, and a program of the given type.
#pragma once

#include <algorithm>
#include <cstdint>

#include <QByteArray>

#include "ControllerEmulator.h"
#include "dev/DevVexa.h"
#include "doc/DocLoaderOrders.h"
#include "platform/CodePage1252Qt.h"

inline void IdentifyEmulatorAs(k52emu::ControllerEmulator& emulator, const CDevVexa& controller,
                               std::uint8_t programType)
{
    emulator.WithState([&](k52emu::ControllerState& state) {
        k52emu::Bytes identity = state.Read(k52emu::AddressSpace::Base, k52emu::kIdentity, k52emu::kIdentityBytes);
        const QByteArray reference = k52::platform::EncodeCp1252(controller.GetReference()).leftJustified(7, '\0', true);
        std::copy(reference.begin(), reference.end(), identity.begin() + 18);
        const DES_K7& record = controller.Record();
        identity[27] = record.VersHard;
        identity[80] = record.VersBoot;
        identity[81] = record.IdceBoot;
        controller.GetModeFirmwareVersion(identity[86], identity[87]);
        identity[CDocLoaderOrders::kProgramTypeIndex] = programType;
        state.Store(k52emu::AddressSpace::Base, k52emu::kIdentity, identity);
        state.SetLittleEndianWords(record.Memoire.Endian == 1);
    });
}
