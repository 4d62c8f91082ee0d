// An object made on first use in static storage and never destroyed.
#pragma once

#include <new>

namespace k52::platform {

// Code running in static destructors, or while a library is unloaded, may
// still use the object; and since it lives in the static storage of the code
// that uses it, nothing of it stays on the heap once that code is unloaded.
// T should be a type of the caller's own file (an unnamed namespace), so that
// each library linking that file keeps an object of its own.
template <typename T>
T& NeverDestroyed()
{
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* object = new (storage) T;
    return *object;
}

}  // namespace k52::platform
