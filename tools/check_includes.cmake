# Fails on any include between the folders of src/ that points against the one-way order below.
# Run by ctest; by hand: cmake -DSRC=src -P tools/check_includes.cmake
#
# A folder may include its own headers and those of the folders listed before it. The engine
# (platform) includes only itself, and its internal/ headers are for the engine and the app's
# backends alone. The few upward calls the game's design makes are allowed by name, each from
# the one file that makes it.
if(NOT DEFINED SRC)
  message(FATAL_ERROR "pass -DSRC=<path to src>")
endif()

# Lowest first. The collector is a service of its own: it includes nothing of the game, and the
# game's uploader includes only its wire format.
set(order collector platform vocab data core services runner chain finale ui game app)

# "from-file|included-header": the named upward calls.
set(upward
  # The chain's way up: the phase, the scene parts the controller wired, the finish calling
  # GameEnd and a failing finish calling GameOver.
  "chain/ChainFlow.cpp|game/GameManager.h"
  # The runner's way up: the track loader, the chain's front for the progress bar, the heart
  # counter the finale hangs the camera and the companion on, and the progress bar itself.
  "runner/RunnerFlow.cpp|game/GameManager.h"
  "runner/RunnerFlow.cpp|chain/Lip.h"
  "runner/RunnerFlow.cpp|chain/ModelList.h"
  "runner/RunnerFlow.cpp|chain/Sign.h"
  "runner/RunnerFlow.cpp|ui/PlayUI.h"
  # The finish hands the chain to its finale (the staged endings, the finale's report).
  "chain/ModelList.cpp|finale/End_1.h"
  "chain/ModelList.cpp|finale/End_2.h"
  "chain/ModelList.cpp|finale/FinaleReport.h"
  # A finale hands its result to the screens.
  "finale/WinHandOver.cpp|ui/PlayUI.h"
  "finale/WinHandOver.cpp|game/GameManager.h"
  # Ad pacing asks the controller for the interstitial door and the result panels' state;
  # analytics reads the level being played.
  "services/AdsManager.cpp|game/GameManager.h"
  "services/AdsManager.cpp|ui/PlayUI.h"
  "services/SDKManager.cpp|game/GameManager.h"
  # The launch scene starts the ad and analytics services.
  "data/Prepare.cpp|services/SDKManager.h"
  # The screens' buttons call the controller (start, pay, next level, retry).
  "ui/UIFlow.cpp|game/GameManager.h"
)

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
  file(STRINGS ${SRC}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
    string(REGEX MATCH "^[^/]+" to_room "${inc}")
    list(FIND order "${to_room}" to_rank)
    if(to_rank LESS 0)
      continue()  # a header beside the file, or not one of ours
    endif()
    if(inc MATCHES "^platform/internal/" AND NOT from_room STREQUAL "platform"
       AND NOT f MATCHES "^app/backends/")
      string(APPEND bad "\n  ${f} includes ${inc}: engine internals")
    elseif(to_rank GREATER from_rank)
      list(FIND upward "${f}|${inc}" named)
      if(named LESS 0)
        string(APPEND bad "\n  ${f} includes ${inc}: ${to_room} sits above ${from_room}")
      endif()
    endif()
  endforeach()
endforeach()

if(bad)
  message(FATAL_ERROR "includes against the one-way order (${order}):${bad}")
endif()
list(LENGTH files count)
message(STATUS "one-way includes: ${count} files ok")
