#pragma once

#include <array>
#include <cstddef>

namespace fraction {

// The makers' address, shown in the division heading and in both farewells.
inline constexpr char site_address[] = "WWW.EXAMPLE.COM";

// Joins string literals at compile time, so that a program's texts can be
// assembled from shared pieces and still be plain constants.
template <std::size_t... N>
constexpr auto join(const char (&... parts)[N]) {
    std::array<char, (N + ...) - sizeof...(N) + 1> joined{};
    std::size_t at = 0;
    auto append = [&](const char* part, std::size_t size) {
        for (std::size_t i = 0; i + 1 < size; ++i) joined[at++] = part[i];
    };
    (append(parts, N), ...);
    return joined;
}

}  // namespace fraction
