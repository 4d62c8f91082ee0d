// The files a save writes beside the project: the XML application file and,
// in automation mode, the controller image file.
#include "doc/DocDerivedFiles.h"
#include "doc/DocFileText.h"
#include "doc/DocTargetRecords.h"
#include "doc/IhmProjetDoc.h"

#include "base/BaseUserInteraction.h"
#include "dev/DevVexa.h"
#include "platform/CodePage1252Qt.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint32_t kDestinationImage = 6;
constexpr std::uint32_t kDestinationXml = 7;
constexpr std::size_t kExtensionLength = 4;  // ".pk7"

// Silent for as long as it lives.
class SilentScope {
public:
    SilentScope() { BasePushSilentMode(1); }
    ~SilentScope() { Leave(); }
    SilentScope(const SilentScope&) = delete;
    SilentScope& operator=(const SilentScope&) = delete;
    // Leave may be called early and runs again from the destructor. Clearing m_active makes the
    // second call do nothing, so the one push is matched by one pop.
    void Leave()
    {
        if (m_active)
            BasePopSilentMode();
        m_active = false;
    }

private:
    bool m_active = true;
};

}  // namespace

void WriteProjectPath(std::uint8_t* image, const QString& path, const QString& programFolder)
{
    QString text = path.toUpper();
    if (text.size() > static_cast<qsizetype>(kDocImagePathBytes) &&
        !text.startsWith(programFolder.toUpper()))
        text = text.mid(programFolder.size());
    // One byte is kept free for the closing zero. A longer path is reduced to what follows its
    // last slash; without a slash lastIndexOf gives -1, so the cut starts at 0 and the text stays
    // whole.
    if (text.size() > static_cast<qsizetype>(kDocImagePathBytes) - 1)
        text = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    const QByteArray bytes = k52::platform::EncodeCp1252(text);
    std::memset(image, 0, kDocImagePathBytes);
    // The field was zeroed first, so a short text is padded with zeros, and the minimum keeps a
    // long one from running past the field.
    std::memcpy(image, bytes.constData(), std::min<std::size_t>(bytes.size(), kDocImagePathBytes));
}

QString CIhmProjetDoc::GetDerivedXmlPath(const QString& path)
{
    // Drops the last four characters without checking what they are: "A/B.pk7" becomes "A/B.rpk7".
    // The minimum covers paths shorter than four characters.
    return path.chopped(std::min<qsizetype>(path.size(), kExtensionLength)) + QLatin1String(".rpk7");
}

QString CIhmProjetDoc::GetDerivedImagePath(const QString& path)
{
    return path.chopped(std::min<qsizetype>(path.size(), kExtensionLength)) + QLatin1String(".gprs");
}

// Compiles into the document's image, passes the image and its tables to the XML destination, then
// saves. The result speaks for the XML file alone.
bool CIhmProjetDoc::WriteDerivedFiles(const QString& path, bool withImage)
{
    IDocDerivedHost* host = GetDocFileServices().derived;
    if (!host || !m_controller || !InitDefaults())
        return false;
    // Bytes that no later step writes hold FF instead of remains of an earlier compile.
    std::fill(m_image->begin(), m_image->end(), 0xFF);
    SilentScope silent;

    if (host->CheckedCompile(*this, kDocCmdSimulation) != 0)
        return false;
    WriteProjectPath(m_image->data(), path, host->GetProgramFolder());

    const std::uint8_t language = host->GetPanelLanguage();
    {
        auto table = std::make_unique<DocMetierTable>(0xFF);
        if (!host->BuildMetierTable(*this, *table))
            return false;
        const DocSummerTimeRecord summer = MakeSummerTimeRecord(m_summerTime, 0xFF);
        // The orders run in this sequence and the first that does not return 1 stops the rest. The
        // metier table must outlive both LoadMetier and WriteProgramme, which read its data.
        const bool written =
            host->LoadMetier(kDestinationXml, table->Data(), *m_controller) == 1 &&
            host->WriteProgramme(kDestinationXml, m_image->data(), *this, m_controller->GetCommVariant() != 0,
                                 table->Data()) == 1 &&
            host->WriteHeureEte(kDestinationXml, summer.data()) == 1 &&
            host->ModifierLangue(kDestinationXml, language) == 1;
        if (!written)
            return false;
    }

    // Silent mode ends before the files are saved. The earlier returns leave it through the
    // destructor.
    silent.Leave();
    const bool saved = host->SaveToFile(kDestinationXml, GetDerivedXmlPath(path), *m_controller, language) == 1;
    // The image file is tried once the XML file is saved, and its outcome does not change the
    // returned value.
    if (saved && withImage)
        host->SaveToFile(kDestinationImage, GetDerivedImagePath(path), *m_controller, language);
    return saved;
}
