// The macro library's services on Qt: the desktop's "open", the open-file
// dialog, pictograms and ".bmp" files, and the identifier drawn onto macro
// pictures.
#pragma once

#include "fct/FctLibraryHost.h"
#include "fct/FctPictures.h"

#include <QPointer>
#include <QWidget>

class CQtLibraryHost : public IFctLibraryHost, public IFctPicturePainter {
public:
    // `owner` parents the dialogs (null: none).
    explicit CQtLibraryHost(QWidget* owner = nullptr) : m_owner(owner) {}

    bool ShellOpen(const QString& path) override;
    QString ChooseOpenFile(const QString& title, const QString& filterText, const QString& pattern,
                           const QString& defaultExtension, const QString& startFolder) override;
    k52::platform::PictureHandle MakePictoByName(const QString& path) override;
    void SaveBitmapToFile(const k52::platform::PictureHandle& bitmap, const QString& path) override;

    k52::platform::PictureHandle DrawTexts(const k52::platform::PictureHandle& picture,
                                           const std::vector<FctPictureText>& texts,
                                           const FctPictureFont& font) override;

private:
    QPointer<QWidget> m_owner;
};

// Installs the host as the macro library's host and picture painter while
// the scope exists.
class CFctLibraryHostScope {
public:
    explicit CFctLibraryHostScope(CQtLibraryHost& host);
    ~CFctLibraryHostScope();
    CFctLibraryHostScope(const CFctLibraryHostScope&) = delete;
    CFctLibraryHostScope& operator=(const CFctLibraryHostScope&) = delete;
};
