// Doubles of the frame's neighbours and the application object of the tests.
#pragma once

#include <map>
#include <vector>

#include <QApplication>
#include <QKeyEvent>

#include "frame/FrameNeighbours.h"
#include "platform/ui/BarLayout.h"

inline QApplication& FrameTestApp()
{
    static int argc = 1;
    static char name[] = "ihm_frame_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                         : new QApplication(argc, argv);
    return *app;
}

class FakeDocument : public IFrameDocument {
public:
    int mode = kModeEdition;
    int programType = kFunctionBlockProgram;
    bool imported = false;
    int commVariant = 1;
    int freeSlots = 10, totalSlots = 64;
    bool modified = false;
    int saveAnswer = true;  // what the save question answers
    int asked = 0;

    int GetMode() const override { return mode; }
    int GetProgramType() const override { return programType; }
    bool IsImportDocument() const override { return imported; }
    int GetCommVariant() const override { return commVariant; }
    int GetFreeSlots() const override { return freeSlots; }
    int GetTotalSlots() const override { return totalSlots; }
    bool IsModified() const override { return modified; }
    bool SaveModified() override
    {
        ++asked;
        return saveAnswer;
    }
    void RedrawViews(int invalidate, int layout) override { redraws.emplace_back(invalidate, layout); }
    std::vector<std::pair<int, int>> redraws;
};

class FakeBarKit : public IFrameBarKit {
public:
    std::map<BarKind, bool> fails;
    std::vector<BarKind> created;
    std::vector<std::pair<int, int>> indicator;
    std::vector<int> keys;
    std::vector<std::pair<int, int>> simuModes;
    bool gaugeVisible = true;

    bool Create(BarKind kind, k52::ui::ControlBar&) override
    {
        created.push_back(kind);
        return !fails[kind];
    }
    void UpdateActivityIndicator(int show, int advance) override { indicator.emplace_back(show, advance); }
    void SetGauge(bool visible, int, int) override { gaugeVisible = visible; }
    void SetSimuMode(int mode, int type) override { simuModes.emplace_back(mode, type); }
    void SelectFunctionTab(int) override {}
    void ReloadFunctionBars() override { ++functionBarReloads; }
    int functionBarReloads = 0;
    bool IsFrontFaceRefreshing() override { return false; }
    void FrontFaceKey(const QKeyEvent& key) override { keys.push_back(key.key()); }
    void ShowZoom(int percent) override { zooms.push_back(percent); }
    std::vector<int> zooms;
};

class FakeCatalogue : public IFunctionBarCatalogue {
public:
    bool valid = true;
    QStringList warnings;
    bool LoadDefault(QStringList& out) override
    {
        out = warnings;
        return valid;
    }
    void RefillMacroTab() override {}
};

class MemoryLayoutStore : public k52::ui::LayoutStore {
public:
    std::optional<int> Read(const QString& group, const QString& name) const override
    {
        const auto found = values.find({group, name});
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }
    void Write(const QString& group, const QString& name, int value) override { values[{group, name}] = value; }
    std::map<std::pair<QString, QString>, int> values;
};
