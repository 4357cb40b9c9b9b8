// Fuzzes reading a JSON configuration of the command line: every key, type
// and range check on the way into a loader image, and writing it back out.
#include <string_view>

#include "config/json_config.h"

using namespace tolvin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static LoaderImage image;
    LayOutShippedImage(image);
    MenuLookPlan plan;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!ConfigFromJson(text, image, plan).failed()) ConfigToJson(image, *OpenCodepage(plan.codepage));
    return 0;
}
