# The layering check on its fixture tree: it must fail, and name every
# offence of the fixture's expected.txt and no other.
#
#   cmake -DFIXTURE=<fixture root> -DWORK=<scratch folder> -P cmake/TestLayering.cmake
#
# The table's own loop lines concern the real tree: the fixture does not
# hold those loops, so their "is gone" lines are passed over here.
cmake_minimum_required(VERSION 3.25)
if(NOT FIXTURE OR NOT WORK)
  message(FATAL_ERROR "TestLayering: FIXTURE and WORK must be given")
endif()
set(report "${WORK}/layering-fixture-offences.txt")
file(REMOVE "${report}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -DREPORT=${report}
          -P ${CMAKE_CURRENT_LIST_DIR}/CheckLayering.cmake
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "TestLayering: the check passed on the fixture tree")
endif()
if(NOT EXISTS "${report}")
  message(FATAL_ERROR "TestLayering: the check stopped before naming offences:\n${err}")
endif()

file(STRINGS "${FIXTURE}/expected.txt" expected REGEX "^[^#]")
file(STRINGS "${report}" found)
list(FILTER found EXCLUDE REGEX ": the loop .* is gone: remove its line$")
set(missing ${expected})
list(REMOVE_ITEM missing ${found})
set(extra ${found})
list(REMOVE_ITEM extra ${expected})
if(missing OR extra)
  list(JOIN missing "\n  " m)
  list(JOIN extra "\n  " x)
  message(FATAL_ERROR "TestLayering: offences not named:\n  ${m}\nnamed but not expected:\n  ${x}")
endif()
list(LENGTH expected n)
message(STATUS "TestLayering: the check names each of the fixture's ${n} offences")
