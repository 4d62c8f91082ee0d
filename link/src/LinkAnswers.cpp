/*
 * Counts link answers process-wide in one relaxed atomic, callable from any thread.
 */
#include "link/LinkAnswers.h"

#include <atomic>

namespace {
std::atomic<std::uint32_t> g_answers{0};
}

void NoteLinkAnswer()
{
    g_answers.fetch_add(1, std::memory_order_relaxed);
}

std::uint32_t LinkAnswers()
{
    return g_answers.load(std::memory_order_relaxed);
}
