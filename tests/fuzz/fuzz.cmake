# Fuzz targets (libFuzzer, with AddressSanitizer and UBSan): built in a tree
# of their own with clang (TOLVIN_FUZZ=ON, see scripts/build.sh), run by the
# native tree's tests for a short while, each with a seed corpus made from
# the run's disk images and with its regression cases replayed first.

set(TOLVIN_FUZZ_TARGETS partitions image_file bmp json_config)

if(TOLVIN_FUZZ)
  foreach(target IN LISTS TOLVIN_FUZZ_TARGETS)
    add_executable(tolvin_fuzz_${target} ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_${target}.cpp)
    target_link_libraries(tolvin_fuzz_${target} PRIVATE tolvin_core)
    target_link_options(tolvin_fuzz_${target} PRIVATE -fsanitize=fuzzer)
  endforeach()
  return()
endif()

add_executable(tolvin_fuzz_seeds ${PROJECT_SOURCE_DIR}/tests/fuzz/make_seeds.cpp)
target_link_libraries(tolvin_fuzz_seeds PRIVATE tolvin_core)

if(TOLVIN_FUZZ_BUILD_DIR)
  set(seeds ${CMAKE_BINARY_DIR}/fuzz-seeds)
  add_test(NAME fuzz.seeds
           COMMAND tolvin_fuzz_seeds ${seeds} ${TOLVIN_FIXTURE_DIR} ${PROJECT_SOURCE_DIR}/resources)
  set_tests_properties(fuzz.seeds PROPERTIES FIXTURES_SETUP fuzzseeds FIXTURES_REQUIRED images)
  foreach(target IN LISTS TOLVIN_FUZZ_TARGETS)
    string(REPLACE "_" "-" corpus ${target})
    add_test(NAME fuzz.${target}
             COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/run-fuzz.sh
                     ${TOLVIN_FUZZ_BUILD_DIR}/tolvin_fuzz_${target}
                     ${PROJECT_SOURCE_DIR}/tests/fuzz/regressions/${corpus}
                     ${seeds}/${corpus} ${CMAKE_BINARY_DIR}/fuzz-work/${corpus}
                     $ENV{TOLVIN_FUZZ_SECONDS})
    set_tests_properties(fuzz.${target} PROPERTIES FIXTURES_REQUIRED fuzzseeds TIMEOUT 600)
  endforeach()
endif()
