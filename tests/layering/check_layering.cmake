# The layering rules, checked on the sources (cmake -P):
#   -DSOURCE_DIR=<tree> [-DPLANT=<file> -DPLANT_AS=<path in the tree>]
# A folder includes headers only of the folders it may use (common under dos,
# dos under kit, kit under screenlib, screenlib under the programs; qlxxref
# uses no kit or screen library; no program reaches another; a benchmark may
# drive the kit and the screen library), and only dos/
# and kit/ call the host, apart from the files in allowed_host_calls.txt.
# screenlib/screenlib.h includes every header of the library. PLANT checks
# one more file as if it stood at PLANT_AS (the tests plant a breach that
# way). Fails with one line per breach.
cmake_minimum_required(VERSION 3.25)

set(uses_common "common")
set(uses_dos "common;dos")
set(uses_kit "common;dos;kit")
set(uses_screenlib "common;dos;kit;screenlib")
set(uses_savlint "common;dos;kit;screenlib;savlint")
set(uses_mpick "common;dos;kit;screenlib;mpick")
set(uses_plotq "common;dos;kit;screenlib;plotq")
set(uses_qlxxref "common;dos;qlxxref")
set(uses_bench "common;dos;kit;screenlib")   # a benchmark drives the layer it measures
set(uses_demo "common;dos;kit;screenlib")
set(folders common dos kit screenlib savlint mpick plotq qlxxref bench demo)

# Host calls: qualified (::name or std::name) for the common names, bare for
# names nothing else uses.
set(host_qualified "open|close|read|write|pread|pwrite|lseek|unlink|stat|lstat|fstat|opendir|readdir|closedir|chdir|getcwd|mkdir|rmdir|rename|symlink|realpath|sigaction|signal|raise|kill|sigprocmask|tcsetattr|tcgetattr|isatty|poll|ioctl|fork|execv|execvp|posix_spawn|waitpid|getenv|setenv|unsetenv|_exit|dup|dup2|pipe|mkstemp|system|popen")
set(host_bare "sigaction|sigprocmask|sigemptyset|sigaddset|sigfillset|tcsetattr|tcgetattr|opendir|readdir|getenv|setenv|unsetenv|isatty|waitpid|posix_spawn[a-z_]*|execv[a-z]*|ioctl|fork")

file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/allowed_host_calls.txt" allowed_lines REGEX "^[^#]")
set(allowed "")
foreach(line IN LISTS allowed_lines)
  string(REGEX MATCH "^[^ \t]+" path "${line}")
  list(APPEND allowed "${path}")
endforeach()

set(breaches "")

function(check_file file rel)
  string(REGEX MATCH "^[^/]+" folder "${rel}")
  file(STRINGS "${file}" lines)
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/")
      set(used "${CMAKE_MATCH_1}")
      if(used IN_LIST folders AND NOT used IN_LIST uses_${folder})
        list(APPEND breaches "${rel}:${n}: ${folder}/ may not include ${used}/ headers")
      endif()
      continue()
    endif()
    if(folder STREQUAL "dos" OR folder STREQUAL "kit" OR rel IN_LIST allowed)
      continue()
    endif()
    # Comments and string literals say nothing about calls.
    string(REGEX REPLACE "//.*$" "" code "${line}")
    string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" code "${code}")
    if(code MATCHES "(^|[^A-Za-z0-9_:])(::|std::)(${host_qualified})[ \t]*\\("
       OR code MATCHES "(^|[^A-Za-z0-9_:.>])(${host_bare})[ \t]*\\(")
      string(STRIP "${code}" shown)
      string(REPLACE ";" "," shown "${shown}")   # a list item holds no ';'
      list(APPEND breaches "${rel}:${n}: calls the host outside dos/ and kit/: ${shown}")
    endif()
  endforeach()
  set(breaches "${breaches}" PARENT_SCOPE)
endfunction()

foreach(folder IN LISTS folders)
  file(GLOB_RECURSE srcs RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  foreach(rel IN LISTS srcs)
    check_file("${SOURCE_DIR}/${rel}" "${rel}")
  endforeach()
endforeach()
if(PLANT)
  check_file("${PLANT}" "${PLANT_AS}")
endif()

# The screen library's umbrella holds every header of the library.
file(GLOB lib_headers RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/screenlib/*.h")
file(READ "${SOURCE_DIR}/screenlib/screenlib.h" umbrella)
foreach(h IN LISTS lib_headers)
  if(NOT h STREQUAL "screenlib/screenlib.h" AND NOT umbrella MATCHES "#include \"${h}\"")
    list(APPEND breaches "screenlib/screenlib.h: does not include ${h}")
  endif()
endforeach()

if(breaches)
  list(LENGTH breaches count)
  foreach(b IN LISTS breaches)
    message("${b}")
  endforeach()
  message(FATAL_ERROR "layering: ${count} breach(es)")
endif()
message("layering: every folder keeps to its layer")
