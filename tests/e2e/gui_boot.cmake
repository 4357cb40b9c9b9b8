# The menu the configuration dialog installed (the English GUI test's disk)
# boots, reads back field by field and shows on screen what the dialog's
# preview showed. Included from tests/CMakeLists.txt (native build only).
if(TOLVIN_WIN_BUILD_DIR)
  add_test(NAME e2e.boot.gui_install
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/e2e/gui_boot.py
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(e2e.boot.gui_install PROPERTIES
    FIXTURES_REQUIRED "images;gui-disk"
    ENVIRONMENT "${TOLVIN_E2E_ENV};TOLVIN_GUI_OUTPUT=${CMAKE_BINARY_DIR}/tests/gui/output"
    TIMEOUT 300)
endif()
