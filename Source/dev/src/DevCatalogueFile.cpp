/*
 * Gives catalogue readers a shared way to open a catalogue through its scrambled copy, and to run
 * a load so that its exceptions end as a message, an error code and a false result.
 * OpenCatalogueCopy is meant to be called from inside the load function given to RunCatalogueLoad.
 */
#include "dev/DevCatalogueFile.h"

#include "base/BaseUserInteraction.h"
#include "dev/DevEncrypt.h"
#include "dev/DevServices.h"
#include "platform/MessageBox.h"

namespace k52::dev {

namespace {
constexpr std::uint32_t kTextFileAccess = 37095;

void Report(const QString& text)
{
    k52::platform::AppMessageBox(text, k52::platform::kMbOk);
}
}  // namespace

void ShowFileAccessError(const QString& name)
{
    k52::platform::AppMessageBox(FormatText(LoadResString(kTextFileAccess), {name}),
                                 k52::platform::kMbOk | k52::platform::kMbIconStop);
}

bool OpenCatalogueCopy(CBaseCatalogue& reader, const QString& path, DevFileRemover& copy)
{
    const CDevEncrypt scrambler;
    QString scrambled;
    if (!scrambler.MakeScrambledName(path, scrambled))
        return false;
    // When authoring, the scrambled file is rebuilt from the given path first, so the steps below
    // read its current content.
    if (IsDevCatalogueAuthoring())
        scrambler.ScrambleFile(path, scrambled);
    QString plain;
    const int result = scrambler.DescrambleFile(scrambled, plain, true);
    if (result == CDevEncrypt::kSourceMissing) {
        ShowFileAccessError(scrambled);
        return false;
    }
    // Only a completed descramble hands the file to the caller's remover. Any other result except
    // a missing source still goes on to try the open.
    if (result == CDevEncrypt::kDone)
        copy.Reset(plain);
    reader.CloseFile();
    if (!reader.OpenFile(plain)) {
        ShowFileAccessError(path);
        return false;
    }
    return true;
}

bool RunCatalogueLoad(CBaseCatalogue& reader, const QString& path, const std::function<bool()>& load)
{
    bool result = false;
    try {
        result = load();
    } catch (const CBaseCatalogException& error) {
        QString text;
        error.GetErrorMessage(text, CBaseCatalogException::kMessageBufferSize);
        reader.lastErrorCode = error.GetType();
        Report(text);
        result = false;
    } catch (const CBaseFileException& error) {
        // File errors have no type to pass on, so they are recorded as -1.
        QString text;
        error.GetErrorMessage(text);
        reader.lastErrorCode = -1;
        Report(text);
        result = false;
    } catch (const std::exception&) {
        reader.lastErrorCode = -1;
        ShowFileAccessError(path);
        result = false;
    }
    // Reached after a success and after each handled exception.
    reader.CloseFile();
    return result;
}

QString TruncateToFolder(const QString& path)
{
    // Keeps the final slash: "a/b.txt" gives "a/", and a bare name gives an empty folder.
    return path.left(path.lastIndexOf(u'/') + 1);
}

}  // namespace k52::dev
