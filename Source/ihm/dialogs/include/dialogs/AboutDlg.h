// The About box: the product and its version, and the version of every
// component the workshop has loaded (plug-in block libraries, back-end
// libraries, the two catalogues and the program itself).
#pragma once

#include <vector>

#include <QString>

#include "dialogs/BaseDialog.h"

class CIhmAProposListCtrl;

// One line of the component list: a file name and its version text.
struct AboutRow {
    QString element;
    QString version;
};

class CAboutDlg : public CBaseDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 100;
    static constexpr int kComponentList = 1068;
    static constexpr int kIcon = 8577;
    static constexpr int kListCaption = 1033;
    static constexpr int kProductLine = 1260;

    explicit CAboutDlg(QWidget* parent = nullptr);

    CIhmAProposListCtrl* ComponentList() const { return m_list; }

protected:
    bool OnInitDialog() override;

private:
    void FitColumns();

    CIhmAProposListCtrl* m_list = nullptr;
};

// The rows in the order they are added (the list shows them reversed):
// the plug-in block libraries, the back-end libraries of the holder, the
// controller and function-bar catalogues, then the program file.
std::vector<AboutRow> CollectAboutRows();
