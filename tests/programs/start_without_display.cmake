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

# A display that is set but cannot be opened (a stale DISPLAY over ssh) ends
# the start in one line too.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
  DISPLAY=:25999 ${PROGRAM}
  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(line "${name}: a graphical display (X11 or Wayland) is needed, and the one set cannot be used (DISPLAY \":25999\", WAYLAND_DISPLAY \"\").\n")
if(NOT code EQUAL 1 OR NOT out STREQUAL "" OR NOT err STREQUAL line)
  message(FATAL_ERROR "${name} with DISPLAY :25999: ended with ${code}, said [${out}] and [${err}]")
endif()
