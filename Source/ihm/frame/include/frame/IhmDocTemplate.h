// The document manager of the workshop, which prompts for project files
// with the project filters, and the one template of project documents,
// which opens each project in a macro frame and an edit frame, checks a
// file's program type before claiming it, and imports a program.
#pragma once

#include <functional>

#include "app/SessionSettings.h"
#include "platform/ui/Documents.h"

// What a project file's header says.
struct ProjectFileHeader {
    bool valid = false;
    int programType = 0;
};
// Reads the header; a file that cannot be opened answers valid, type 2.
using ProjectHeaderReader = std::function<ProjectFileHeader(const QString& path)>;

// The imported-document flag of a project document.
class IImportableDocument {
public:
    virtual ~IImportableDocument() = default;
    virtual void SetImportDocument(bool imported) = 0;
};

// An edit view (or a view derived from it) and the placement of its frame
// saved in the project; null or length 0 when none was saved.
class IEditViewPlacement {
public:
    virtual ~IEditViewPlacement() = default;
    virtual const WindowPlacement* GetSavedPlacement() const = 0;
};

class CIhmDocManager : public k52::ui::DocManager {
public:
    static constexpr unsigned kFileMustExist = 0x1000;
    static constexpr unsigned kHideReadOnly = 0x4;

    // Asks for a project file; false when the user cancelled (the name is
    // then unchanged).
    bool PromptFileName(QString& fileName, std::uint32_t title, unsigned flags, bool open,
                        k52::ui::DocTemplate* docTemplate);
    bool DoPromptFileName(QString& fileName, std::uint32_t title, unsigned flags, bool open,
                          k52::ui::DocTemplate* docTemplate) override
    {
        return PromptFileName(fileName, title, flags, open, docTemplate);
    }
    void OnFileNew() override;
};

class CIhmDocTemplate : public k52::ui::DocTemplate {
public:
    static constexpr int kResource = 247;
    // Makes a frame holding its view of the document; null when it fails.
    using FrameFactory = std::function<QWidget*(k52::ui::Document& document)>;

    CIhmDocTemplate(DocumentFactory documents, FrameFactory macroFrame, FrameFactory editFrame,
                    ProjectHeaderReader readHeader);

    // Reads the document string again through the customisable text lookup.
    void LoadTemplate();
    Confidence MatchDocType(const QString& path, k52::ui::Document*& match) override;
    k52::ui::Document* CreateNewDocument() override;
    QWidget* CreateNewFrame(k52::ui::Document& document, QWidget* other) override;
    // Never visible: the document shows its frames once it is loaded.
    k52::ui::Document* OpenDocumentFile(const QString& path, bool makeVisible) override;
    // Opens the project as an imported program; null when it fails.
    k52::ui::Document* ImportDocument(const QString& path);

    bool IsImporting() const { return m_importMode != 0; }

private:
    FrameFactory m_macroFrame;
    FrameFactory m_editFrame;
    ProjectHeaderReader m_readHeader;
    std::int32_t m_importMode = 0;
};
