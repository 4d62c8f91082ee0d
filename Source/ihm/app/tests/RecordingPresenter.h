// A message presenter that records every box and answers from a script.
#pragma once

#include <deque>
#include <vector>

#include "app/MessageRoutine.h"
#include "app/MessageRoutine.h"

class RecordingPresenter : public IMessagePresenter {
public:
    int Show(const Box& box) override
    {
        shown.push_back(box);
        if (answers.empty())
            return k52::platform::kAnswerOk;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<Box> shown;
    std::deque<int> answers;
};
