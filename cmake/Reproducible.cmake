# Two builds of the same sources give the same bytes, in whatever folders
# and at whatever time they are made, so that anyone can check a released
# executable against the sources by building it again.

# No link time in the PE header (the field reads 0).
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()

# No build paths in the objects (assertion texts, debug information). Debug
# builds keep theirs for the debugger. The build folder may lie inside the
# source folder: its mapping comes last, so the compiler tries it first.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>")
endif()

# Archives without member times, owners or modes, whatever the default of
# the binutils at hand.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
endforeach()
