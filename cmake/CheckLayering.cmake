# Fails when a source outside a qt/ folder includes Qt, the chart pack or a
# qt/ header. Every library exports the source root, so the compiler would
# not notice a core reaching up into the windows; this check does.
#
#   cmake -DROOT=<source root> -P cmake/CheckLayering.cmake
#
# Checked: the layers (shared, platform, analysis, prep) and their tests.
# analysis/app assembles the program's windows and is Qt by nature.
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayering: ROOT not given")
endif()

set(layers shared platform analysis prep tests)
set(sources "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  list(APPEND sources ${found})
endforeach()

set(offences "")
set(checked 0)
foreach(source IN LISTS sources)
  if(source MATCHES "(^|/)qt/" OR source MATCHES "^analysis/app/")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*[<\"](Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/[^>\"]*|qcustomplot[^>\"]*)[>\"]"
       OR line MATCHES "#[ \t]*include[ \t]*\"([^\"]*/)?qt/[^\"]*\"")
      string(STRIP "${line}" line)
      list(APPEND offences "${source}: ${line}")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "CheckLayering: no sources found under ${ROOT}")
endif()
if(offences)
  list(LENGTH offences n)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "${n} include(s) of Qt or of a qt/ header outside a qt/ folder:\n  ${text}")
endif()
message(STATUS "CheckLayering: ${checked} sources outside qt/ folders include no Qt")
