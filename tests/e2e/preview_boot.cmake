# The preview equals the boot screen: menus composed with the default picture,
# rendered texts and an item picture are booted under QEMU and their
# screenshots compared with what `tolvin preview` draws. Included from tests/CMakeLists.txt (native build only).

add_executable(tolvin_preview_compose ${PROJECT_SOURCE_DIR}/tests/e2e/preview_compose.cpp)
target_link_libraries(tolvin_preview_compose PRIVATE tolvin_core)
target_include_directories(tolvin_preview_compose PRIVATE ${PROJECT_SOURCE_DIR})

add_test(NAME e2e.preview_boot
         COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/e2e/preview_boot.py
         WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
set_tests_properties(e2e.preview_boot PROPERTIES
  FIXTURES_REQUIRED images
  ENVIRONMENT "TOLVIN_PREVIEW_COMPOSE=$<TARGET_FILE:tolvin_preview_compose>;TOLVIN_CLI=$<TARGET_FILE:tolvin>;TOLVIN_FIXTURES=${TOLVIN_FIXTURE_DIR};PYTHONDONTWRITEBYTECODE=1"
  TIMEOUT 300)
