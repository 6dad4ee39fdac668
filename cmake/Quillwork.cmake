# Helpers shared by every folder of the build.

set(QW_WARNINGS -Wall -Wextra)

# qw_include_root(<target> <scope> <folder> <name>)
# Gives <target> an include folder that holds only <folder>, under <name>: headers are included as
# "<name>/X.h", and a target sees exactly the folders of the libraries it links, not all of src/.
function(qw_include_root target scope folder name)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()

# qw_library(<target> <folder> [DEPS libs...])
# One static library from the .cpp files directly inside <folder> (relative to the calling
# CMakeLists.txt; not its sub-folders, which are libraries of their own unless the folder's
# CMakeLists.txt adds them to it, as bindings/ does with bindings/controls/). Its headers are included
# by the folder's path under src/ ("design/X.h", "script-engine/core/X.h") by itself and by what links it. Every
# library is recorded in the global property QW_LIBRARIES, which the module library links whole,
# and keeps its source folder and include name in the target properties QW_FOLDER and
# QW_INCLUDE_NAME (the header check in tests/layers reads them). A folder with headers only (one
# whose code lives in its sub-folders) is an interface library that offers just those headers,
# not the sub-folders beside them.
function(qw_library target folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  get_filename_component(dir ${folder} ABSOLUTE)
  file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR}/src ${dir})
  if(sources)
    add_library(${target} STATIC ${sources})
    qw_include_root(${target} PUBLIC ${dir} ${name})
    target_compile_options(${target} PRIVATE ${QW_WARNINGS})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root}/${name})
    file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
    foreach(header ${headers})
      get_filename_component(file ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${name}/${file} SYMBOLIC)
    endforeach()
    target_include_directories(${target} INTERFACE ${root})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QW_LIBRARIES ${target})
  set_property(TARGET ${target} PROPERTY QW_FOLDER ${dir})
  set_property(TARGET ${target} PROPERTY QW_INCLUDE_NAME ${name})
endfunction()

# qw_tests(<label> <folder> [DEPS libs...])
# One GoogleTest binary from the .cpp files in tests/<folder>, registered with CTest under <label>.
# The suite includes its own helpers by plain name and the shared ones as "support/X.h" (DEPS
# names the qw_testkit_* libraries whose code it uses).
function(qw_tests label folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target tests_${label})
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${QW_WARNINGS} ${QW_TESTS_COMPILE_OPTIONS})
  qw_include_root(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support support)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    QW_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/${folder}/data"
    QW_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} TIMEOUT 120)
endfunction()

# Adds every immediate sub-folder of the calling folder that has a CMakeLists.txt, so that a new
# folder needs no edit of its parent's build file.
function(qw_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# qw_soname(<var> <library file>)
# The name by which the dynamic loader finds the shared library <file> (its SONAME), for the
# libraries the code opens on first use instead of linking (base/OnDemandLibrary.h).
function(qw_soname var file)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  string(REGEX MATCH "SONAME +([^ \n]+)" match "${dump}")
  if(NOT rc EQUAL 0 OR NOT match)
    message(FATAL_ERROR "Cannot read the SONAME of ${file}")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# qw_on_demand_library(<target> <source> <macro> <imported library> [<library file>])
# <target> compiles against the headers of an imported library without linking it: <source> opens
# the library on first use (base/OnDemandLibrary.h) by its SONAME, which it gets as the string
# <macro>. The SONAME is read from <library file>, or from the imported library's own file.
function(qw_on_demand_library target source macro library)
  if(ARGC GREATER 4)
    set(file ${ARGV4})
  else()
    get_target_property(file ${library} LOCATION)
  endif()
  qw_soname(soname ${file})
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS ${macro}="${soname}")
endfunction()
