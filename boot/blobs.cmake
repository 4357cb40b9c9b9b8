# Boot-time programs: assembled with NASM into flat binaries, checked for their
# exact size and embedded as byte arrays into the tolvin_blobs library, which
# the layers that carry a boot program link. Included from the top directory.

find_program(NASM_EXECUTABLE nasm REQUIRED)
set(TOLVIN_BOOT_DIR ${PROJECT_SOURCE_DIR}/boot)
set(TOLVIN_BLOB_DIR ${CMAKE_BINARY_DIR}/boot)
file(MAKE_DIRECTORY ${TOLVIN_BLOB_DIR})
include(${PROJECT_SOURCE_DIR}/cmake/embed.cmake)
add_library(tolvin_blobs STATIC)

# tolvin_add_blob(<name> <source.asm> <size in bytes> <accessor function> [included files...])
function(tolvin_add_blob name source size function)
  set(bin ${TOLVIN_BLOB_DIR}/${name}.bin)
  add_custom_command(
    OUTPUT ${bin}
    COMMAND ${NASM_EXECUTABLE} -f bin -Werror -w+all -I${TOLVIN_BOOT_DIR}/
            -l ${TOLVIN_BLOB_DIR}/${name}.lst -o ${bin} ${TOLVIN_BOOT_DIR}/${source}
    DEPENDS ${TOLVIN_BOOT_DIR}/${source} ${ARGN}
    COMMENT "Assembling ${source}"
    VERBATIM)
  tolvin_embed(tolvin_blobs ${bin} ${function} SIZE ${size})
endfunction()

file(GLOB TOLVIN_LOADER_INCLUDES CONFIGURE_DEPENDS ${TOLVIN_BOOT_DIR}/*.inc)
tolvin_add_blob(loader loader.asm 7680 LoaderCodeBlob ${TOLVIN_LOADER_INCLUDES})
tolvin_add_blob(digits digits.asm 512 DigitGlyphsBlob)
tolvin_add_blob(mbr mbr.asm 512 ConventionalMbrBlob)

# The loader's versionBytes must name the project's version.
set(loader_version_stamp ${TOLVIN_BLOB_DIR}/loader.version)
add_custom_command(
  OUTPUT ${loader_version_stamp}
  COMMAND ${CMAKE_COMMAND} -DBLOB=${TOLVIN_BLOB_DIR}/loader.bin -DVERSION=${PROJECT_VERSION}
          -DSTAMP=${loader_version_stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_loader_version.cmake
  DEPENDS ${TOLVIN_BLOB_DIR}/loader.bin ${PROJECT_SOURCE_DIR}/cmake/check_loader_version.cmake
  COMMENT "Checking the loader's version"
  VERBATIM)
target_sources(tolvin_blobs PRIVATE ${loader_version_stamp})
