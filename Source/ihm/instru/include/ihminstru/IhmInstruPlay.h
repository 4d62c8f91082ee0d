// The scenario settings (dialog 534): the file the executor plays next.
#pragma once

#include <QString>

#include "dialogs/BaseDialog.h"

class CInstruExec;

class CIhmInstruPlay : public CBaseDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 534;
    static constexpr int kGroup = 8773;
    static constexpr int kPath = 8774;
    static constexpr int kOpen = 8578;

    explicit CIhmInstruPlay(CInstruExec& executor, QWidget* parent = nullptr);

    // Can also be read after Cancel, when it may hold a file that the executor was never given.
    QString Path() const { return m_path; }
    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnOpen();

    CInstruExec& m_executor;
    // The pending choice: read from the executor on opening, replaced by OnOpen, handed back by
    // OnOK alone.
    QString m_path;
};
