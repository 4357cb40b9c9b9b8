# Booting files from FAT16, FAT32 and NTFS: one CTest test over the disk that
# tests/fixtures/make-fileload.sh builds, driven by the boot-test harness
# (bootlib.py, set up in boot.cmake).
add_test(NAME e2e.boot.fileload
         COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/e2e/fileload_test.py
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
set_tests_properties(e2e.boot.fileload PROPERTIES
  FIXTURES_REQUIRED images
  ENVIRONMENT "${TOLVIN_E2E_ENV}"
  TIMEOUT 300)
