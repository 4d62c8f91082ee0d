// The modal sheet "Configuration du programme": the program's own pages
// (properties, configuration, history, date format, display) in a fixed order. The document's command fills the
// pages' members before the run and reads them after OK; the sheet itself
// never touches the document.
#pragma once

#include "controls/IhmCtrlColorPropertySheet.h"

class CIhmConfigExtAnaPage;
class CIhmConfigExtEthPage;
class CIhmConfigExtPage;
class CIhmConfigProgPage1;
class CIhmConfigProgPage2;
class CIhmConfigProgPage3;
class CIhmConfigProgPage4;
class CIhmPropertyPage;
class CIhmReglageFormatDatePage;

class CIhmConfigProgSheet : public CIhmCtrlColorPropertySheet {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 10005;
    // Cancel ends the run with this result, never OK.
    static constexpr int kCancelled = -1;

    explicit CIhmConfigProgSheet(QWidget* parent = nullptr);

    CIhmConfigProgPage1& Properties() const { return *m_properties; }
    CIhmConfigProgPage2& Configuration() const { return *m_configuration; }
    CIhmConfigProgPage3& History() const { return *m_history; }
    CIhmReglageFormatDatePage& DateFormat() const { return *m_dateFormat; }
    CIhmConfigProgPage4& Display() const { return *m_display; }

    // The extension pages, added by the command for the extensions present.
    CIhmConfigExtAnaPage& Analog() const { return *m_analog; }
    // The Ethernet page of position 2 or 3.
    CIhmConfigExtEthPage& Ethernet(int place) const { return place == 2 ? *m_ethernet2 : *m_ethernet3; }
    // The serial Modbus page of position 2 or 3.
    CIhmConfigExtPage& Modbus(int place) const { return place == 2 ? *m_modbus2 : *m_modbus3; }
    void AddExtensionPage(CIhmPropertyPage& page);
    bool HasPage(const CIhmPropertyPage& page) const;

    // The page shown first; the first tab when none.
    void SetFirstPage(CIhmPropertyPage* page) { m_firstPage = page; }

    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    CIhmConfigProgPage1* m_properties;
    CIhmConfigProgPage2* m_configuration;
    CIhmConfigProgPage3* m_history;
    CIhmReglageFormatDatePage* m_dateFormat;
    CIhmConfigProgPage4* m_display;
    CIhmConfigExtAnaPage* m_analog;
    CIhmConfigExtEthPage* m_ethernet2;
    CIhmConfigExtEthPage* m_ethernet3;
    CIhmConfigExtPage* m_modbus2;
    CIhmConfigExtPage* m_modbus3;
    CIhmPropertyPage* m_firstPage = nullptr;
};
