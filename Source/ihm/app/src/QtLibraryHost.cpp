/*
 * Serves the function library's desktop needs with Qt: opening a file in its own program, choosing
 * a file, loading and saving pictures and drawing texts onto them. Pictures come and go as
 * platform handles and are QImages only while being painted. A scope object registers one host
 * both as library host and as picture painter, and takes both registrations back when it ends.
 */
#include "app/QtLibraryHost.h"

#include "platform/gfx/QtPicture.h"
#include "platform/ui/ModalRun.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>
#include <QUrl>

bool CQtLibraryHost::ShellOpen(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString CQtLibraryHost::ChooseOpenFile(const QString& title, const QString& filterText, const QString& pattern,
                                       const QString& defaultExtension, const QString& startFolder)
{
    const QString start = startFolder.isEmpty()
                              ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                              : startFolder;
    // Qt reads the patterns between the brackets: "Pictures" with "*.bmp" becomes "Pictures
    // (*.bmp)".
    QFileDialog dialog(m_owner, title, start, filterText + QStringLiteral(" (") + pattern + u')');
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(defaultExtension);
    if (k52::ui::ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

k52::platform::PictureHandle CQtLibraryHost::MakePictoByName(const QString& path)
{
    return k52::platform::LoadPictureFile(path);
}

void CQtLibraryHost::SaveBitmapToFile(const k52::platform::PictureHandle& bitmap, const QString& path)
{
    // Failures leave as exceptions, with a null handle told apart before the path is touched.
    if (bitmap.IsNull())
        throw CFctBitmapException(CFctBitmapException::kNoBitmapInfo);
    // The path is looked at after the failed save: a file there gives kCannotWrite, none gives
    // kCannotCreate.
    if (!k52::platform::SavePictureAsBmp(bitmap, path))
        throw CFctBitmapException(QFileInfo(path).exists() ? CFctBitmapException::kCannotWrite
                                                           : CFctBitmapException::kCannotCreate);
}

k52::platform::PictureHandle CQtLibraryHost::DrawTexts(const k52::platform::PictureHandle& picture,
                                                       const std::vector<FctPictureText>& texts,
                                                       const FctPictureFont& font)
{
    const QImage* source = k52::platform::GetQtImage(picture);
    if (!source)
        return {};
    // Works on an image of its own, so the source picture stays as it was; QPainter also cannot
    // paint on indexed formats, which the conversion removes.
    QImage image = source->convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    QFont face(font.family);
    // The size is in tenths of a point: 105 gives 10.5 points.
    face.setPointSizeF(font.tenthsOfPoint / 10.0);
    face.setBold(font.bold);
    if (!font.antialiased)
        face.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(face);
    // Red is the lowest byte: 0x0000FF draws red, 0xFF0000 blue.
    painter.setPen(QColor(font.colour & 0xFF, (font.colour >> 8) & 0xFF, (font.colour >> 16) & 0xFF));
    for (const FctPictureText& text : texts) {
        const QRect rect(text.rect.left, text.rect.top, text.rect.Width(), text.rect.Height());
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text.text);
    }
    // The painter must let go of the image before it is handed on.
    painter.end();
    return k52::platform::MakeQtPicture(image);
}

// The host is kept by address, so it must outlive the scope.
CFctLibraryHostScope::CFctLibraryHostScope(CQtLibraryHost& host)
{
    SetFctLibraryHost(&host);
    SetFctPicturePainter(&host);
}

// Resets to null, not to an earlier host: scopes are not meant to be nested.
CFctLibraryHostScope::~CFctLibraryHostScope()
{
    SetFctLibraryHost(nullptr);
    SetFctPicturePainter(nullptr);
}
