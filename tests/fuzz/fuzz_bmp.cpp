// Fuzzes the bitmap reader that takes the user's menu pictures.
#include "graphics/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tolvin::Failure error;
    tolvin::DecodeBmp(data, size, error);
    return 0;
}
