# Included right after project() (CMAKE_PROJECT_INCLUDE) by the install test:
# with BELVARO_TEST_NEXT_VERSION on, the build is the next version of the
# project (its patch number one higher), everything else the same.
if(BELVARO_TEST_NEXT_VERSION)
  math(EXPR patch "${PROJECT_VERSION_PATCH} + 1")
  set(version "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${patch}")
  foreach(prefix PROJECT CMAKE_PROJECT ${PROJECT_NAME})
    set(${prefix}_VERSION "${version}")
    set(${prefix}_VERSION_PATCH "${patch}")
  endforeach()
endif()
