// The scripted user operations that replayed commands hand to the main
// window, and the records their lParam points to. The sender owns the record
// and waits for the answer, so the handler may read it freely.
#pragma once

#include "BlockInstance.h"

#include <QString>

#include <array>
#include <cstdint>

inline constexpr unsigned kInstruWmUser = 0x0400;
inline constexpr unsigned kInstruMsgOpenProgram = kInstruWmUser + 48;      // OPEN_PK5: InstruPathMessage
inline constexpr unsigned kInstruMsgCloseProgram = kInstruWmUser + 49;     // CLOSE_PROG
inline constexpr unsigned kInstruMsgCompileProgram = kInstruWmUser + 50;   // COMPIL_PROG
inline constexpr unsigned kInstruMsgDownloadProgram = kInstruWmUser + 51;  // DECHARGER_PROG (read from the controller)
inline constexpr unsigned kInstruMsgUploadProgram = kInstruWmUser + 52;    // CHARGER_PROG (write to the controller)
inline constexpr unsigned kInstruMsgStartProgram = kInstruWmUser + 53;     // START_PROG: InstruDestinationMessage
inline constexpr unsigned kInstruMsgStopProgram = kInstruWmUser + 54;      // STOP_PROG
inline constexpr unsigned kInstruMsgSetCom = kInstruWmUser + 55;           // SET_COM: InstruComMessage
inline constexpr unsigned kInstruMsgSaveProgram = kInstruWmUser + 56;      // SAVE_PROG: InstruPathMessage
inline constexpr unsigned kInstruMsgForceData = kInstruWmUser + 57;        // SET_DATA: InstruForceMessage
inline constexpr unsigned kInstruMsgModifyParam = kInstruWmUser + 58;      // SET_PARAM: InstruParamMessage
inline constexpr unsigned kInstruMsgLoadFirmware = kInstruWmUser + 59;     // CHARGER_FWR: InstruFirmwareMessage
inline constexpr unsigned kInstruMsgRunTarget = kInstruWmUser + 60;        // MARCHE_CIBLE: InstruRunMessage
inline constexpr unsigned kInstruMsgStopTarget = kInstruWmUser + 61;       // ARRET_CIBLE
inline constexpr unsigned kInstruMsgEraseProgram = kInstruWmUser + 62;     // EFFACER_PROG

// What the window answers to a scripted operation. Only the opening and the
// saving tell a failure: a replay that goes on as if the program were open
// would run its next steps on another program, or on none; one that goes on
// as if it were saved reports a file that is not there.
inline constexpr long kInstruAnswerDone = 0;
inline constexpr long kInstruAnswerNotOpened = 1;
inline constexpr long kInstruAnswerNotSaved = 2;

struct InstruPathMessage {
    QString path;
};

struct InstruDestinationMessage {
    std::uint32_t destination = 5;  // 3 simulation, anything else the controller
};

// Absent texts are null strings.
struct InstruComMessage {
    QString port;
    QString ethernetLabel;
    QString ethernetAddress;
    QString catalogueReference;
};

struct InstruForceMessage {
    std::array<std::uint8_t, 8> request{};
};

struct InstruParamMessage {
    std::uint16_t blockNumber = 0;
    std::uint16_t typeNumber = 0;
    ParamBlock parameters{};
};

// Absent paths are null strings.
struct InstruFirmwareMessage {
    QString base;
    QString firstExtension;
    QString secondExtension;
};

struct InstruRunMessage {
    std::uint8_t resetSaved = 0;
};
