// Layout checks for records whose bytes cross a module boundary.
//
// Records that are stored, sent or written into an image are packed
// (#pragma pack(push, 1)) and keep the exact size and offsets of the
// original 32-bit program; every side includes the one header that declares
// them. Each such header pins its layout right after the declaration:
//
//     K52_RECORD_SIZE(DllIdentity, 6);
//     K52_RECORD_OFFSET(DllIdentity, index, 4);
//
// Records that only live in memory between our own modules may hold native
// pointers and keep natural alignment; their header states the size they have.
#pragma once

#include <cstddef>
#include <type_traits>

#define K52_RECORD_SIZE(Type, bytes)                                                    \
    static_assert(sizeof(Type) == (bytes), #Type " must be " #bytes " bytes");          \
    static_assert(std::is_trivially_copyable_v<Type>, #Type " must be copyable as bytes")

#define K52_RECORD_OFFSET(Type, field, bytes) \
    static_assert(offsetof(Type, field) == (bytes), #Type "::" #field " must sit at byte " #bytes)
