// "Configuration de la connexion": the controllers the LAN discovery service
// has found, kept current while the dialog is open. The user picks one, adds
// one by address or host name, changes a controller's own Ethernet settings
// or removes one added by hand. Labels come from the network: they show as
// plain text and come back exactly as they were received.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "dialogs/BaseDialog.h"

class CIhmCtrlList;
#include "dialogs/LanControllerTable.h"
class QLabel;
class QTimer;

class CIhmDlgEthernetDiscovery : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 567;
    static constexpr int kHelpTopic = 10021;
    static constexpr int kRefreshMs = 300;
    static constexpr int kManyRows = 15;
    static constexpr int kLabelWidth = 145;
    static constexpr int kLabelWidthFewRows = 162;
    // Context menu entries (their text numbers).
    static constexpr int kEntrySelect = 10007;
    static constexpr int kEntryConfigure = 38079;
    static constexpr int kEntryRemove = 38080;
    // Controls.
    static constexpr int kList = 8530;
    static constexpr int kChosenLabel = 8531;
    static constexpr int kChosenIp = 8532;
    static constexpr int kStatus = 8533;
    static constexpr int kAddIcon = 8534;
    // Columns.
    enum Column { kColLabel, kColClock, kColIp, kColIdent, kColManual };

    // Null `table`: the workshop's table copy.
    explicit CIhmDlgEthernetDiscovery(std::unique_ptr<ILanControllerTable> table = {}, QWidget* parent = nullptr);
    ~CIhmDlgEthernetDiscovery() override;

    // The Modbus TCP client block page clears it: no "Configurer" entry.
    void SetConfigureAllowed(bool allowed) { m_configureAllowed = allowed; }
    // Seconds of the discovery table's clock (tests give their own).
    void SetClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }

    // The chosen controller after OK.
    const QString& GetChosenLabel() const { return m_chosenLabel; }
    // First octet most significant, and the same address in network order.
    std::uint32_t GetChosenAddress() const { return m_chosenAddress; }
    std::uint32_t GetChosenAddressNetwork() const { return m_chosenAddressNetwork; }
    const QString& GetChosenIdent() const { return m_chosenIdent; }
    // The controller chosen before (the current one): its row is the one at
    // its address with its identification, once known, and gives it its
    // current label.
    void SetChosen(const QString& label, std::uint32_t address, const QString& ident = {});

    // Brings the rows in step with the service's table.
    void Refresh();
    CIhmCtrlList* List() const;
    QString StatusText() const;
    bool IsStatusVisible() const;
    int LabelColumnWidth() const;
    // The entries of the context menu for the selected row, in order; none
    // when no row with an address is selected.
    std::vector<int> ContextEntries() const;
    void OnContextEntry(int entry);
    // Takes the selected row as the chosen controller.
    void ChooseSelectedRow();
    // The controller at that address (first octet most significant), of
    // that identification when known, becomes the chosen one, whatever row
    // was selected.
    void ChooseAdded(std::uint32_t address, const QString& ident = {});

    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void done(int result) override;
    // Reads the controller's settings, runs the controller Ethernet dialog
    // on them and writes them back after OK.
    virtual void ConfigureController(const QString& label, const QString& ipText, const QString& ident);
    // The add-controller dialog, run modally; a controller added becomes the
    // chosen one.
    virtual void AddController();
    // The menu at the point; the chosen entry or 0.
    virtual int ChooseContextEntry(const std::vector<int>& entries, const QPoint& global);

private:
    enum class Status { kNoController, kHidden, kLabels, kHosts, kBoth };
    void ShowStatus(Status status);
    void ShowChosen();
    void RemoveSelectedEntry();
    void OnListMessage(unsigned message, std::uint32_t point);
    int SelectedRow() const;
    // Whether a row shows the chosen controller.
    bool IsChosenController(const QString& ipText, const QString& ident) const;
    // The row to highlight once the rows are in step: the chosen
    // controller's when it was set other than by highlighting a row and no
    // row was highlighted since, else the row of the controller highlighted
    // before (rows shift as controllers come and go); -1 for none.
    int RowToHighlight(const QString& highlightedIp, const QString& highlightedIdent, int highlightedRow);

    std::unique_ptr<ILanControllerTable> m_table;
    std::function<std::int64_t()> m_clock;
    bool m_configureAllowed = true;
    QString m_chosenLabel;
    QString m_chosenIdent;
    std::uint32_t m_chosenAddress = 0;
    std::uint32_t m_chosenAddressNetwork = 0;
    // The chosen controller's row is to be highlighted as soon as it is
    // listed, unless the person highlights a row first.
    bool m_highlightChosen = false;
    // The controller each row shows.
    std::vector<ILanControllerTable::ControllerIds> m_rowIds;
    int m_manyRows = -1;
    Status m_status = Status::kNoController;
    QTimer* m_timer;
};
