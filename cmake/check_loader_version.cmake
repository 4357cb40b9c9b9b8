# Stops the build when the assembled loader's versionBytes (offset 0x12:
# major, minor, patch) differ from the project's version, so that the version
# the programs report and the one they install are the same release.
# cmake -DBLOB=loader.bin -DVERSION=0.2.1 -DSTAMP=file -P check_loader_version.cmake
file(READ ${BLOB} bytes OFFSET 18 LIMIT 3 HEX)
string(REGEX MATCHALL ".." parts "${bytes}")
set(numbers "")
foreach(part IN LISTS parts)
  math(EXPR number "0x${part}")
  list(APPEND numbers ${number})
endforeach()
list(JOIN numbers "." loader_version)
if(NOT loader_version STREQUAL VERSION)
  message(FATAL_ERROR "boot/loader.asm says version ${loader_version} in versionBytes, "
                      "the project says ${VERSION} (CMakeLists.txt); make them agree")
endif()
file(WRITE ${STAMP} "${loader_version}\n")
