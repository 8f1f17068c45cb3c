# tovix_unit_test(<name> SOURCES <files...> [LIBS <targets...>])
# A host GoogleTest executable; every TEST in it becomes one CTest test.
function(tovix_unit_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
endfunction()

# tovix_badinput_test(<name> SOURCES <files...> [LIBS <targets...>])
# A host GoogleTest executable of the bad-input sweep (tests/unit/badinput.h): the sources it
# names (the test and the code it reads with, host memory included) are built with the address
# and undefined-behaviour sanitizers, and it runs on the cases tests/unit/badinput.py writes.
# Blocks past 256 MB fail like a full memory, so headers that declare huge pictures reach the
# readers' out-of-memory answers.
function(tovix_badinput_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/src/util/hostmem.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src/util ${CMAKE_SOURCE_DIR}/tests/unit)
  target_compile_options(${name} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined -O1 -g)
  target_link_options(${name} PRIVATE -fsanitize=address,undefined)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED badinput_cases
    ENVIRONMENT "TOVIX_BADINPUT=${CMAKE_BINARY_DIR}/tests/badinput;ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=256:detect_leaks=1")
endfunction()
