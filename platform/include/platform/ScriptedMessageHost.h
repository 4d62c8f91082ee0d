// A message host without a screen, for tests: it records every box it is shown
// and answers questions from a script.
#pragma once

#include <deque>
#include <vector>

#include "platform/MessageBox.h"

namespace k52::platform {

class ScriptedMessageHost : public MessageHost {
public:
    struct Shown {
        QString text;
        unsigned type;
        int answer;
    };

    explicit ScriptedMessageHost(bool hasMainWindow = true) : hasMainWindow_(hasMainWindow) {}

    // The answer to the next question not yet answered (OK-only boxes take none).
    void Answer(int answer) { script_.push_back(answer); }

    bool HasMainWindow() const override { return hasMainWindow_; }
    int ShowMessageBox(const QString& text, unsigned type) override;

    const std::vector<Shown>& shown() const { return shown_; }
    // Questions that found no scripted answer (they got the cautious one).
    int unscripted() const { return unscripted_; }
    // Answers scripted but never asked for.
    std::size_t unused() const { return script_.size(); }

private:
    bool hasMainWindow_;
    std::deque<int> script_;
    std::vector<Shown> shown_;
    int unscripted_ = 0;
};

}  // namespace k52::platform
