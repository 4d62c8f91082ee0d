// A fixed-capacity registry of slots, searched linearly.
//
// The slots in use run from the start up to `count`; a slot inside that range
// may be free. An add takes the first free slot, else appends; freeing the
// last slot shrinks the count by one (free slots before it stay counted).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace modlog {

// `Slot` is an aggregate whose value-initialised state is free and which
// answers `used()`.
template <typename Slot, std::size_t Capacity>
class SlotRegistry {
    static_assert(Capacity <= 65535, "the count is 16-bit");

public:
    std::uint16_t count() const { return count_; }
    bool empty() const { return count_ == 0; }

    // The first slot in use that `match` accepts, or nullptr.
    template <typename Match>
    Slot* Find(Match match)
    {
        for (std::size_t i = 0; i < count_; ++i) {
            if (slots_[i].used() && match(slots_[i]))
                return &slots_[i];
        }
        return nullptr;
    }

    // The slot the next add takes (first free one, or appended), nullptr when
    // every slot is used. Nothing changes until `Occupy`.
    Slot* NextFree()
    {
        for (std::size_t i = 0; i < count_; ++i) {
            if (!slots_[i].used())
                return &slots_[i];
        }
        return count_ < Capacity ? &slots_[count_] : nullptr;
    }

    // Stores `value` into the slot `NextFree` gave.
    void Occupy(Slot* slot, const Slot& value)
    {
        *slot = value;
        if (slot == &slots_[count_])
            ++count_;
    }

    void Release(Slot* slot)
    {
        *slot = Slot{};
        if (count_ > 0 && slot == &slots_[count_ - 1])
            --count_;
    }

    template <typename Visit>
    void ForEachUsed(Visit visit)
    {
        for (std::size_t i = 0; i < count_; ++i) {
            if (slots_[i].used())
                visit(slots_[i]);
        }
    }

    void Clear()
    {
        for (std::size_t i = 0; i < count_; ++i)
            slots_[i] = Slot{};
        count_ = 0;
    }

private:
    std::array<Slot, Capacity> slots_{};
    std::uint16_t count_ = 0;
};

} // namespace modlog
