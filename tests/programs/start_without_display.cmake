# A program started where no graphical display is set, as from a text
# console or over ssh without -X: "--version" answers without one; any other
# start says in one line that one is needed and ends with 1 (Qt would abort).
# cmake -DPROGRAM=<path> -DVERSION_LINE=<line> -P start_without_display.cmake
get_filename_component(name "${PROGRAM}" NAME)
set(bare ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM)

execute_process(COMMAND ${bare} ${PROGRAM} --version
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR NOT out STREQUAL "${VERSION_LINE}\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "${name} --version: ended with ${code}, said [${out}] and [${err}]")
endif()

set(line "${name}: a graphical display (X11 or Wayland) is needed, and none is set (DISPLAY and WAYLAND_DISPLAY are empty).\n")
foreach(arguments "" "some.rri")
  execute_process(COMMAND ${bare} ${PROGRAM} ${arguments}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT code EQUAL 1 OR NOT out STREQUAL "" OR NOT err STREQUAL line)
    message(FATAL_ERROR "${name} ${arguments}: ended with ${code}, said [${out}] and [${err}]")
  endif()
endforeach()

# A display that is set but cannot be opened (a stale DISPLAY over ssh, a
# platform named that does not exist or cannot run here) ends the start with
# a line that names what is set, and Qt's own reason after it. Each case: the
# variables set, what the line names, a word of the reason.
set(head "${name}: a graphical display (X11 or Wayland) is needed, and the one set cannot be used")
foreach(case
    "DISPLAY=:25999|DISPLAY \":25999\"|:25999"
    "QT_QPA_PLATFORM=bogus|QT_QPA_PLATFORM \"bogus\"|\"bogus\""
    "QT_QPA_PLATFORM=xcb|QT_QPA_PLATFORM \"xcb\"|\"xcb\"")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 setting)
  list(GET case 1 named)
  list(GET case 2 reason)
  execute_process(COMMAND ${bare} ${setting} ${PROGRAM}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "\n" end)
  if(end LESS 0)
    set(end 0)
  endif()
  string(SUBSTRING "${err}" 0 ${end} first)
  string(SUBSTRING "${err}" ${end} -1 rest)
  string(FIND "${rest}" "${reason}" found)
  if(NOT code EQUAL 1 OR NOT out STREQUAL "" OR NOT first STREQUAL "${head} (${named})."
     OR found LESS 0)
    message(FATAL_ERROR "${name} with ${setting}: ended with ${code}, said [${out}] and [${err}]")
  endif()
endforeach()
