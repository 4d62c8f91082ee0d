// The message variants over the interaction host: texts by number filled
// with their arguments, and the default silent-mode stack.
#include "base/BaseUserInteraction.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class Host : public IBaseUserInteraction {
public:
    QString LoadResString(uint32_t number) override
    {
        // Number 1 puts the text field before the number, and any other number puts the number
        // first, so both argument orders are exercised.
        return number == 1 ? QStringLiteral("L'extension %s (%d)") : QStringLiteral("%d%% %s");
    }
    int MessageBoxText(const QString& text, uint32_t type) override
    {
        // Text and type are recorded as they arrive, and the fixed "yes" answer lets a test see
        // that the host's reply is passed back to the caller.
        shown.push_back(text);
        types.push_back(type);
        return kBaseIdYes;
    }
    void ShowDeletedFunctions(const QStringList&, bool) override {}
    std::vector<QString> shown;
    std::vector<uint32_t> types;
};

TEST(UserInteraction, VariantsFormatTheirTexts)
{
    Host host;
    SetBaseUserInteraction(&host);
    EXPECT_EQ(MessageBoxIdStr(1, QStringLiteral("XA-20 %d"), kBaseMbYesNo), kBaseIdYes);
    MessageBoxId2(2, -5, QStringLiteral("bar"), kBaseMbOk);
    // The word fills the first field even though that field is %s, and the %d after it stays in
    // the text.
    MessageBoxIdWord(1, 65535, kBaseMbOk);
    MessageBoxId(1, kBaseMbOk);
    SetBaseUserInteraction(nullptr);
    // With no host the call returns 0, and the host's list must still hold four texts.
    EXPECT_EQ(MessageBoxId(1, kBaseMbOk), 0);
    // An argument holding a field is not formatted again.
    EXPECT_EQ(host.shown, (std::vector<QString>{"L'extension XA-20 %d (%d)", "-5% bar", "L'extension 65535 (%d)",
                                                "L'extension %s (%d)"}));
    EXPECT_EQ(host.types[0], kBaseMbYesNo);
}

TEST(UserInteraction, DefaultSilentModeNests)
{
    // Host overrides nothing for silent mode, so the calls below run the default behaviour.
    Host host;
    SetBaseUserInteraction(&host);
    k52::platform::ResetMessageRoutine();
    EXPECT_EQ(BaseIsSilentMode(), 0);
    BasePushSilentMode(1);
    BasePushSilentMode(0);
    // The latest push decides: 0 hides the 1 beneath it, which the next pop brings back.
    EXPECT_EQ(BaseIsSilentMode(), 0);
    BasePopSilentMode();
    EXPECT_EQ(BaseIsSilentMode(), 1);
    BasePopSilentMode();
    BasePopSilentMode();  // an empty stack changes nothing
    EXPECT_EQ(BaseIsSilentMode(), 0);
    SetBaseUserInteraction(nullptr);
    k52::platform::ResetMessageRoutine();
}

}  // namespace
