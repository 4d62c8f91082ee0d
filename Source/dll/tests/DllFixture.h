// The fixture of the bridge tests: a program folder of its own holding copies
// of the test modules, French texts, and a message host that records boxes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ModuleFiles.h"
#include "TestKit.h"
#include "base/BaseUserInteraction.h"
#include "platform/ScriptedMessageHost.h"

// Texts by number from the program's own French table.
class FrenchTexts : public IBaseUserInteraction {
public:
    QString LoadResString(uint32_t number) override;
    int MessageBoxText(const QString& text, uint32_t boxType) override;
    void ShowDeletedFunctions(const QStringList&, bool) override {}
};

class DllTest : public ::testing::Test {
protected:
    DllTest();
    ~DllTest() override;

    // The program folder, ending in '/'.
    QString Folder() const { return m_folder; }
    QString PathOf(const QString& file) const { return m_folder + file; }
    // Copies the test module `file` (with ".so") into the program folder, as
    // `as` when given.
    void Install(const QString& file, const QString& as = QString());
    // The ten modules and the five simulator builds.
    void InstallAll();
    void Remove(const QString& file);

    // The texts of the boxes shown so far.
    QStringList Shown() const;
    const std::vector<k52::platform::ScriptedMessageHost::Shown>& Boxes() const { return m_host.shown(); }
    k52::platform::ScriptedMessageHost& Host() { return m_host; }

    // The log lines that start with `prefix`.
    static std::vector<std::string> CallsOf(const std::string& prefix);

private:
    QTemporaryDir m_dir;
    QString m_folder;
    FrenchTexts m_texts;
    k52::platform::ScriptedMessageHost m_host;
    std::unique_ptr<k52::platform::MessageHostScope> m_scope;
};

inline QString ModuleFile(const char* name)
{
    return QString::fromLatin1(name) + QStringLiteral(K52_MODULE_SUFFIX);
}
