// Stand-ins of what a firmware update uses: scripted loader operations under
// the real workers, a clock that never waits, the session, the LAN and the
// dialog, and a trace that records the update record one line a element.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dev/DevBinaire.h"
#include "dll/DllLoaderWorkers.h"
#include "firmware/FirmwareEnvironment.h"

// What happened, in order, across threads: orders by number ("60"),
// pauses ("sleep 5000"), dialog steps ("open", "run", "close").
class EventLog {
public:
    // Worker threads and the test may add at the same time; the lines keep the order in which the
    // calls got the lock.
    void Add(std::string line)
    {
        std::lock_guard lock(m_lock);
        m_lines.push_back(std::move(line));
    }
    // Gives a copy, so the caller can go through it while other threads go on adding.
    std::vector<std::string> Lines() const
    {
        std::lock_guard lock(m_lock);
        return m_lines;
    }
    void Clear()
    {
        std::lock_guard lock(m_lock);
        m_lines.clear();
    }
    // The lines that are one of `kinds` ("60", "sleep 5000"...), in order.
    std::vector<std::string> Only(const std::vector<std::string>& kinds) const;
    // Compares whole lines, so "sleep 500" does not count a "sleep 5000".
    int Count(const std::string& line) const;

private:
    // Mutable so that the const readers can lock it. It is not recursive: a method that holds it
    // must not call Lines().
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// Answers the loader calls in place of a controller. The calls that carry a firmware block go
// through Run under their order number; the others do nothing.
class FakeLoaderOperations : public IDllLoaderOperations {
public:
    explicit FakeLoaderOperations(EventLog& log) : m_log(log) {}
    // The loader's code per order (0 when not given).
    std::map<int, std::int32_t> codes;
    // The count of each block handed over, by order.
    std::map<int, std::uint32_t> blockCounts;
    // The data alone, without the four count bytes. When an order runs twice, the second block
    // replaces the first.
    std::map<int, std::vector<std::uint8_t>> blocks;

    // From here to KeepAlive nothing is scripted: the calls return 0 or an empty session, log
    // nothing and leave the result code untouched.
    int WriteProgramme(std::uint32_t, void*, void*, void*, std::int32_t*, const DES_K7*, void*) override { return 0; }
    int ReadProgramme(std::uint32_t, void*, void*, void*, std::int32_t*, const DES_K7*) override { return 0; }
    int ReadAndCompare(std::uint32_t, void*, void*, void*, std::int32_t*, const DES_K7*) override { return 0; }
    int Ordre75(std::uint32_t, void*, std::uint32_t, std::uint32_t, std::int32_t*) override { return 0; }
    int Ordre78(std::uint32_t, void*, std::int32_t*) override { return 0; }
    int StartMonitoring(std::uint32_t, std::int32_t*, const DES_K7*) override { return 0; }
    int ReadHeure(std::uint32_t, std::uint8_t*, std::int32_t*) override { return 0; }
    DllSessionRef CurrentSession() override { return {}; }
    int KeepAlive(const DllSessionRef&, std::uint32_t, std::int32_t*) override { return 0; }
    // The order number is the key to the code, the block and the log line alike. With codes[24] =
    // 3 this call stores 3 and returns 0, while the other orders still succeed.
    int LoadFirmwareBase(std::uint32_t, const std::uint8_t* image, std::uint8_t, std::int32_t* result) override
    {
        return Run(24, image, result);
    }
    int LoadFirmwareFille(std::uint32_t, const std::uint8_t* image, std::uint8_t, std::int32_t* result) override
    {
        return Run(63, image, result);
    }
    int Ordre82(std::uint32_t, const std::uint8_t* image, std::uint8_t, std::int32_t* result) override
    {
        return Run(82, image, result);
    }
    int LoadFirmwareExtension(std::uint32_t, const std::uint8_t* image, int, std::int32_t* result) override
    {
        return Run(65, image, result);
    }
    // Has its own number, 67 against 65, so the log shows which of the two extension loads was
    // chosen.
    int LoadFirmwareExtensionW3TNOld(std::uint32_t, const std::uint8_t* image, int, std::int32_t* result) override
    {
        return Run(67, image, result);
    }
    int LoadBootloaderBase(std::uint32_t, const std::uint8_t* image, std::int32_t* result) override
    {
        return Run(60, image, result);
    }
    int LoadBootloaderFille(std::uint32_t, const std::uint8_t* image, std::int32_t* result) override
    {
        return Run(64, image, result);
    }
    int Ordre80(std::uint32_t, const std::uint8_t* image, std::int32_t* result) override { return Run(80, image, result); }
    int Ordre81(std::uint32_t, const std::uint8_t* image, std::int32_t* result) override { return Run(81, image, result); }

private:
    // The result pointer is written without a check, so it must not be null.
    int Run(int order, const std::uint8_t* image, std::int32_t* result);

