# Libraries the core needs beyond the standard library, and the default
# pictures embedded into the graphics layer. Included from the top
# CMakeLists.txt after the layers exist.
#
# Text: Windows draws with GDI; elsewhere FreeType renders Debian's DejaVu Sans.
if(WIN32)
  target_link_libraries(tolvin_graphics PUBLIC gdi32 user32)
else()
  find_package(Freetype REQUIRED)
  target_link_libraries(tolvin_graphics PUBLIC Freetype::Freetype)
endif()

# The default menu pictures (bitmaps 101 and 102 in each language).
foreach(entry "101 1033 EmbeddedPicture101English" "102 1033 EmbeddedPicture102English"
              "101 2052 EmbeddedPicture101Chinese" "102 2052 EmbeddedPicture102Chinese")
  separate_arguments(parts UNIX_COMMAND "${entry}")
  list(GET parts 0 id)
  list(GET parts 1 lang)
  list(GET parts 2 function)
  tolvin_embed(tolvin_graphics ${PROJECT_SOURCE_DIR}/resources/bitmap${id}_${lang}.bmp ${function})
endforeach()
