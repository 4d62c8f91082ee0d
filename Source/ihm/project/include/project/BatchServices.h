// What the batch compilation and the batch tasks ask of the workshop around
// them, one small interface each, so that the tasks run against the real
// frame and documents in the program and against doubles in the tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>

class CDevBase;
class CDevVexa;

// The main window while the tasks run, and the silent mode they hold.
class IBatchHost {
public:
    virtual ~IBatchHost() = default;
    virtual bool HasMainWindow() = 0;
    virtual void HideMainWindow() = 0;
    virtual void PushSilentMode() = 0;
    virtual void PopSilentMode() = 0;
    // Removes the main frame (the program then ends without its event loop).
    virtual void DestroyMainFrame() = 0;
};

// A project document opened for a batch compilation or the program task.
class IBatchProject {
public:
    virtual ~IBatchProject() = default;
    // Compiles as the write to a controller does (rebuilt, the SFC question
    // asked, with the animation); false when the compilation did not run.
    virtual bool Compile(int& result) = 0;
    // The open refused blocks of the file (reported, then removed).
    virtual bool LoadRemovedBlocks() const = 0;
    // Saves under `path`, which the document then keeps.
    virtual bool Save(const QString& path) = 0;
    // Writes the program into the controller, not interactive.
    virtual bool WriteToController() = 0;
};

class IBatchProjects {
public:
    virtual ~IBatchProjects() = default;
    // Opens the path as a project through the application's open; null when
    // no project opened. The project lives until CloseAll.
    virtual IBatchProject* Open(const QString& path) = 0;
    // Closes every project without asking.
    virtual void CloseAll() = 0;
};

// The main frame's set-up of the current connection's link.
class IBatchCommSetup {
public:
    virtual ~IBatchCommSetup() = default;
    // A serial link on `port` when `ethernetLabel` is empty; true on success.
    virtual bool SetComm(const QString& port, const QString& ethernetLabel, std::uint32_t address,
                         const QString& catalogueReference) = 0;
};

// The controller as the information task reads it: the loader bridge of the
// current connection at the controller's own destination, and the services
// around it. Each read answers 1 on success and 0 on failure, with the
// loader's code in `result`.
class IControllerInfoSource {
public:
    virtual ~IControllerInfoSource() = default;
    virtual int TestDestination(std::int32_t& result) = 0;  // the fast connection
    virtual int ReadStatus(std::uint32_t& status, std::int32_t& result) = 0;
    virtual int ReadIdentiteCible(std::uint8_t* identity, std::int32_t& result) = 0;  // 361 bytes
    virtual int ReadEtat(std::uint8_t* state, std::int32_t& result) = 0;             // 32 bytes
    // The loader bridge's text of a code, shown to nobody; empty for 0, 21, 22.
    virtual QString ErrorText(std::int32_t code) = 0;
    // The device description of an identity record; null when none.
    virtual std::unique_ptr<CDevBase> CreateDevFromIdentite(const std::uint8_t* identity) = 0;
    // Whether the program can be read here (the main window is the frame).
    virtual bool CanReadProgram() = 0;
    // The controller password sequence for a program read; true when it passes.
    virtual bool CheckTargetPassword() = 0;
    // Reads the controller's program into `buffer` (361300 bytes, zeroed)
    // behind the wait dialog with `waitText`; the loader's result, nothing
    // when the person cancelled the wait.
    virtual std::optional<std::int32_t> ReadProgram(const CDevVexa& controller, std::uint8_t* buffer,
                                                    const QString& waitText) = 0;
};
