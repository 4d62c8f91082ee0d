// The trace of one user command of the frame: a unit of the command layer's
// session, opened before the command's first loader call and closed on every
// way out of the command. Nothing is written when the session does not record
// user commands.
#pragma once

#include <cstdint>

#include <QString>

class CInstruAcqUnit;

// User command codes of the controller commands.
inline constexpr int kUserCmdLoadFirmware = 0;   // CHARGER_FWR
inline constexpr int kUserCmdSetComm = 4;        // SET_COM
inline constexpr int kUserCmdReadProgram = 6;    // DECHARGER_PROG
inline constexpr int kUserCmdStartTarget = 20;   // MARCHE_CIBLE
inline constexpr int kUserCmdStopTarget = 21;    // ARRET_CIBLE
inline constexpr int kUserCmdEraseProgram = 22;  // EFFACER_PROG

class CUserCommandTrace {
public:
    explicit CUserCommandTrace(int code);
    ~CUserCommandTrace();
    CUserCommandTrace(const CUserCommandTrace&) = delete;
    CUserCommandTrace& operator=(const CUserCommandTrace&) = delete;

    // The command without elements.
    void Command();
    // The command's inputs, each in a section of its own: the first one
    // writes the command itself.
    // The loader destination the command goes to (element DEST_CHARGEUR).
    void Destination(std::uint8_t destination);
    void Byte(const char* name, std::uint8_t value);
    void Text(const char* name, const QString& value);
    // A text the command's operation gave, in an output section: a replay
    // does not read it as an input.
    void ResultText(const char* name, const QString& value);
    // The result code of the command's operation.
    void Report(std::int32_t result);
    CInstruAcqUnit* Unit() const { return m_unit; }

private:
    int NextKind();

    CInstruAcqUnit* m_unit = nullptr;
    int m_code;
    bool m_started = false;
};
