// The bridge to the loader K7dc46_Chargeur: what start-up needs of it
// (loading, the target-data block) and the connection session bound to it.
// The loader orders come with the loader bridge's own work.
#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "CommEntries.h"
#include "dll/DllBase.h"

// The connection session a loader call serves, as the bridges see it.
class IDllLinkSession {
public:
    virtual ~IDllLinkSession() = default;
    // The link kind of its parameters: 0 serial or USB, otherwise a network.
    virtual std::uint32_t GetLinkKind() const = 0;
};

class CDllDC46 : public CDllBase {
public:
    static constexpr std::size_t kTargetDataSize = 92160;

    CDllDC46();
    ~CDllDC46() override;

    // Resolves K5DC46_CHARGEUR (text 37038); clears the target data.
    int Load(const QString& path) override;
    void Unload() override;

    // The target-data block: values read by the monitoring and parameter orders.
    std::uint8_t* GetTargetData() { return m_targetData->data(); }

    // The session whose link the bridge serves now (not owned; null: none).
    void BindSession(IDllLinkSession* session) { m_session.store(session); }
    IDllLinkSession* GetBoundSession() const { return m_session.load(); }

private:
    K5dc46ChargeurEntry m_entry = nullptr;
    std::unique_ptr<std::array<std::uint8_t, kTargetDataSize>> m_targetData;
    std::atomic<IDllLinkSession*> m_session{nullptr};
};

// The bridge the library holder owns; the loader orders are added here.
class CDllK52DC46 : public CDllDC46 {};