    EventLog& m_log;
    // Held by Run alone. The maps are public, so a test has to fill the codes before work starts
    // and read the blocks once it has ended.
    std::mutex m_lock;
};

// Time moves only when someone pauses.
class FakeClock : public IFirmwareClock {
public:
    explicit FakeClock(EventLog& log) : m_log(log) {}
    std::uint32_t TickCount() override { return now.load(); }
    void Sleep(std::uint32_t milliseconds) override;
    // The time limit is ignored: the answer is whether the event is already set. The clock does
    // not move either, so a loop that waits for a deadline gets there only through Sleep.
    bool WaitEvent(k52::platform::Event& event, std::uint32_t) override
    {
        return event.Wait(std::chrono::milliseconds(0));
    }
    // Starts at 1000, so a Sleep(5000) brings TickCount to 6000. Atomic because pauses and
    // readings may come from different threads.
    std::atomic<std::uint32_t> now{1000};

private:
    EventLog& m_log;
};

// Puts the real workers on top of the scripted operations, so the way the update hands work over
// is tested without a controller.
class FakeBridge : public IFirmwareBridge {
public:
    FakeBridge(FakeLoaderOperations& operations, EventLog& log) : m_workers(operations), m_log(log) {}
    // Waits for running work before the members go, since a worker could otherwise still call the
    // operations. These belong to the test and must outlive the bridge.
    ~FakeBridge() override { m_workers.WaitAll(); }
    CDllLoaderWorkers& Workers() override { return m_workers; }
    int TesterLangue(std::uint8_t language, std::int32_t* result) override;
    int ModifierLangue(std::uint8_t language, std::int32_t* result) override;
    // The language the controller answers to; -1 none.
    int controllerLanguage = 1;

private:
    CDllLoaderWorkers m_workers;
    EventLog& m_log;
};

// The state is plain public fields that a test sets before the update; opening, closing and
// marking leave a line in the log.
class FakeSession : public IFirmwareSession {
public:
    explicit FakeSession(EventLog& log) : m_log(log) {}
    bool IsEthernet() override { return ethernet; }
    QString PeerName() override { return peerName; }
    std::uint32_t GetIP() override { return ip; }
    // Takes effect at once, so the next GetIP returns the new address.
    void SetIP(std::uint32_t address) override { ip = address; }
    int Open() override;
    void Close() override { m_log.Add("close session"); }
    void MarkForIdentification() override { m_log.Add("mark for identification"); }
    bool ethernet = false;
    // When false, Open returns 0 and an extension update ends there with 0.
    bool opens = true;
    QString peerName = QStringLiteral("12345678654321");
    // The first octet is in the lowest byte, the order that the LAN adapter reverses for the
    // client.
    std::uint32_t ip = 0x0A01A8C0;  // 192.168.1.10

private:
    EventLog& m_log;
};

// The Ethernet list with a script of what reappears when searched for.
class FakeLan : public IFirmwareLan {
public:
    explicit FakeLan(EventLog& log) : m_log(log) {}
    std::vector<FirmwareLanEntry> Entries() override;
    void DeleteByProdId(std::uint32_t code8, std::uint32_t productId) override;
    bool IsLabelKnown(const std::string& label) override;
    bool SendSearchLabel(const std::string& label, std::uint32_t productId, std::uint32_t code8,
                         std::uint32_t port) override;
    bool AddController(std::uint32_t host, std::uint32_t port) override;
    bool SendSearchToIp(std::uint32_t host, std::uint32_t port) override;

    // Replaces the whole list and leaves the scripted answers as they are.
    void SetEntries(std::vector<FirmwareLanEntry> entries);
    // Entries that answer the next searches, each taken by one search.
    void AnswerSearchesWith(std::vector<std::vector<FirmwareLanEntry>> answers);
    // Counts searches by label and by address together, including those for which no answer was
    // left.
    int Searches() const { return m_searches.load(); }
    std::uint32_t lastPort = 0;

private:
    // Shared by both kinds of search, so they draw on one script in the order in which they are
    // made.
    void Answer();

    EventLog& m_log;
    // Guards the entries and the scripted answers, which the test and the update may use from
    // different threads.
    std::mutex m_lock;
    std::vector<FirmwareLanEntry> m_entries;
    std::vector<std::vector<FirmwareLanEntry>> m_answers;
    // Atomic, so that Searches() can be read during an update without taking the lock.
    std::atomic<int> m_searches{0};
};

// Keeps the title and the progress figures for checking, and logs the opening, the closing and the
// reconnection state. Refresh leaves no mark.
class FakeProgressUi : public IFirmwareProgressUi {
public:
    explicit FakeProgressUi(EventLog& log) : m_log(log) {}
    void Open(const QString& title) override;
    void RunUntil(k52::platform::Event& done) override;
    void SetTotal(std::uint32_t value) override { total = value; }
    void Advance(std::uint32_t count) override { position += count; }
    void SetReconnection(bool on) override { m_log.Add(on ? "reconnection on" : "reconnection off"); }
    void Refresh() override {}
    void Close() override { m_log.Add("close dialog"); }
    QString title;
    std::uint32_t total = 0;
    // The sum of the advances. Neither Open nor SetTotal resets it, so a second update on the same
    // object goes on from the old value.
    std::uint32_t position = 0;

private:
    EventLog& m_log;
};

// "kind:name=value": param, result, header (version), data (byte count),
// error, report.
class RecordingFirmwareTrace : public IFirmwareTrace {
public:
    void Parameter(const char* name, const QString& text) override;
    void Result(const char* name, const QString& text) override;
    // Shares the "result:" kind with Result, the value in decimal: "result:Pos_Extension=2".
    void ResultByte(const char* name, std::uint8_t value) override;
    void Header(const char* name, const DevSectionHeader& header) override;
    void Data(const char* name, const std::vector<std::uint8_t>& bytes) override;
    void Error(const QString& text) override;
    void Report(int result) override;
    // Needs the complete line, kind and value included; HasName is for when the value does not
    // matter.
    bool Has(const std::string& line) const;
    bool HasName(const std::string& name) const;
    // In the order of the calls. There is no lock here, unlike in EventLog, so it must not be read
    // while another thread still records.
    std::vector<std::string> lines;
};
