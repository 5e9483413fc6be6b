# The planted includes the check must find itself: these files see the whole
# tree as their include root.
set_source_files_properties(planted_include_relative.cpp planted_include_root.cpp
  PROPERTIES INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}")
# Host calls under their fortified names.
set_source_files_properties(planted_fortified.cpp
  PROPERTIES COMPILE_OPTIONS "-O2;-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2")
