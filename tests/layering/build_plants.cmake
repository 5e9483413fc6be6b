# Builds the planted breaches for real, so the compiler's data shows them
# (cmake -P): -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch> -DNINJA=<ninja>
#   -DCXX=<compiler> [-DSANITIZE=ON]
# A scratch copy of the tree's sources (WORK_DIR/src) gets the files of
# plants/ laid over it and a new top folder newprog/; only the libraries that
# hold the plants are built (WORK_DIR/build), and the log of that build is
# WORK_DIR/build.log; WORK_DIR/layers_newprog.txt is the rule table with a
# program's rule for newprog/. One plant must fail to compile, all others must build.
# Unchanged files keep their time, so a second run rebuilds only what changed.
cmake_minimum_required(VERSION 3.25)

set(plants "${CMAKE_CURRENT_LIST_DIR}/plants")
set(src "${WORK_DIR}/src")
set(bin "${WORK_DIR}/build")

# Writes a file only when its text changes.
function(put path text)
  if(EXISTS "${path}")
    file(READ "${path}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${text}")
endfunction()

# The sources and build files of every top folder but the tests, hidden
# folders and build trees.
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(wanted "")
foreach(entry IN LISTS entries)
  set(dir "${SOURCE_DIR}/${entry}")
  if(NOT IS_DIRECTORY "${dir}" OR entry MATCHES "^\\." OR entry STREQUAL "tests"
     OR EXISTS "${dir}/CMakeCache.txt")
    continue()
  endif()
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${dir}/*.cpp" "${dir}/*.h" "${dir}/CMakeLists.txt")
  list(APPEND wanted ${files})
endforeach()
# The fuzz targets build the tests' screen log reader into their support.
file(GLOB support RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/tests/support/*.cpp" "${SOURCE_DIR}/tests/support/*.h")
list(APPEND wanted ${support})
function(copy from rel)
  get_filename_component(dir "${src}/${rel}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${from}/${rel}" "${src}/${rel}" ONLY_IF_DIFFERENT)
endfunction()
foreach(rel IN LISTS wanted)
  copy("${SOURCE_DIR}" "${rel}")
endforeach()
file(GLOB_RECURSE plant_files RELATIVE "${plants}" "${plants}/*")
foreach(rel IN LISTS plant_files)
  copy("${plants}" "${rel}")
  list(APPEND wanted "${rel}")
endforeach()
file(READ "${SOURCE_DIR}/CMakeLists.txt" top)
put("${src}/CMakeLists.txt" "${top}add_subdirectory(newprog)\n")
file(READ "${SOURCE_DIR}/qlxxref/CMakeLists.txt" qlx)
put("${src}/qlxxref/CMakeLists.txt" "${qlx}include(plants.cmake)\n")
list(APPEND wanted CMakeLists.txt qlxxref/CMakeLists.txt)
# Files gone from the tree go from the copy.
file(GLOB_RECURSE copied RELATIVE "${src}" "${src}/*")
foreach(rel IN LISTS copied)
  if(NOT rel IN_LIST wanted)
    file(REMOVE "${src}/${rel}")
  endif()
endforeach()

file(READ "${CMAKE_CURRENT_LIST_DIR}/layers.txt" rules)
put("${WORK_DIR}/layers_newprog.txt" "${rules}newprog      -      common dos kit screenlib\n")

if(NOT EXISTS "${bin}/build.ninja")
  if(NOT SANITIZE)
    set(SANITIZE OFF)
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${src}" -B "${bin}" -G Ninja
      "-DCMAKE_MAKE_PROGRAM=${NINJA}" "-DCMAKE_CXX_COMPILER=${CXX}"
      -DCMAKE_BUILD_TYPE=Debug -DQPT_TESTS=OFF "-DQPT_SANITIZE=${SANITIZE}"
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "planted tree: configure failed:\n${out}")
  endif()
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${bin}" --target qpt_qlxxref qpt_newprog -- -k 0
  OUTPUT_VARIABLE log ERROR_VARIABLE log RESULT_VARIABLE rc)
file(WRITE "${WORK_DIR}/build.log" "${log}")
string(REGEX MATCHALL "FAILED: [^\n]*" failed "${log}")
if(NOT failed MATCHES "^FAILED: [^;]*/planted_include_refused\\.cpp\\.o *$")
  message(FATAL_ERROR "planted tree: only planted_include_refused.cpp should fail to build:\n${log}")
endif()
message("planted tree built in ${bin}")
