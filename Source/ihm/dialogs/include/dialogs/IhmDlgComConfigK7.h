// "Configurer la connexion": the serial or USB port of the controller link,
// chosen among the PC's ports or typed, and tested. A choice applies at
// once through the frame's link set-up; the command restores the previous
// link after Cancel. A typed port only reaches the session, which opens
// serial devices only.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>
#include <QStringList>

#include "dialogs/BaseDialog.h"

class CSessionComm;

class CIhmDlgComConfigK7 : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2071;
    static constexpr int kHelpTopic = 10001;
    static constexpr int kPorts = 8238;
    static constexpr int kTest = 36056;

    // The frame's link set-up: a port text and an Ethernet text.
    using CommSetter = std::function<void(const QString& port, const QString& ethernet)>;
    // Opens the session and identifies the controller; 1 when it answered.
    using SessionOpener = std::function<int(CSessionComm&)>;

    // `ports` is the application's port list; `session` the session
    // without document.
    CIhmDlgComConfigK7(const QStringList& ports, CSessionComm* session, CommSetter setComm, QWidget* parent = nullptr);
    void SetOpener(SessionOpener opener) { m_open = std::move(opener); }

    // The port text, and the first listed port that contains it.
    void SelectPort(const QString& text);
    void GetPort(QString& text) const { text = m_portText; }
    // The entry of the port list chosen, -1 for a port that is not listed.
    int ChosenEntry() const { return m_entry; }

    bool OnCommand(int id) override;
    // The user chose an entry of the list.
    void OnSelectionChanged();

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void FillPorts();
    void TakeSelection();
    void Test();

    const QStringList& m_ports;
    CSessionComm* m_session;
    CommSetter m_setComm;
    SessionOpener m_open;
    QString m_portText;
    int m_entry = -1;
    bool m_typed = false;
    bool m_filling = false;
};

// Command 32847: the port list refreshed by the caller, the session's port
// preset, the dialog run; after OK the chosen port is set up, after Cancel
// the previous port and link kind come back. The dialog's result.
int RunComPortCommand(const QStringList& ports, CSessionComm& session, const CIhmDlgComConfigK7::CommSetter& setComm);
