/*
 * Plays the loader from a script. Operations that stand for an order pass through Run, which logs
 * the name, calls the handler set for it and hands back its code and answer; the methods around it
 * add the canned data or keep what was sent. The log, the handlers and the key records share one
 * lock, while the other public fields have none and are best set before another thread uses the
 * loader.
 */
#include "FakeConnexionLoader.h"

#include <algorithm>
#include <cstring>

#include "LoaderExchangeArea.h"

// A second call for the same order replaces the first handler.
void FakeConnexionLoader::On(const std::string& order, Handler handler)
{
    std::lock_guard guard(m_lock);
    m_handlers[order] = std::move(handler);
}

// The data buffer is left as the caller passed it, even when `done` is 1.
void FakeConnexionLoader::Answer(const std::string& order, int done, std::int32_t code)
{
    On(order, [done, code](std::int32_t& result, std::uint8_t*) {
        result = code;
        return done;
    });
}

// Returns a copy, so the caller can walk it while orders still arrive.
std::vector<std::string> FakeConnexionLoader::Orders() const
{
    std::lock_guard guard(m_lock);
    return m_log;
}

int FakeConnexionLoader::Count(const std::string& order) const
{
    std::lock_guard guard(m_lock);
    return static_cast<int>(std::count(m_log.begin(), m_log.end(), order));
}

void FakeConnexionLoader::ClearLog()
{
    std::lock_guard guard(m_lock);
    m_log.clear();
}

int FakeConnexionLoader::Run(const std::string& order, std::int32_t* result, std::uint8_t* data)
{
    // The handler is copied under the lock and called outside it, so it may itself use On or
    // Count; the mutex is not recursive.
    Handler handler;
    {
        std::lock_guard guard(m_lock);
        m_log.push_back(order);
        if (const auto found = m_handlers.find(order); found != m_handlers.end())
            handler = found->second;
    }
    std::int32_t code = 0;
    const int done = handler ? handler(code, data) : 1;
    if (result)
        *result = code;
    return done;
}

int FakeConnexionLoader::BeginConnection(std::uint8_t condition, std::int32_t* result)
{
    conditions.push_back(condition);
    return Run("DEBUT_CONNECTION", result, nullptr);
}

int FakeConnexionLoader::EndConnection(std::uint8_t condition, std::int32_t* result)
{
    conditions.push_back(condition);
    return Run("FIN_CONNECTION", result, nullptr);
}

int FakeConnexionLoader::ReadGammeProduit(std::uint32_t, std::int32_t* result, QString* reference)
{
    const int done = Run("GAMME_PRODUIT_K52", result, nullptr);
    if (done && reference)
        *reference = productRange;
    return done;
}

// The scripted answer to KEEP_ALIVE is ignored: the call reports 1 regardless, and `result`
// changes only if `keepAlive` writes it. That function runs on the caller's thread, before the
// return.
int FakeConnexionLoader::StartKeepAliveAsync(std::uint32_t, std::int32_t* result)
{
    Run("KEEP_ALIVE", nullptr, nullptr);
    if (keepAlive)
        keepAlive(result);
    return 1;
}

int FakeConnexionLoader::ReportError(std::int32_t code)
{
    reported.push_back(code);
    return 1;
}

// The status word is stored even when the order fails, so `status` must not be null.
int FakeConnexionLoader::ReadStatus(std::uint32_t, std::uint32_t* status, std::int32_t* result)
{
    const int done = Run("STATUS_WORD", result, nullptr);
    *status = statusWord;
    return done;
}

int FakeConnexionLoader::ReadIdentiteCible(std::uint32_t, std::uint8_t* out, std::int32_t* result)
{
    // On success `identity` overwrites whatever a handler put in `out`, which needs room for the
    // full vector.
    const int done = Run("IDENTITE_CIBLE", result, out);
    if (done)
        std::memcpy(out, identity.data(), identity.size());
    return done;
}

int FakeConnexionLoader::ForceBouton(std::uint32_t, const std::uint8_t* key, std::int32_t* result)
{
    {
        // The keys are recorded even if the order then fails. The block ends before Run, which
        // takes the same lock.
        std::lock_guard guard(m_lock);
        // The whole record, as the real loader reads it.
        keyRecords.emplace_back(key, key + kKeyRecordBytes);
        keys.push_back(key[0]);
    }
    return Run("FORCE_BOUTON", result, nullptr);
}

int FakeConnexionLoader::WriteTabConf(std::uint32_t, const std::uint8_t* table, std::int32_t* result)
{
    // The cast only fits the handler's signature; a handler must not write to this table. A
    // refused write leaves `writtenTable` as it was.
    const int done = Run("ECRIRE_TABCONF", result, const_cast<std::uint8_t*>(table));
    if (done)
        writtenTable.assign(table, table + kConfigurationTableBytes);
    return done;
}
