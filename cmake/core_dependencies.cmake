# Libraries the core needs beyond the standard library. Included from the top
# CMakeLists.txt after the core target exists.
#
# Text: Windows draws with GDI; elsewhere FreeType renders Debian's DejaVu Sans.
if(WIN32)
  target_link_libraries(tolvin_core PUBLIC gdi32 user32)
else()
  find_package(Freetype REQUIRED)
  target_link_libraries(tolvin_core PUBLIC Freetype::Freetype)
endif()

# The default menu pictures, embedded as byte arrays. The sources are small
# and fixed, so they are turned into C++ at configure time; a changed picture
# makes CMake configure again.
set(tolvin_pictures
  "101 1033 EmbeddedPicture101English"
  "102 1033 EmbeddedPicture102English"
  "101 2052 EmbeddedPicture101Chinese"
  "102 2052 EmbeddedPicture102Chinese")
set(tolvin_picture_cpp ${CMAKE_BINARY_DIR}/graphics/default_pictures_data.cpp)
set(tolvin_picture_body "// Generated from resources/bitmap*.bmp by cmake/core_dependencies.cmake; do not edit.\n#include <cstdint>\n#include <span>\n\nnamespace tolvin {\n")
foreach(entry IN LISTS tolvin_pictures)
  separate_arguments(parts UNIX_COMMAND "${entry}")
  list(GET parts 0 id)
  list(GET parts 1 lang)
  list(GET parts 2 function)
  set(bmp ${PROJECT_SOURCE_DIR}/resources/bitmap${id}_${lang}.bmp)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${bmp})
  file(READ ${bmp} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND tolvin_picture_body
    "\nnamespace {\nconst std::uint8_t k${function}[] = {\n    ${bytes}\n};\n}  // namespace\n"
    "std::span<const std::uint8_t> ${function}() { return {k${function}, sizeof k${function}}; }\n")
endforeach()
string(APPEND tolvin_picture_body "\n}  // namespace tolvin\n")
file(CONFIGURE OUTPUT ${tolvin_picture_cpp} CONTENT "${tolvin_picture_body}" @ONLY)
target_sources(tolvin_core PRIVATE ${tolvin_picture_cpp})
