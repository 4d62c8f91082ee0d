/*
 * Shows two check boxes and exchanges their states with m_videoInverse and m_economyMode through
 * DoDataExchange.
 */
#include "config/IhmConfigProgPage4.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr int kVideoInverse = 2196;
constexpr int kEconomyMode = 8584;
constexpr std::uint32_t kTextVideoInverse = 41995;
constexpr std::uint32_t kTextEconomyMode = 41996;

}  // namespace

CIhmConfigProgPage4::CIhmConfigProgPage4(QWidget* parent)
    : CIhmPropertyPage(kTemplate, kCaption, parent)
{
    // The '&' marks a keyboard shortcut in caption texts and would show up literally in a title.
    setWindowTitle(windowTitle().remove(QLatin1Char('&')));
}

void CIhmConfigProgPage4::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    // The ids registered here are the ones DoDataExchange uses to find the boxes, so both places
    // must agree.
    for (auto [id, text] : {std::pair{kVideoInverse, kTextVideoInverse}, std::pair{kEconomyMode, kTextEconomyMode}}) {
        auto* box = new QCheckBox(LoadShellString(text), this);
        SetControl(id, box);
        layout->addWidget(box);
    }
    layout->addStretch();
}

void CIhmConfigProgPage4::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    k52::ui::DDX_Check(exchange, kVideoInverse, m_videoInverse);
    k52::ui::DDX_Check(exchange, kEconomyMode, m_economyMode);
}
