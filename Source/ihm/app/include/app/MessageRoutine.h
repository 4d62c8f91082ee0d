// The one message routine of the program: every message and question goes
// through AppMessageBox. In batch output, messages that ask no real question
// are appended to "Erreur.txt" and answered Cancel; in silent mode, OK-only
// boxes are answered OK without being shown.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include <QString>

// Shows one box and returns the button chosen; the real one is a Qt dialog,
// tests record.
class IMessagePresenter {
public:
    struct Box {
        QString text;
        QString title;
        std::uint32_t type = 0;     // with the icon the routine decided
        std::uint32_t helpContext = 0;  // 0: none
        bool hasOwner = false;      // false without main window or under the splash
    };
    virtual ~IMessagePresenter() = default;
    virtual int Show(const Box& box) = 0;
};

// What the routine asks of the application around it.
struct MessageRoutineContext {
    std::function<bool()> hasMainWindow;        // the application has a main window
    std::function<bool()> mainWindowIsSplash;   // that window is the splash window
    std::function<bool()> isSilent;             // the application's silent flag
    std::function<QString()> title;             // the application title
};

class CMessageRoutine {
public:
    CMessageRoutine(IMessagePresenter& presenter, MessageRoutineContext context);

    // Set once from the command line, never cleared.
    void SetBatchOutput(bool on) { m_batchOutput = on; }
    bool IsBatchOutput() const { return m_batchOutput; }
    // Where batch output goes; "Erreur.txt" of the current folder by default.
    void SetErrorFilePath(const QString& path) { m_errorFilePath = path; }

    int AppMessageBox(const QString& text, std::uint32_t type);
    // The box itself: icon, title, owner and help context.
    int DoMessageBox(const QString& text, std::uint32_t type, std::uint32_t helpNumber);

private:
    void AppendToErrorFile(const QString& text);

    IMessagePresenter& m_presenter;
    MessageRoutineContext m_context;
    bool m_batchOutput = false;
    QString m_errorFilePath = QStringLiteral("Erreur.txt");
    std::mutex m_errorFileLock;  // workers may write to the file at once
};
