// "Configuration de la communication du contrôleur": the communication
// sheet in a dialog of its own. The communication command loads the pages
// the controller's variant calls for, runs the dialog and stores them after
// OK; OK first validates every page, Cancel shows every page's settings
// again.
#pragma once

#include "config/IhmDlgConfigCommPageBase.h"
#include "dialogs/BaseDialog.h"

class CIhmDlgConfigCommCibleSheet;

class CIhmDlgConfigCommCible : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 538;
    static constexpr int kHelpTopic = 10015;

    explicit CIhmDlgConfigCommCible(QWidget* parent = nullptr);
    ~CIhmDlgConfigCommCible() override;

    CIhmDlgConfigCommCibleSheet& Sheet() const { return *m_sheet; }
    bool IsInitialised() const { return m_initialised; }

    // Each page present from now on, its settings loaded from the source.
    void SetModbusSettings(CommPageContext& source);
    void SetGprsSettings(CommPageContext& source);
    void SetSmtpSettings(CommPageContext& source);
    void SetFtpSettings(CommPageContext& source);
    void SetDatalogSettings(CommPageContext& source);
    void SetModbusIpSettings(CommPageContext& source);
    void SetEthernetSettings(CommPageContext& source);
    void GetModbusSettings(CommPageContext& target);
    void GetGprsSettings(CommPageContext& target);
    void GetSmtpSettings(CommPageContext& target);
    void GetFtpSettings(CommPageContext& target);
    void GetDatalogSettings(CommPageContext& target);
    void GetModbusIpSettings(CommPageContext& target);
    void GetEthernetSettings(CommPageContext& target);
    // Adds the present pages and gives each the controller; nothing
    // without a controller.
    void CreateSheet(const CDevVexa* controller);

    // Every page's check in position order, each showing its own message;
    // 1 only when all passed.
    int ValidatePages();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void Load(int position, CommPageContext& source);
    void Store(int position, CommPageContext& target);

    CIhmDlgConfigCommCibleSheet* m_sheet;
    bool m_initialised = false;
};
