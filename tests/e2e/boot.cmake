# Boot tests: the loader and the conventional MBR under QEMU + SeaBIOS.
# Included from tests/CMakeLists.txt (native build only). Each tests/e2e/test_*.py
# is one CTest test; they share the run's disk images (fixture "images") and
# copy them before they write.

# Lays out a loader image with the core and places it on a disk image.
add_executable(tolvin_e2e_compose ${PROJECT_SOURCE_DIR}/tests/e2e/compose_image.cpp)
target_link_libraries(tolvin_e2e_compose PRIVATE tolvin_core)

# Runs an install or a restore of the core and stops it at a chosen write.
add_executable(tolvin_e2e_interrupt ${PROJECT_SOURCE_DIR}/tests/e2e/interrupt_writes.cpp)
target_link_libraries(tolvin_e2e_interrupt PRIVATE tolvin_core)

# Small boot programs the tests put on disks: the reporting payload (also as
# payload_drives, which reads sector 0 of drives 0x80 and 0x81) and the
# floppy chain shim.
set(TOLVIN_E2E_PAYLOAD_DIR ${CMAKE_CURRENT_BINARY_DIR}/e2e-payloads)
file(MAKE_DIRECTORY ${TOLVIN_E2E_PAYLOAD_DIR})
set(e2e_payload_bins "")
foreach(payload payload chain_shim payload_drives)
  set(source_name ${payload})
  set(defines "")
  if(payload STREQUAL "payload_drives")
    set(source_name payload)
    set(defines -DDRIVE_PROBE)
  endif()
  set(src ${PROJECT_SOURCE_DIR}/tests/e2e/payloads/${source_name}.asm)
  set(bin ${TOLVIN_E2E_PAYLOAD_DIR}/${payload}.bin)
  add_custom_command(OUTPUT ${bin}
    COMMAND ${NASM_EXECUTABLE} -f bin -Werror -w+all ${defines} -o ${bin} ${src}
    DEPENDS ${src}
    COMMENT "Assembling test payload ${payload}.asm"
    VERBATIM)
  list(APPEND e2e_payload_bins ${bin})
endforeach()
add_custom_target(tolvin_e2e_payloads ALL DEPENDS ${e2e_payload_bins})

set(TOLVIN_E2E_ENV
  "TOLVIN_E2E_COMPOSE=$<TARGET_FILE:tolvin_e2e_compose>"
  "TOLVIN_E2E_INTERRUPT=$<TARGET_FILE:tolvin_e2e_interrupt>"
  "TOLVIN_E2E_PAYLOADS=${TOLVIN_E2E_PAYLOAD_DIR}"
  "TOLVIN_E2E_BLOBS=${TOLVIN_BLOB_DIR}"
  "TOLVIN_CLI=$<TARGET_FILE:tolvin>"
  "TOLVIN_FIXTURES=${TOLVIN_FIXTURE_DIR}"
  "PYTHONDONTWRITEBYTECODE=1")

file(GLOB e2e_boot_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e/test_*.py)
foreach(test_script IN LISTS e2e_boot_tests)
  get_filename_component(test_name ${test_script} NAME_WE)
  string(REGEX REPLACE "^test_" "" test_name ${test_name})
  add_test(NAME e2e.boot.${test_name}
           COMMAND ${Python3_EXECUTABLE} ${test_script}
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/e2e)
  set_tests_properties(e2e.boot.${test_name} PROPERTIES
    FIXTURES_REQUIRED images
    ENVIRONMENT "${TOLVIN_E2E_ENV}"
    TIMEOUT 300)
endforeach()
