// A cast to an interface that is answered once per class. dynamic_cast to an
// interface beside CBaseObjet walks the whole class hierarchy and, across
// modules, compares class names, at every call; the loader asks it several
// times per record. Its answer depends only on the object's class and on
// where the CBaseObjet part lies in the object, so both make the key.
#pragma once

#include "base/BaseObjet.h"

#include <cstddef>
#include <map>
#include <typeinfo>
#include <utility>

template <typename Interface>
Interface* CachedCast(CBaseObjet* object)
{
    if (!object)
        return nullptr;
    // Reading the object's own offset and class costs two loads; no walk.
    const auto* whole = static_cast<const char*>(dynamic_cast<const void*>(object));
    auto* base = reinterpret_cast<char*>(object);
    const std::pair<const std::type_info*, std::ptrdiff_t> key{&typeid(*object), base - whole};
    struct Answer {
        bool found;
        std::ptrdiff_t offset;  // from the CBaseObjet part to the interface
    };
    // One table per thread: loads on different threads never share it. A
    // pass over a list asks mostly about one class after another: the last
    // answer is kept in front of the table.
    thread_local std::map<std::pair<const std::type_info*, std::ptrdiff_t>, Answer> answers;
    thread_local std::pair<const std::type_info*, std::ptrdiff_t> lastKey{nullptr, 0};
    thread_local Answer last{false, 0};
    if (key != lastKey) {
        auto it = answers.find(key);
        if (it == answers.end()) {
            Interface* cast = dynamic_cast<Interface*>(object);
            const Answer answer{cast != nullptr, cast ? reinterpret_cast<char*>(cast) - base : 0};
            it = answers.emplace(key, answer).first;
        }
        lastKey = key;
        last = it->second;
    }
    return last.found ? reinterpret_cast<Interface*>(base + last.offset) : nullptr;
}
