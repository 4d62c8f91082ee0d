/*
 * Answers message boxes from a script, front entry first, and records each one.
 */
#include "platform/ScriptedMessageHost.h"

namespace k52::platform {

int ScriptedMessageHost::ShowMessageBox(const QString& text, unsigned type)
{
    int answer = kAnswerOk;
    // An OK-only box uses up no scripted answer, even when one waits.
    if ((type & kMbButtonMask) != kMbOk) {
        if (script_.empty()) {
            ++unscripted_;
            answer = CautiousAnswer(type);
        } else {
            answer = script_.front();
            script_.pop_front();
        }
    }
    shown_.push_back({text, type, answer});
    return answer;
}

}  // namespace k52::platform
