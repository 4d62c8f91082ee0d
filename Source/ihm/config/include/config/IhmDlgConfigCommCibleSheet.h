// The sheet of the communication dialog: eight pages at fixed positions that
// order the tabs; only the pages the controller's variant calls for are
// added, and the first added is shown first.
#pragma once

#include <map>

#include "controls/IhmCtrlColorPropertySheet.h"

class CDevVexa;
class CIhmDlgConfigCommDataLog;
class CIhmDlgConfigCommEthernet;
class CIhmDlgConfigCommFTP;
class CIhmDlgConfigCommGprs;
class CIhmDlgConfigCommModbus;
class CIhmDlgConfigCommModbusIp;
class CIhmDlgConfigCommPageBase;
class CIhmDlgConfigCommSMTP;
class CIhmDlgConfigCommTsla;

class CIhmDlgConfigCommCibleSheet : public CIhmCtrlColorPropertySheet {
    Q_OBJECT
public:
    enum Position : int {
        kModbus,
        kGprs,
        kTsla,
        kSmtp,
        kFtp,
        kDataLog,
        kEthernet,
        kModbusIp,
        kPositions,
    };

    explicit CIhmDlgConfigCommCibleSheet(QWidget* parent = nullptr);

    CIhmDlgConfigCommPageBase* PageAt(int position) const;
    CIhmDlgConfigCommModbus& Modbus() const { return *m_modbus; }
    CIhmDlgConfigCommGprs& Gprs() const { return *m_gprs; }
    CIhmDlgConfigCommTsla& Tsla() const { return *m_tsla; }
    CIhmDlgConfigCommSMTP& Smtp() const { return *m_smtp; }
    CIhmDlgConfigCommFTP& Ftp() const { return *m_ftp; }
    CIhmDlgConfigCommDataLog& DataLog() const { return *m_dataLog; }
    CIhmDlgConfigCommEthernet& Ethernet() const { return *m_ethernet; }
    CIhmDlgConfigCommModbusIp& ModbusIp() const { return *m_modbusIp; }

    void SetPresent(int position) { m_present[position] = 1; }
    int IsPresent(int position) const { return m_present[position]; }
    // Adds the present pages in position order; the first becomes the one
    // shown first.
    void AddPresentPages();
    const std::map<int, CIhmDlgConfigCommPageBase*>& AddedPages() const { return m_added; }
    CIhmDlgConfigCommPageBase* FirstPage() const { return m_first; }

protected:
    bool OnInitDialog() override;

private:
    CIhmDlgConfigCommModbus* m_modbus;
    CIhmDlgConfigCommGprs* m_gprs;
    CIhmDlgConfigCommTsla* m_tsla;
    CIhmDlgConfigCommSMTP* m_smtp;
    CIhmDlgConfigCommFTP* m_ftp;
    CIhmDlgConfigCommDataLog* m_dataLog;
    CIhmDlgConfigCommEthernet* m_ethernet;
    CIhmDlgConfigCommModbusIp* m_modbusIp;
    int m_present[kPositions] = {};
    std::map<int, CIhmDlgConfigCommPageBase*> m_added;
    CIhmDlgConfigCommPageBase* m_first = nullptr;
};
