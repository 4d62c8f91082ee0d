/*
 * Builds the surroundings the trace tests run in and reads back what a session wrote. The
 * constructor points the fake host at the temporary folder and gives the session clocks that read
 * the fixture's own tick and local time, so a test moves time by changing those members.
 * StartDefault must run before TraceFile or TraceText, as it stores the path they read. The
 * readers work on the file itself, so they see what has reached it so far.
 */
#include "TraceFixture.h"

#include <QProcess>
#include <QStandardPaths>

#include <fstream>
#include <sstream>

QString FakeInstruHost::GetVersionText(int family) const
{
    switch (family) {
    case 42: return QStringLiteral("3.1");
    case 43: return QStringLiteral("2.7");
    case 45: return QStringLiteral("1.0");
    // Families without a case, 46 among them, report the unknown version, so tests cover that text
    // too.
    default: return kInstruUnknownVersion;
    }
}

TraceTest::TraceTest()
    : localNow(QDate(2026, 3, 5), QTime(7, 8, 9))
{
    host.userFolder = dir.path();
    CInstruClock clock{[this] { return tick.load(); }, [this] { return localNow; }};
    session = std::make_unique<CInstruSession>(clock, &host);
}

TraceTest::~TraceTest()
{
    // The session holds a pointer to host and clock functions that read this object, so it is
    // ended while those members and the folder still exist.
    session.reset();
}

void TraceTest::StartDefault()
{
    // The slash at the end makes the path a folder, to which the session adds the default name.
    // ASSERT leaves just this helper; the calling test goes on.
    ASSERT_EQ(session->StartRecording(QDir() + "/"), 0) << session->LastError().toStdString();
    lastPath = session->GetFilePath().toStdString();
}

std::string TraceTest::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string TraceTest::TraceText() const
{
    std::string text = TraceFile();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A carriage return without a line feed behind it is kept, so a stray one still shows in
        // comparisons.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

int TraceTest::XmlLint(const std::string& path, std::string* complaint)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (program.isEmpty()) {
        ADD_FAILURE() << "xmllint is missing (package libxml2-utils)";
        return -1;
    }
    QProcess lint;
    lint.start(program, {QStringLiteral("--noout"), QString::fromStdString(path)});
    if (!lint.waitForFinished(30000))
        return -1;
    const std::string said = lint.readAllStandardError().toStdString();
    if (complaint)
        *complaint = said;
    else if (lint.exitCode() != 0)
        ADD_FAILURE() << said;
    return lint.exitCode();
}

size_t TraceTest::Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    // The search moves on by the length of `what`, which must therefore not be empty.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}
