# Turns a binary file into a C++ source with one accessor function.
#   cmake -DINPUT=file.bin -DOUTPUT=file.cpp -DFUNCTION=Name [-DSIZE=bytes] -P embed_blob.cmake
# With SIZE, fails when the file is not exactly SIZE bytes long.
file(SIZE "${INPUT}" actual)
if(DEFINED SIZE AND NOT actual EQUAL SIZE)
  message(FATAL_ERROR "${INPUT} is ${actual} bytes; it must be exactly ${SIZE}")
endif()
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " body "${body}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; do not edit.
#include <cstdint>
#include <span>

namespace tolvin {
namespace {
const std::uint8_t kBytes[${actual}] = {
    ${body}
};
}  // namespace

std::span<const std::uint8_t> ${FUNCTION}() { return {kBytes, sizeof kBytes}; }

}  // namespace tolvin
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
