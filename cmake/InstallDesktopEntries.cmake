# Run at install time (cmake --install, cpack): writes a menu entry per
# edition that starts the launcher by its full path under the prefix of this
# install, and installs it. Set by cmake/Install.cmake:
#   BELVARO_DESKTOP_TEMPLATE  data/desktop/program.desktop.in
#   BELVARO_DESKTOP_STAGING   a folder of the build for the written entries
#   BELVARO_DESKTOP_ENTRIES   executable|name|comment|icon, one per edition

# A string value of a desktop entry: a backslash is written doubled.
function(desktop_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# One argument of Exec: quoted when it holds a character the entry's
# command-line rules reserve; a literal '%' is written doubled.
function(desktop_exec_argument text out)
  if(NOT text MATCHES "^[-A-Za-z0-9/._+,=@:]+$")
    foreach(c "\\" "\"" "`" "$")
      string(REPLACE "${c}" "\\${c}" text "${text}")
    endforeach()
    set(text "\"${text}\"")
  endif()
  desktop_string("${text}" text)
  string(REPLACE "%" "%%" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(bin "${CMAKE_INSTALL_PREFIX}/bin")
file(MAKE_DIRECTORY "${BELVARO_DESKTOP_STAGING}")
set(written)
foreach(entry ${BELVARO_DESKTOP_ENTRIES})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 DESKTOP_PROGRAM)
  list(GET fields 1 DESKTOP_NAME)
  list(GET fields 2 DESKTOP_COMMENT)
  list(GET fields 3 DESKTOP_ICON)
  desktop_exec_argument("${bin}/${DESKTOP_PROGRAM}" DESKTOP_EXEC)
  desktop_string("${bin}/${DESKTOP_PROGRAM}" DESKTOP_TRYEXEC)
  if(DESKTOP_ICON STREQUAL "belvaro")
    set(DESKTOP_GENERIC "Heart-Rate Variability Analysis")
    string(APPEND DESKTOP_EXEC " %f")
  else()
    set(DESKTOP_GENERIC "ECG File Preparation")
  endif()
  if(DESKTOP_PROGRAM STREQUAL "belvaro-a")
    set(DESKTOP_MIME "MimeType=application/x-belvaro-rri;")
  else()
    set(DESKTOP_MIME "")
  endif()
  configure_file("${BELVARO_DESKTOP_TEMPLATE}"
                 "${BELVARO_DESKTOP_STAGING}/${DESKTOP_PROGRAM}.desktop" @ONLY)
  list(APPEND written "${BELVARO_DESKTOP_STAGING}/${DESKTOP_PROGRAM}.desktop")
endforeach()
file(INSTALL ${written} DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
