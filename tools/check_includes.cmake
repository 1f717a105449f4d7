# Fails on any include between the folders of src/ that points against the one-way order below.
# Run by ctest; by hand: cmake -DSRC=src -P tools/check_includes.cmake
#
# A folder may include its own headers and those of the folders listed before it, never one
# listed after it: there are no exceptions, so no folder reaches, directly or through others, a
# folder that reaches it back. A room that must call up declares the call as an interface in its
# own room or below (core/GameFlow.h, chain/ChainFinale.h) and the room above implements it. The
# engine (platform) includes only itself, and its internal/ headers are for the engine and the
# app's backends alone. Quoted, angle-bracket and relative ("../room/...") includes all count.
if(NOT DEFINED SRC)
  message(FATAL_ERROR "pass -DSRC=<path to src>")
endif()

# Lowest first. The collector is a service of its own: it includes nothing of the game, and the
# game's uploader includes only its wire format.
set(order collector platform vocab data core services runner chain finale ui shop game app)

get_filename_component(SRC "${SRC}" ABSOLUTE)
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(bad "")
foreach(f IN LISTS files)
  string(REGEX MATCH "^[^/]+" from_room "${f}")
  list(FIND order "${from_room}" from_rank)
  if(from_rank LESS 0)
    string(APPEND bad "\n  ${f}: folder '${from_room}' has no place in the order; add it")
    continue()
  endif()
  get_filename_component(dir "${SRC}/${f}" DIRECTORY)
  file(STRINGS ${SRC}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*" "\\1" inc "${line}")
    if(inc MATCHES "^\\.\\.?/")
      # Relative to the including file: name it from src/ like the others.
      get_filename_component(target "${inc}" ABSOLUTE BASE_DIR "${dir}")
      file(RELATIVE_PATH inc "${SRC}" "${target}")
      if(inc MATCHES "^\\.\\./")
        continue()  # outside src/
      endif()
    endif()
    string(REGEX MATCH "^[^/]+" to_room "${inc}")
    list(FIND order "${to_room}" to_rank)
    if(to_rank LESS 0 OR NOT inc MATCHES "/")
      continue()  # a header beside the file, or not one of ours
    endif()
    if(inc MATCHES "^platform/internal/" AND NOT from_room STREQUAL "platform"
       AND NOT f MATCHES "^app/backends/")
      string(APPEND bad "\n  ${f} includes ${inc}: engine internals")
    elseif(to_rank GREATER from_rank)
      string(APPEND bad "\n  ${f} includes ${inc}: ${to_room} sits above ${from_room}")
    endif()
  endforeach()
endforeach()

if(bad)
  message(FATAL_ERROR "includes against the one-way order (${order}):${bad}")
endif()
list(LENGTH files count)
message(STATUS "one-way includes: ${count} files ok")
