// Writing a macro of the program into the library as a new wizard folder.
#include "base/BaseBuffer.h"
#include "base/BaseException.h"
#include "base/BaseFile.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevBarreFonctions.h"
#include "fct/FctGestModele.h"
#include "fct/FctGestWizard.h"
#include "fct/FctLibraryHost.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctMacroList.h"
#include "fct/FctPictures.h"
#include "fct/FctServices.h"
#include "fct/FctWizard.h"
#include "fct/FctWizardFolder.h"
#include "shell/EscapedText.h"
#include "platform/CodePage1252Qt.h"
#include "platform/Path.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// Gives text_0.ini to text_9.ini, all with the same content.
constexpr int kLanguageFiles = 10;

// The identifier is taken by the list or the catalogue (case ignored), or a
// folder of its name exists under any case: exporting would overwrite
// another macro.
bool IsIdentifierTaken(const QString& identifier)
{
    CFctMacroList& list = CFctMacroList::Instance();
    for (CFctMacroDescription* d = list.GetFirst(); d; d = list.GetNext()) {
        if (d->identifier.compare(identifier, Qt::CaseInsensitive) == 0)
            return true;
    }
    if (CFctGestWizard::Instance().FindByName(identifier))
        return true;
    return k52::platform::FindInFolder(GetWizardLibraryRoot().toStdString(),
                                       GetWizardFolderName(identifier).toStdString())
        .has_value();
}

// Runs the same writer twice: first into a counting buffer to learn the size, then into a block of
// exactly that size. Both passes must therefore produce the same bytes, and the macro must not
// change between them.
QByteArray WriteBody(CFctMacro* macro, IFctDragSource& source)
{
    CBaseBufferTaille counter(kWizardBodyMedium);
    source.WriteDragData(counter, macro, 0, kDragPurposeWizard);
    const std::uint32_t size = counter.GetCount();
    if (size == 0)
        throw CFctMacroException(CFctMacroException::kEmptyBody);
    QByteArray block(static_cast<qsizetype>(size), '\0');
    CBaseBuffer writer(true, kWizardBodyMedium);
    writer.Attach(block.data(), size);
    source.WriteDragData(writer, macro, size, kDragPurposeWizard);
    return block;
}

// Written whole or not at all: a full disk leaves no cut file behind.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw CBaseFileException(CBaseFileException::kGeneric, path, file.errorString());
    // The target appears only on commit; if a write falls short, the temporary file is dropped
    // with the QSaveFile object.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw CBaseFileException(CBaseFileException::kGeneric, path, file.errorString());
}

// The display name serves as both tooltip and title, and the result is encoded in code page 1252,
// not UTF-8.
QByteArray TextFileContent(const QString& identifier, const QString& name)
{
    const QString escapedName = EscapeForBackslashReading(name);
    const QString text = QStringLiteral("[COMMUN]\nTOOLTIP=%1\nTITLE=%1\nID=%2\nTYPE=FBD\nOSTRANE=%3")
                             .arg(escapedName, EscapeForBackslashReading(identifier))
                             .arg(kWorkshopMark);
    return k52::platform::EncodeCp1252(text);
}

// The custom picture, else the standard picture, else the macro resource.
k52::platform::PictureHandle MacroPicture(CFctMacro* macro, const CFctMacroDef& definition)
{
    if (!definition.GetCustomPictureBitmap().IsNull())
        return definition.GetCustomPictureBitmap();
    if (!definition.GetPictureBitmap().IsNull())
        return definition.GetPictureBitmap();
    return macro->GetIconBitmap();
}

}  // namespace

// Makes a finished folder known to the running program. The wizard is loaded first because its id
// keys the list entry and its types; the macro tab is filled last, once these are in place. An id
// of 0 means loading failed, and the lists are left untouched.
std::uint16_t AddLibraryMacro(const QString& folder, const QString& identifier, const QString& name)
{
    const std::uint16_t id = CFctGestWizard::Instance().LoadWizard(folder);
    if (id == 0)
        return 0;
    CFctGestModele::Instance().SyncWizards();
    CFctMacroList::Instance().Add(id, identifier, name);
    CFctMacroList::Instance().ListWizardTypes(id);
    GetDevBarreFonctions().FillMacroTab();
    return id;
}

bool CFctMacroDef::ExportToWizardFolder(CFctMacro* macro, IFctDragSource& source, QString& error)
{
    // Scoped object: it stays in force until the function returns, so it also covers loading the
    // new wizard.
    DisableControlNbMaxInstancesReached noLimits;
    error.clear();
    // The identifier becomes a folder name and a line of the text files, so line breaks are
    // removed before it is validated.
    const QString identifier = StripLineBreaks(m_identifier);
    if (!macro || !IsValidMacroIdentifier(identifier)) {
        error = LoadResString(kTextMacroNoFolder);
        return false;
    }
    if (CFctMacroList::Instance().HasName(identifier) || IsIdentifierTaken(identifier)) {
        error = LoadResString(kTextMacroAlreadyInLibrary);
        return false;
    }

    const QString folder = GetWizardFolder(identifier);
    // Set only after mkdir succeeds. Since mkdir fails on an existing folder, the cleanup can
    // remove only a folder made by this call.
    bool created = false;
    try {
        // The body is built before the disk is touched, so an empty body or a failing writer
        // leaves no folder to remove.
        const QByteArray body = WriteBody(macro, source);
        if (!QDir().mkpath(GetWizardLibraryRoot()) || !QDir().mkdir(folder))
            throw CFctMacroException(CFctMacroException::kCannotCreateFolder);
        created = true;
        WriteFile(folder + QStringLiteral("/data.dat"), body);
        const QByteArray texts = TextFileContent(identifier, m_name);
        for (int language = 0; language < kLanguageFiles; ++language)
            WriteFile(folder + QStringLiteral("/text_%1.ini").arg(language), texts);
        IFctLibraryHost* host = GetFctLibraryHost();
        if (!host)
            throw CFctBitmapException(CFctBitmapException::kCannotCreate);
        host->SaveBitmapToFile(MacroPicture(macro, *this), folder + QStringLiteral("/icone.bmp"));

        // Comes last because the wizard is loaded from the folder, which must be complete. A
        // failure here sets the error without throwing and reaches the same cleanup as the
        // exceptions.
        if (AddLibraryMacro(folder, identifier, m_name) == 0)
            error = LoadResString(kTextWizardInitError);
    } catch (const CFctMacroException& exception) {
        exception.GetErrorMessage(error);
    } catch (const CFctBitmapException& exception) {
        exception.GetErrorMessage(error, kMaxExportErrorText);
    } catch (const CBaseError& exception) {
        exception.GetErrorMessage(error);
    }
    // The error text doubles as the outcome: empty means success, anything else leads to the
    // removal of the new folder.
    if (error.isEmpty())
        return true;
    error.truncate(kMaxExportErrorText);
    if (created)
        RemoveWizardFolder(folder);
    return false;
}
