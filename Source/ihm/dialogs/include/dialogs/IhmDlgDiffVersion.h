// The function-block libraries of the controller whose version differs from
// the workshop's, and the question whether to erase them before a write.
#pragma once

#include <vector>

#include "dialogs/BaseDialog.h"
#include "doc/DocTargetHosts.h"

class CIhmDlgDiffVersion : public CBaseDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 368;
    static constexpr int kList = 8247;
    static constexpr int kHeading = 8248;
    static constexpr int kQuestion = 8249;

    explicit CIhmDlgDiffVersion(QWidget* parent = nullptr);

    // The controller's differing slot entries (copied).
    std::vector<DocSlotEntry> m_libraries;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
