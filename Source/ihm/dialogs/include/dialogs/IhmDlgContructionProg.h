// After a program was read from a controller: build its diagram from what
// was read, or take a file the user names.
#pragma once

#include <QString>

#include "dialogs/BaseDialog.h"

// The path as it fits in `maximum` characters: whole when it fits; else the
// root and first directory, "/...", as many trailing directories as fit and
// the file name; else the file name alone.
QString ShortenPath(const QString& path, int maximum);

class CIhmDlgContructionProg : public CBaseDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 320;
    static constexpr int kFile = 1127;
    static constexpr int kAutomatic = 36114;
    static constexpr int kFromFile = 36115;
    static constexpr int kExplanation = 36113;
    static constexpr int kBrowse = 8627;
    static constexpr int kShownPathLength = 64;

    explicit CIhmDlgContructionProg(QWidget* parent = nullptr);
    bool OnCommand(int id) override;

    QString m_strFile;   // the expected file, empty when none was found
    int m_nChoice = 0;   // 0 automatic construction, 1 the user's file

protected:
    bool OnInitDialog() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;
    void OnOK() override;

private:
    void OnBrowse();
};
