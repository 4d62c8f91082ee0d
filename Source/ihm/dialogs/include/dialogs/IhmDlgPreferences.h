// The user's preferences: the interface and controller languages, the
// working folder and the default print header and footer; four display
// and simulation options travel through it hidden.
#pragma once

#include <functional>

#include <QString>

#include "dialogs/BaseDialog.h"

struct CSessionSettings;
class QComboBox;

class CIhmDlgPreferences : public CBaseDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 349;
    static constexpr int kInterfaceList = 1151, kInterfaceLabel = 1152;
    static constexpr int kControllerList = 1157, kControllerLabel = 1156;
    static constexpr int kThirdList = 1159, kThirdLabel = 1158;
    static constexpr int kFolderLabel = 1154, kFolderEdit = 1155, kBrowse = 1153;
    static constexpr int kColoursLabel = 1160, kColours = 8244;
    static constexpr int kPrintLabel = 1161, kHeaderFooter = 8245;
    static constexpr int kNoBeginner = 8459, kCompileResults = 8458, kStartPaused = 8478, kRefreshPeriod = 8569;

    // Asks for a folder: in, the one to start from; out, the chosen one.
    // False when the user cancelled.
    using FolderChooser = std::function<bool(QString& folder, const QString& title)>;
    // Edits the application's six default templates.
    using HeaderFooterRun = std::function<void()>;

    // The options and default templates are read from and written to
    // `settings` directly.
    CIhmDlgPreferences(CSessionSettings& settings, QWidget* parent = nullptr);

    // --- the fields the caller sets and reads back after OK
    int interfaceLanguage = 0;
    int controllerLanguage = 0;
    bool controllerLanguageOption = false;
    int thirdLanguage = 0;
    bool thirdLanguageOption = false;
    QString workingFolder;

    // Where the language modules and simulator builds are looked for (the
    // program folder unless set), and the language names by index.
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }
    void SetLanguageNames(std::function<QString(int)> names) { m_names = std::move(names); }
    void SetHeaderFooterRun(HeaderFooterRun run) { m_headerFooter = std::move(run); }
    // Null restores the desktop's folder dialog.
    static void SetFolderChooser(FolderChooser chooser);

    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    QComboBox* List(int id) const;
    void FillList(int id, const QString& prefix, const QString& suffix);
    void SelectLanguage(int id, int language);
    void SelectLanguageOrLast(int id, int language);
    void FollowLanguage(int from, int to);
    void Browse();
    void EditHeaderFooter();

    CSessionSettings& m_settings;
    QString m_programFolder;
    std::function<QString(int)> m_names;
    HeaderFooterRun m_headerFooter;
};
