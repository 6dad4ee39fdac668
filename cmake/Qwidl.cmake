# The declaration compiler (tools/qwidl.py) run at build time.
#
# qw_idl(<target> <file.qwidl>... [FAKES <fakes-target>] [SOURCE_ROOT <dir>])
# Compiles each declaration file into the build folder: <name>.idl.h (declarations) and
# <name>.idl.cpp (the metadata table) and <name>.defaults.h (TDefaultImpl_<I>: every operation
# answered by default, for implementations to override) go to <target>; <name>.fakes.h/.cpp (recording fakes, the
# operations spread over .fakes.cpp and .fakes1.cpp to .fakes3.cpp) go to
# <fakes-target>, by default the static library <target>_fakes (made on first use and linked to
# <target>). Generated files go to gen/<target>/ in the build folder, which <target> exposes to
# what links it; their include paths are relative to SOURCE_ROOT (default: src/), so
# src/design/X.qwidl is included as "design/X.idl.h". Units named by `uses` are found under
# SOURCE_ROOT; the depfile the compiler writes makes a change to them rebuild the user. The
# include names of the declaration headers are listed in <target>'s property QW_IDL_HEADERS, so
# that they are known at configure time, before they are made.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(qw_idl target)
  cmake_parse_arguments(ARG "" "FAKES;SOURCE_ROOT" "" ${ARGN})
  set(root ${PROJECT_SOURCE_DIR}/src)
  set(gen ${PROJECT_BINARY_DIR}/gen/${target})
  if(ARG_SOURCE_ROOT)
    get_filename_component(root ${ARG_SOURCE_ROOT} ABSOLUTE)
  endif()
  target_include_directories(${target} PUBLIC ${gen})
  set(fakes ${ARG_FAKES})
  if(NOT fakes)
    set(fakes ${target}_fakes)
  endif()
  if(NOT TARGET ${fakes})
    add_library(${fakes} STATIC)
    target_compile_options(${fakes} PRIVATE ${QW_WARNINGS})
    target_link_libraries(${fakes} PUBLIC ${target})
  endif()

  foreach(file ${ARG_UNPARSED_ARGUMENTS})
    get_filename_component(abs ${file} ABSOLUTE)
    file(RELATIVE_PATH rel ${root} ${abs})
    get_filename_component(dir ${rel} DIRECTORY)
    get_filename_component(name ${rel} NAME_WE)
    if(dir)
      set(base ${gen}/${dir}/${name})
    else()
      set(base ${gen}/${name})
    endif()
    # The fakes' operations are spread over four files that compile in parallel; as test code
    # they are compiled without optimisation, which keeps large units quick to build.
    set(fake_sources ${base}.fakes.cpp ${base}.fakes1.cpp ${base}.fakes2.cpp ${base}.fakes3.cpp)
    set_source_files_properties(${fake_sources} PROPERTIES COMPILE_OPTIONS -O0)
    add_custom_command(
      OUTPUT ${base}.idl.h ${base}.idl.cpp ${base}.defaults.h ${base}.fakes.h ${fake_sources}
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/qwidl.py
              --source-root ${root} --out-root ${gen} --depfile ${base}.d ${abs}
      DEPENDS ${abs} ${PROJECT_SOURCE_DIR}/tools/qwidl.py
      DEPFILE ${base}.d
      COMMENT "Compiling declarations ${rel}"
      VERBATIM)
    target_sources(${target} PRIVATE ${base}.idl.h ${base}.idl.cpp)
    file(RELATIVE_PATH include_name ${gen} ${base}.idl.h)
    set_property(TARGET ${target} APPEND PROPERTY QW_IDL_HEADERS ${include_name})
    target_sources(${fakes} PRIVATE ${base}.fakes.h ${fake_sources})
  endforeach()
endfunction()

# qw_idl_bindings(<target> <file.qwidl>... [RECORDS] [HIDE <IFoo|IFoo.Op>...] [RENAME <IFoo.Op=Name>...]
#                 [INCLUDE <path/X.h>...] [ONLY <IFoo>... AS <name>])
# The script registrations of declaration files that another target compiles: <name>.bind.h and
# <name>.bind.cpp (the table idl::Bind_<name>, bindings/DeclaredBinding.h) go to <target>, in
# gen/<target>/ under the file's path below src/. HIDE leaves interfaces or operations of them out
# of what scripts reach; RENAME registers an operation under another name; with RECORDS, records
# cross as wrappers; INCLUDE adds headers the registrations need besides the declarations (the
# definition of an external class an operation passes). ONLY registers the interfaces named and
# nothing else of the file, in the table idl::Bind_<name> (<name>.bind.h), for a unit that exposes
# part of a file another unit binds.
function(qw_idl_bindings target)
  cmake_parse_arguments(ARG "RECORDS" "AS" "HIDE;RENAME;INCLUDE;ONLY" ${ARGN})
  set(root ${PROJECT_SOURCE_DIR}/src)
  set(gen ${PROJECT_BINARY_DIR}/gen/${target})
  target_include_directories(${target} PUBLIC ${gen})
  set(options)
  foreach(name ${ARG_HIDE})
    list(APPEND options --hide ${name})
  endforeach()
  foreach(name ${ARG_RENAME})
    list(APPEND options --rename ${name})
  endforeach()
  foreach(name ${ARG_ONLY})
    list(APPEND options --only ${name})
  endforeach()
  if(ARG_AS)
    list(APPEND options --as ${ARG_AS})
  endif()
  if(ARG_RECORDS)
    list(APPEND options --records)
  endif()
  foreach(header ${ARG_INCLUDE})
    list(APPEND options --include ${header})
  endforeach()
  foreach(file ${ARG_UNPARSED_ARGUMENTS})
    get_filename_component(abs ${file} ABSOLUTE)
    file(RELATIVE_PATH rel ${root} ${abs})
    get_filename_component(dir ${rel} DIRECTORY)
    get_filename_component(name ${rel} NAME_WE)
    if(ARG_AS)
      set(name ${ARG_AS})
    endif()
    set(base ${gen}/${dir}/${name})
    add_custom_command(
      OUTPUT ${base}.bind.h ${base}.bind.cpp
      COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/qwidl.py --bindings ${options}
              --source-root ${root} --out-root ${gen} --depfile ${base}.bind.d ${abs}
      DEPENDS ${abs} ${PROJECT_SOURCE_DIR}/tools/qwidl.py
      DEPFILE ${base}.bind.d
      COMMENT "Compiling script registrations ${rel}"
      VERBATIM)
    target_sources(${target} PRIVATE ${base}.bind.h ${base}.bind.cpp)
  endforeach()
endfunction()
