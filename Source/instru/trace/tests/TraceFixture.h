// A trace session on injected clocks, fake bridge versions and a temporary
// folder, with helpers to read back what it wrote.
#pragma once

#include "instru/InstruAcqUnit.h"
#include "instru/InstruHost.h"
#include "instru/InstruSession.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

class FakeInstruHost : public CInstruHost {
public:
    QString GetVersionText(int family) const override;
    QString GetUserFolder() const override { return userFolder; }
    QString userFolder;
};

class TraceTest : public ::testing::Test {
protected:
    TraceTest();
    ~TraceTest() override;

    // Now: 2026-03-05 07:08:09 local, tick 1000.
    std::string DefaultName() const { return "K52f-2026_03_05-07_08_09.Log"; }
    std::string Dir() const { return dir.path().toStdString(); }
    QString QDir() const { return dir.path(); }
    // Starts recording into the temporary folder under the default name.
    void StartDefault();
    // The whole file, bytes as written.
    static std::string ReadFile(const std::string& path);
    std::string TraceFile() const { return ReadFile(lastPath); }
    // The recorded file with every CR LF turned into LF.
    std::string TraceText() const;
    // Runs xmllint --noout on a file; its exit code. What it says goes to
    // `complaint` when given, else a refusal fails the test.
    static int XmlLint(const std::string& path, std::string* complaint = nullptr);
    // Counts non-overlapping occurrences.
    static size_t Count(const std::string& text, const std::string& what);

    QTemporaryDir dir;
    FakeInstruHost host;
    std::atomic<uint32_t> tick{1000};
    QDateTime localNow;
    std::unique_ptr<CInstruSession> session;
    std::string lastPath;
};
