// One user command of the workshop as the command layer's trace records it:
// a unit of kind 5 opened on the process's trace session, closed however the
// command ends. Without a session, or while user commands are not recorded,
// nothing is written.
#pragma once

#include <cstdint>

class CInstruAcqUnit;

class CUserCommandTrace {
public:
    explicit CUserCommandTrace(int code);
    ~CUserCommandTrace();
    CUserCommandTrace(const CUserCommandTrace&) = delete;
    CUserCommandTrace& operator=(const CUserCommandTrace&) = delete;

    // The loader destination the command goes to (element DEST_CHARGEUR).
    void Destination(std::uint8_t destination);
    void Byte(const char* name, std::uint8_t value);
    void Report(int code);

private:
    CInstruAcqUnit* m_unit = nullptr;
};
