// "Options avancées": whether the program is compiled with the accelerated
// option (2) or the normal one (1).
#pragma once

#include "dialogs/BaseDialog.h"

class CIhmDlgPropCompileOpt : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 455;
    static constexpr int kHelpTopic = 10011;
    static constexpr int kNormal = 1;
    static constexpr int kAccelerated = 2;

    explicit CIhmDlgPropCompileOpt(QWidget* parent = nullptr);

    int m_compileOption = kAccelerated;

    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
};
