// Reading the program of the connected controller back into the workshop
// (32843, and the command layer's DECHARGER_PROG): identity, password,
// software and library versions, the program and the controller's clock read
// on loader workers behind the read's progress, then the project file the
// controller names, compared with what was read, or a program built from the
// controller's.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "platform/Sync.h"

class CAppFileCommands;
class CDevVexa;
class CFctLabelTable;
class CProgCarteFille;
class CIhmFrameProjetDoc;
class CIhmMainFrame;
class ICarteFilleConfig;
class ILabelTable;

inline constexpr std::size_t kReadRecordBytes = 361300;

// What one read holds; owned by the command and freed at its end.
struct ControllerRead {
    std::vector<std::uint8_t> program = std::vector<std::uint8_t>(kReadRecordBytes, 0);
    std::array<std::uint8_t, 14> clock{};
    const CDevVexa* description = nullptr;
    // Only for a controller with a communication variant.
    ICarteFilleConfig* image = nullptr;
    ILabelTable* labels = nullptr;
};

// The comparison of a file with the program read.
inline constexpr char kReadSameProgram = '(';
inline constexpr char kReadOtherParameters = ')';
inline constexpr char kReadOtherProgram = '*';

// The parts of a read that belong to the document and to dialogs of other
// parts of the window. Missing ones: the file is compared by the bridge, the
// parameters are read from the controller, the construction is automatic, and the program
// is decompiled into a new document.
struct ControllerReadServices {
    // The controller's description from its identity; by default the
    // catalogue's.
    std::function<std::unique_ptr<CDevVexa>(const std::uint8_t* identity)> describeController;
    // Shows the progress dialog with the text until the event is set;
    // false when the person cancelled the read.
    std::function<bool(const QString& text, k52::platform::Event& done)> waitDialog;
    // The file against the controller's program: one of the codes above, or
    // nothing when the comparison failed. By default the file is opened,
    // compiled and compared by the loader bridge with what it read.
    std::function<std::optional<char>(const QString& path, const ControllerRead& read)> compareWithFile;
    // The controller's parameters into the opened document; by default read
    // from the controller into the compiled program's blocks.
    std::function<bool(CIhmFrameProjetDoc& document, const ControllerRead& read)> takeParameters;
    // The construction dialog with the path: a file chosen by the user, an
    // empty text for the automatic construction, nothing when cancelled.
    std::function<std::optional<QString>(const QString& path)> constructionDialog;
    // A new document built from the program read; by default the program
    // is decompiled into a new document and laid out on its sheet.
    std::function<bool(const ControllerRead& read)> buildProgram;
};

class CReadFromController {
public:
    CReadFromController(CIhmMainFrame& frame, CAppFileCommands& files) : m_frame(frame), m_files(files) {}
    ControllerReadServices& Services() { return m_services; }

    void ReadFromControllerCommand();
    // 1 when a document was opened or built; `built` tells which.
    int OpenReadProgram(const QString& path, const ControllerRead& read, int depth, bool& built);
    void Install();

private:
    bool CheckVersions(const CDevVexa& description, const std::uint8_t* versions);
    bool CheckLibraries(const std::uint8_t* list);
    int Build(const ControllerRead& read, bool& built);
    // A new document on the read's controller whose program is decompiled
    // from the read and laid out on its sheet; 1 when built.
    int BuildProgramFromController(const ControllerRead& read);
    // The file opened, compiled and compared with the program read, then
    // closed; nothing when the comparison could not be made.
    std::optional<char> CompareFileWithRead(const QString& path, const ControllerRead& read);
    // The controller's parameters read into the blocks of the opened file,
    // and its program configuration taken; false when a read failed (the
    // bridge has told why).
    bool TakeControllerParameters(CIhmFrameProjetDoc& document, const ControllerRead& read);
    // Names for the unnamed macros, then the read's board settings and
    // labels: all of them into a built document; into an opened file, the
    // recipients and labels that differ only on the person's yes.
    void TakeReadIntoDocument(CIhmFrameProjetDoc& document, const ControllerRead& read, const CProgCarteFille* board,
                              const CFctLabelTable* labels, bool built);

    CIhmMainFrame& m_frame;
    CAppFileCommands& m_files;
    ControllerReadServices m_services;
};

// The project path stored with the controller's program: read up to its
// first zero inside the record, taken only when it names a ".pk7" or ".pk5"
// file; empty otherwise.
QString StoredProjectPath(const std::uint8_t* record, std::size_t size);
