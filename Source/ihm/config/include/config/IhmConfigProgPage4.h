// The "Affichage" page: inverse video and economy mode of the controller's
// display.
#pragma once

#include "config/IhmPropertyPage.h"

class CIhmConfigProgPage4 : public CIhmPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 566;
    static constexpr std::uint32_t kCaption = 35084;

    explicit CIhmConfigProgPage4(QWidget* parent = nullptr);

    int m_videoInverse = 0;
    int m_economyMode = 0;

protected:
    void CreateControls() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;
};
