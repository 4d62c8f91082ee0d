// The layout of a frame's bars, kept in the per-user settings as groups:
// "<name>-Summary" with the number of bars in "Bars", and one group
// "<name>-Bar<i>" per bar. A stored layout is untrusted: it is checked
// first and, when any group fails, ignored as a whole.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

namespace k52::ui {

class ControlBar;

// Integer values by group and name.
class LayoutStore {
public:
    virtual ~LayoutStore() = default;
    virtual std::optional<int> Read(const QString& group, const QString& name) const = 0;
    virtual void Write(const QString& group, const QString& name, int value) = 0;
};

inline constexpr int kMaxStoredBars = 256;

// The check of a stored layout: "Bars" of the summary present and below
// 256; each bar group's "Bars" below 256, and present from the tenth on.
bool IsStoredLayoutValid(const LayoutStore& store, const QString& name);

// Writes the place, orientation, visibility and last floating width of
// every bar.
void SaveBarLayout(LayoutStore& store, const QString& name, const std::vector<ControlBar*>& bars);
// Applies a stored layout to the bars it names; false (nothing applied)
// when there is none or it fails the check.
bool LoadBarLayout(const LayoutStore& store, const QString& name, const std::vector<ControlBar*>& bars);

}  // namespace k52::ui
