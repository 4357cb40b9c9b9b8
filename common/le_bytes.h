// Little-endian fields for on-disk byte layouts.
//
// Every multi-byte value that the loader image, the partition tables and the
// file-system structures store is little-endian and may sit at any byte
// offset. LeUint<N> holds such a value as N plain bytes, so a struct made of
// them has alignment 1, no padding, and offsets that offsetof can check; the
// value is assembled byte by byte and never read through a cast pointer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tolvin {

template <std::size_t N>
struct LeUint {
    static_assert(N >= 1 && N <= 8);
    using value_type =
        std::conditional_t<(N <= 2), std::uint16_t, std::conditional_t<(N <= 4), std::uint32_t, std::uint64_t>>;

    std::array<std::uint8_t, N> raw;   // no initialiser: layouts stay trivial; value-initialise them with {}

    constexpr value_type get() const {
        std::uint64_t v = 0;
        for (std::size_t i = N; i-- > 0;) v = (v << 8) | raw[i];
        return static_cast<value_type>(v);
    }
    constexpr void set(std::uint64_t v) {
        for (std::size_t i = 0; i < N; ++i) {
            raw[i] = static_cast<std::uint8_t>(v & 0xFF);
            v >>= 8;
        }
    }
    constexpr operator value_type() const { return get(); }
    constexpr LeUint& operator=(std::uint64_t v) {
        set(v);
        return *this;
    }
};

using Le16 = LeUint<2>;
using Le32 = LeUint<4>;
using Le64 = LeUint<8>;

// Little-endian access into a plain byte buffer at an arbitrary offset.
inline std::uint16_t GetLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t GetLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t GetLe64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(GetLe32(p)) | (static_cast<std::uint64_t>(GetLe32(p + 4)) << 32);
}
inline void PutLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutLe64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Copies a byte-layout struct out of / into a raw buffer. The layouts are
// made only of bytes, so this is a plain copy of sizeof(T) bytes.
template <typename T>
T LoadLayout(const std::uint8_t* bytes) {
    static_assert(std::is_trivial_v<T> && alignof(T) == 1);
    T value{};
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}
template <typename T>
void StoreLayout(const T& value, std::uint8_t* bytes) {
    static_assert(std::is_trivial_v<T> && alignof(T) == 1);
    std::memcpy(bytes, &value, sizeof(T));
}

}  // namespace tolvin
