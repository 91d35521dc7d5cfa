# somnia_library(NAME SOURCES... [DEPS ...])  -- a static library of our own code. Libraries register their
# components explicitly (register<Area>Components), so executables link only what they call.
function(somnia_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${SOMNIA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# somnia_test(NAME [NO_ENGINE] [OWN_PCH] SOURCES... [DEPS ...])  -- a GoogleTest executable registered with CTest. Its
# sources define registerTestAreas in an areas.cpp (see tests/support/test_areas.h), which the shared main
# calls before the tests; without one, the binary registers the whole game. NO_ENGINE tests of a library
# below the engine use GoogleTest's own main.
function(somnia_test name)
  cmake_parse_arguments(ARG "NO_ENGINE;OWN_PCH" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${SOMNIA_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  if(ARG_NO_ENGINE)  # a library below the engine: plain GoogleTest
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} somnia_test_support)
    # Without an areas.cpp of its own, a binary registers the whole game.
    set(has_areas FALSE)
    foreach(source ${ARG_SOURCES})
      if(source MATCHES "areas\\.cpp$")
        set(has_areas TRUE)
      endif()
    endforeach()
    if(NOT has_areas)
      target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/game_areas.cpp)
      target_link_libraries(${name} PRIVATE somnia_game_components)
    endif()
    if(SOMNIA_TEST_PCH AND ARG_OWN_PCH)  # its dependencies define macros the shared header was made without
      target_precompile_headers(${name} PRIVATE ${SOMNIA_TEST_PCH_HEADERS})
    elseif(SOMNIA_TEST_PCH)
      target_precompile_headers(${name} REUSE_FROM somnia_test_support)
    endif()
  endif()
  target_compile_definitions(${name} PRIVATE SOMNIA_CONTENT_DIR="${SOMNIA_CONTENT_DIR}"
                                             SOMNIA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# somnia_bench(NAME SOURCES... [DEPS ...])  -- a Google Benchmark executable
function(somnia_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${SOMNIA_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE SOMNIA_CONTENT_DIR="${SOMNIA_CONTENT_DIR}")
endfunction()
