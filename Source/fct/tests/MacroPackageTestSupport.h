// The window as macro package operations see it: choosers answering what a
// test set, and plug-in libraries from a table.
#pragma once

#include "package/MacroPackage.h"

#include <map>
#include <optional>
#include <vector>

// Stands in for the window in macro package tests. The two choosers log the start path they were
// given and return the optional a test preset, empty until one is set. Plug-in lookups log the
// type asked for, then answer from the table.
class FakePackageHost : public k52::package::IMacroPackageHost {
public:
    std::optional<QString> BrowseExportFolder(const QString& start) override
    {
        starts << start;
        return folder;
    }
    std::optional<QString> ChoosePackageFile(const QString& start) override
    {
        packageStarts << start;
        return package;
    }
    std::optional<k52::package::PluginBlockVersion> FindPluginBlock(std::uint16_t type) override
    {
        asked.push_back(type);
        const auto found = plugins.find(type);
        // A type absent from the table gives an empty optional.
        return found == plugins.end() ? std::nullopt : std::optional<k52::package::PluginBlockVersion>(found->second);
    }
    void BeginBodyComparison() override { ++comparisons; }
    void EndBodyComparison() override { --comparisons; }

    std::optional<QString> folder;
    QStringList starts;
    std::optional<QString> package;
    QStringList packageStarts;
    std::map<std::uint16_t, k52::package::PluginBlockVersion> plugins;
    std::vector<std::uint16_t> asked;
    // Begins minus ends: back at 0 once every begin has had its end.
    int comparisons = 0;
};
