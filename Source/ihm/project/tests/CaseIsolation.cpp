// Every case of the program starts from the process state a starting program
// has, whether it runs in a process of its own or after other cases in one:
// what a case loaded into the process-wide library holder goes when it ends.
#include <gtest/gtest.h>

#include "dll/DllGestDll.h"

namespace {

class CaseIsolation : public testing::EmptyTestEventListener {
    // After the fixture is gone, before the next case is made.
    void OnTestEnd(const testing::TestInfo&) override { DeleteGestDll(); }
};

[[maybe_unused]] const bool kInstalled = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new CaseIsolation);
    return true;
}();

}  // namespace
