// The recording settings (dialog 533): the trace session's folder and which
// exchanges it records. OK writes both to the session.
#pragma once

#include <cstdint>

#include <QString>

#include "dialogs/BaseDialog.h"

class CInstruSession;

class CIhmInstruParam : public CBaseDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 533;
    static constexpr int kFolderGroup = 8771;
    static constexpr int kFolder = 8776;
    static constexpr int kBrowse = 8578;
    static constexpr int kOptionsGroup = 8772;
    // The option boxes with the session's bit each one shows.
    struct OptionBox {
        int id;
        std::uint16_t bit;
        std::uint32_t text;  // 0: keeps its own caption
    };
    static const OptionBox kOptionBoxes[8];

    explicit CIhmInstruParam(CInstruSession& session, QWidget* parent = nullptr);

    QString Folder() const { return m_folder; }
    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnBrowse();

    CInstruSession& m_session;
    QString m_folder;
};
