// Any two floats, any bit patterns, through the reduction.

#include <cstdint>
#include <cstring>

#include "reduction_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size != 2 * sizeof(float)) return -1;
    float num3, dnum3;
    std::memcpy(&num3, data, sizeof num3);
    std::memcpy(&dnum3, data + sizeof num3, sizeof dnum3);
    properties::check_reduction(num3, dnum3, fraction::lowest_terms(num3, dnum3));
    return 0;
}
