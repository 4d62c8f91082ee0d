#include "config/ProgramConfiguration.h"

#include "config/IhmConfigProgPage1.h"
#include "config/IhmConfigProgPage4.h"
#include "config/IhmConfigProgSheet.h"
#include "platform/ui/Dialog.h"

namespace {

constexpr std::uint8_t kLabelModeText = 1;

// The stored label is padded with spaces to its field.
QString WithoutTrailingSpaces(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

}  // namespace

void LoadProgramConfiguration(CIhmConfigProgSheet& sheet, const DocProperties& data, DocPropertiesPage first)
{
    CIhmConfigProgPage1& properties = sheet.Properties();
    properties.m_title = data.title;
    properties.m_author = data.author;
    properties.m_comment = data.comment;
    properties.m_versionMajor = data.version;
    properties.m_versionMinor = data.release;
    properties.m_customLabelFlag = data.labelMode == kLabelModeText ? 1 : 0;
    properties.m_labelChoice = properties.m_customLabelFlag;
    properties.m_label = WithoutTrailingSpaces(data.label).left(CIhmConfigProgPage1::kLabelChars);

    CIhmConfigProgPage4& display = sheet.Display();
    display.m_videoInverse = data.videoInverse != 0 ? 1 : 0;
    display.m_economyMode = data.energySaving != 0 ? 1 : 0;

    // The configuration and date-format pages come with their own pages;
    // until then their commands open on the properties.
    (void)first;
    sheet.SetFirstPage(&properties);
}

void StoreProgramConfiguration(const CIhmConfigProgSheet& sheet, DocProperties& data)
{
    const CIhmConfigProgPage1& properties = sheet.Properties();
    data.title = properties.m_title;
    data.author = properties.m_author;
    data.comment = properties.m_comment;
    data.version = static_cast<std::uint8_t>(properties.m_versionMajor);
    data.release = static_cast<std::uint8_t>(properties.m_versionMinor);
    // The mode of a default label stays the document's own (0 or another
    // value the controller set).
    if (properties.m_customLabelFlag == 1)
        data.labelMode = kLabelModeText;
    else if (data.labelMode == kLabelModeText)
        data.labelMode = 0;
    data.label = properties.m_label;

    const CIhmConfigProgPage4& display = sheet.Display();
    data.videoInverse = display.m_videoInverse != 0 ? 1 : 0;
    data.energySaving = display.m_economyMode != 0 ? 1 : 0;
}

bool RunProgramConfiguration(DocProperties& data, DocPropertiesPage first)
{
    CIhmConfigProgSheet sheet;
    LoadProgramConfiguration(sheet, data, first);
    if (sheet.DoModal() != k52::ui::kIdOk)
        return false;
    StoreProgramConfiguration(sheet, data);
    return true;
}
