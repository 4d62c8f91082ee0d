// The wait dialog some loader orders show while they run. It reaches the
// screen only through the wait host that the user interface installs; with
// none installed the orders run without it.
#pragma once

#include <cstdint>

#include <QString>

class IDllWaitHost {
public:
    virtual ~IDllWaitHost() = default;
    // Called on the thread that runs the order: a host behind a user
    // interface brings the dialog to its own thread.
    virtual void ShowWait(const QString& text) = 0;
    virtual void CloseWait() = 0;
};

// Installs `host` (null: none) for orders started from now on.
void SetDllWaitHost(IDllWaitHost* host);

// Shows the wait dialog with the text of a number for its lifetime, when
// `shown` and a host is installed.
class CDllWaitScope {
public:
    explicit CDllWaitScope(std::uint32_t textNumber, bool shown = true);
    ~CDllWaitScope();
    CDllWaitScope(const CDllWaitScope&) = delete;
    CDllWaitScope& operator=(const CDllWaitScope&) = delete;

private:
    IDllWaitHost* m_host = nullptr;
};

namespace dlltext {
inline constexpr std::uint32_t kWaitLoadMetier = 41907;  // "Chargement des fonctions métier en cours"
inline constexpr std::uint32_t kWaitReadProgram = 41237;  // "Lecture du programme en cours...\nVeuillez patienter !"
}  // namespace dlltext
