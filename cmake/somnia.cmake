# somnia_library(NAME SOURCES... [DEPS ...])  -- a static library of our own code
# With COMPONENTS, the library registers scene components from static initialisers, so executables link
# all of it (see somnia_link_components).
function(somnia_library name)
  cmake_parse_arguments(ARG "COMPONENTS" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(ARG_COMPONENTS)
    set_property(GLOBAL APPEND PROPERTY SOMNIA_COMPONENT_LIBS ${name})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${SOMNIA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# somnia_test(NAME SOURCES... [DEPS ...])  -- a GoogleTest executable registered with CTest
function(somnia_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${SOMNIA_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  somnia_link_components(${name})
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
  somnia_link_components(${name})
  target_compile_definitions(${name} PRIVATE SOMNIA_CONTENT_DIR="${SOMNIA_CONTENT_DIR}")
endfunction()

# Links every component library whole, so that their registrations are not dropped by the linker.
function(somnia_link_components target)
  get_property(libs GLOBAL PROPERTY SOMNIA_COMPONENT_LIBS)
  set(files "")
  foreach(lib ${libs})
    list(APPEND files "$<TARGET_FILE:${lib}>")
  endforeach()
  if(files)
    target_link_options(${target} PRIVATE -Wl,--whole-archive ${files} -Wl,--no-whole-archive)
    target_link_libraries(${target} PRIVATE ${libs})
  endif()
endfunction()
