# Libraries the core needs beyond the standard library, and the default
# pictures embedded into the graphics layer. Included from the top
# CMakeLists.txt after the layers exist.
#
# Text: Windows draws with GDI; elsewhere FreeType renders Debian's DejaVu Sans,
# and fontconfig finds a font for the characters it lacks.
if(WIN32)
  target_link_libraries(tolvin_graphics PUBLIC gdi32 user32)
else()
  find_package(Freetype REQUIRED)
  find_package(Fontconfig REQUIRED)
  target_link_libraries(tolvin_graphics PUBLIC Freetype::Freetype Fontconfig::Fontconfig)
endif()

# JSON: Debian's nlohmann-json, headers only. Both builds take it from one
# folder that holds just those headers, so the cross build sees nothing else of
# the host's /usr/include.
find_path(TOLVIN_NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(json_root ${CMAKE_BINARY_DIR}/third_party/json)
file(MAKE_DIRECTORY ${json_root})
if(NOT EXISTS ${json_root}/nlohmann)
  file(CREATE_LINK ${TOLVIN_NLOHMANN_JSON_DIR}/nlohmann ${json_root}/nlohmann SYMBOLIC)
endif()
target_include_directories(tolvin_config SYSTEM PRIVATE ${json_root})

# The default menu pictures (bitmaps 101 and 102 in each language).
foreach(entry "101 1033 EmbeddedPicture101English" "102 1033 EmbeddedPicture102English"
              "101 2052 EmbeddedPicture101Chinese" "102 2052 EmbeddedPicture102Chinese")
  separate_arguments(parts UNIX_COMMAND "${entry}")
  list(GET parts 0 id)
  list(GET parts 1 lang)
  list(GET parts 2 function)
  tolvin_embed(tolvin_graphics ${PROJECT_SOURCE_DIR}/resources/bitmap${id}_${lang}.bmp ${function})
endforeach()
