// Reading the controller's data logs into CSV files: the file of each
// enabled group, named after the controller, and the folder they go to.
#pragma once

#include <array>
#include <functional>

#include <QDateTime>

#include "datalog/DatalogReader.h"
#include "dialogs/BaseDialog.h"

class CIhmDlgReadDatalog : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 575;
    static constexpr int kHelpTopic = 10022;
    static constexpr int kFileName1 = 2385;
    static constexpr int kFileName2 = 2386;
    static constexpr int kFileName3 = 2387;
    static constexpr int kDirectory = 1155;
    static constexpr int kBrowse = 8579;
    static constexpr int kRange1 = 2381;
    static constexpr int kRange2 = 2382;
    static constexpr int kRange3 = 2383;
    static constexpr int kRangesText = 2380;
    static constexpr int kFilesText = 2389;

    explicit CIhmDlgReadDatalog(QWidget* parent = nullptr);

    // The data-log settings of the controller's configuration (channel
    // masks, separator) and its decimal separator.
    void SetSettings(const DatalogSettings& settings, std::uint8_t decimalSeparator);
    // The controller's name; its safe form names the files.
    void SetBaseName(const QString& name) { m_baseName = name; }
    // The user's folder: shown first, and the base of a folder typed empty
    // or relative.
    void SetDirectory(const QString& directory) { m_directory = m_userFolder = directory; }
    // The loader orders of the reading (not owned).
    void SetController(IDatalogController* controller) { m_controller = controller; }
    // The local time of the reading (now by default).
    void SetClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    QString GetFileName(int group) const { return m_fileNames[static_cast<std::size_t>(group)]; }
    QString GetDirectory() const { return m_directory; }
    const DatalogReadOutcome& Outcome() const { return m_outcome; }

    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;
    void OnOK() override;

private:
    void Browse();

    std::array<QString, 3> m_fileNames;
    QString m_userFolder;
    QString m_directory;
    QString m_baseName = QStringLiteral("vexalabel");
    std::array<bool, 3> m_groupEnabled{};
    DatalogSettings m_settings{};
    std::uint8_t m_decimalSeparator = 0;
    IDatalogController* m_controller = nullptr;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    DatalogReadOutcome m_outcome;
};
