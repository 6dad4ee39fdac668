# Helpers shared by every folder of the build.

set(QW_WARNINGS -Wall -Wextra)

# qw_library(<target> <folder> [DEPS libs...])
# One static library from the .cpp files directly inside <folder> (not its sub-folders,
# which are libraries of their own).
function(qw_library target folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/gen)
  target_compile_options(${target} PRIVATE ${QW_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# qw_tests(<label> <folder> [DEPS libs...])
# One GoogleTest binary from the .cpp files in tests/<folder>, registered with CTest under <label>.
function(qw_tests label folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target tests_${label})
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${QW_WARNINGS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    QW_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data"
    QW_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} TIMEOUT 120)
endfunction()
