// Recording stand-ins for what the automation methods act on.
#pragma once

#include <functional>
#include <map>

#include <QList>
#include <QStringList>

#include "automation/AutomationTargets.h"

// Notes the requests as text, apart from the loader lookup, then answers from its public fields.
// Assigning a new FakeWorkshop brings back both the defaults and an empty record.
class FakeWorkshop : public IAutomationWorkshop {
public:
    LinkAnswer ReadLink(const QString& name, std::int32_t& value) override
    {
        calls << QStringLiteral("read %1").arg(name);
        // The request is noted before this check, so a test sees that it arrived even when it is
        // refused. `value` is written only for a known link.
        if (!hasDocument)
            return LinkAnswer::NoDocument;
        const auto found = links.find(name);
        if (found == links.end())
            return LinkAnswer::NoLink;
        value = found->second;
        return LinkAnswer::Done;
    }
    LinkAnswer ForceLink(const QString& name, int forcing, std::int32_t value) override
    {
        calls << QStringLiteral("force %1 %2 %3").arg(name).arg(forcing).arg(value);
        if (!hasDocument)
            return LinkAnswer::NoDocument;
        // An unknown link and a refused forcing give the same answer. `links` stays as it was, so
        // a read after a forcing still gives 17.
        return links.count(name) && forcingDone ? LinkAnswer::Done : LinkAnswer::NotDone;
    }
    bool OpenProgram(const QString& path) override
    {
        calls << QStringLiteral("open %1").arg(path);
        return opens;
    }
    CDllK52DC46* LoaderWithoutDocument() override { return loader; }
    void CloseWorkshop() override { calls << QStringLiteral("close"); }

    bool hasDocument = true;
    bool opens = true;
    // The graph did the forcing asked of a known link.
    bool forcingDone = true;
    CDllK52DC46* loader = nullptr;
    std::map<QString, std::int32_t> links{{QStringLiteral("LEVEL"), 17}};
    QStringList calls;
};

class FakeDiscovery : public IAutomationDiscovery {
public:
    bool RequestTable(QByteArray& table) override
    {
        // `this->` is needed because the parameter hides the field. The table is handed over even
        // when the answer is false, so a test can see whether the service drops it.
        table = this->table;
        return answers;
    }
    bool SendSearchLabel(const QByteArray& label) override
    {
        labels << label;
        return answers;
    }
    bool SendNotify() override { return answers; }
    bool LaunchDiagnostic() override { return diagnostic ? diagnostic() : answers; }
    void GiveUpControllerCall() override
    {
        // Counted before the hook runs, so code the hook wakes already sees the new count.
        ++givenUp;
        if (giveUp)
            giveUp();
    }

    bool answers = true;
    // What the diagnostic does in place of answering at once.
    std::function<bool()> diagnostic;
    // What giving it up does, besides being counted.
    std::function<void()> giveUp;
    int givenUp = 0;
    QByteArray table;
    QList<QByteArray> labels;
};
