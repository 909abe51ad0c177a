# The install: both programs in every edition, add1 and the shipped files in
# one program folder (lib/belvaro), a launcher per program in bin that links
# to it, a menu entry per edition, the icons and the RRI file type; and the
# Debian package of all of it (cpack -G DEB).
#
# The programs find their folder through the link (/proc/self/exe), so the
# launchers are plain relative links. An installed program folder carries the
# mark ".installed": it belongs to the package manager, and every user, root
# too, works in a per-user folder seeded from it.

set(BELVARO_PROGRAM_DIR lib/belvaro)
set(BELVARO_ANALYSIS_EDITIONS belvaro-a belvaro-b belvaro-f belvaro)
set(BELVARO_PREP_EDITIONS tessina-a tessina-b tessina-f tessina tessina-k tessina-l)

install(TARGETS ${BELVARO_ANALYSIS_EDITIONS} ${BELVARO_PREP_EDITIONS} add1
        RUNTIME DESTINATION ${BELVARO_PROGRAM_DIR})
# Users' files only: the generators of the shipped files and the notes on
# them stay in the source tree (the examples' sources are in the copyright
# file).
install(DIRECTORY data/ DESTINATION ${BELVARO_PROGRAM_DIR}
        PATTERN "*.py" EXCLUDE PATTERN "README.md" EXCLUDE PATTERN "desktop" EXCLUDE)

set(staging ${CMAKE_BINARY_DIR}/install-files)
file(MAKE_DIRECTORY ${staging}/bin ${staging}/applications)
file(WRITE ${staging}/installed "${PROJECT_VERSION}\n")
install(FILES ${staging}/installed DESTINATION ${BELVARO_PROGRAM_DIR} RENAME .installed)

# One menu entry per edition: executable | name the program gives itself |
# generic name | icon. Edition 'a' opens RRI files from a file manager.
set(BELVARO_DESKTOP_ENTRIES
    "belvaro-a|Korv Analysis|Heart-rate variability of short human recordings|belvaro"
    "belvaro-b|Long-Term Korv Analysis|Heart-rate variability of long human recordings (Holter)|belvaro"
    "belvaro-f|Small Animal Korv Analysis|Heart-rate variability of rats and mice|belvaro"
    "belvaro|Small Animal LT-Korv Analysis|Heart-rate variability of long rat and mouse recordings|belvaro"
    "tessina-a|Korv File Preparation|R waves and RR files from human ECG recordings|tessina"
    "tessina-b|LT-Korv File Preparation|R waves and RR files from long human ECG recordings|tessina"
    "tessina-f|Small Animal Korv File Preparation|R waves and RR files from rat and mouse ECG recordings|tessina"
    "tessina|Small Animal LTKorv File Preparation|R waves and RR files from long rat and mouse ECG recordings|tessina"
    "tessina-k|Nodra File Preparation|R waves and RR files for Nodra|tessina"
    "tessina-l|Heart Rate Turbulence Analysis|Heart-rate turbulence after premature beats|tessina")
foreach(entry ${BELVARO_DESKTOP_ENTRIES})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 program)
  file(CREATE_LINK ../${BELVARO_PROGRAM_DIR}/${program} ${staging}/bin/${program} SYMBOLIC)
endforeach()
install(DIRECTORY ${staging}/bin/ DESTINATION bin)
# The menu entries name the launchers by their full path, which only the
# install knows (a session's PATH need not hold the prefix's bin).
install(CODE "set(BELVARO_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/data/desktop/program.desktop.in\")
set(BELVARO_DESKTOP_STAGING \"${staging}/applications\")
set(BELVARO_DESKTOP_ENTRIES \"${BELVARO_DESKTOP_ENTRIES}\")")
install(SCRIPT cmake/InstallDesktopEntries.cmake)
install(FILES data/desktop/belvaro.svg data/desktop/tessina.svg
        DESTINATION share/icons/hicolor/scalable/apps)
install(FILES data/desktop/belvaro-rri.xml DESTINATION share/mime/packages)

# The licence and the sources of the examples, and the history of the
# package, where Debian keeps them.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/packaging/changelog)
execute_process(COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/packaging/changelog
                OUTPUT_FILE ${staging}/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES packaging/copyright ${staging}/changelog.Debian.gz DESTINATION share/doc/belvaro)

# Debian package: under /usr, the shared libraries' packages found by
# dpkg-shlibdeps. The triggers of desktop-file-utils, shared-mime-info and the
# icon cache pick up the menu entries, the file type and the icons.
set(CPACK_PACKAGE_NAME belvaro)
set(CPACK_PACKAGE_VENDOR "Veltrasin")
set(CPACK_PACKAGE_CONTACT "Veltrasin <support@veltrasin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "heart-rate variability analysis (Belvaro) and ECG file preparation (Tessina)")
set(CPACK_PACKAGE_DESCRIPTION
    "Belvaro analyses the heart-rate variability of RR-interval recordings:
time-domain statistics, histogram, Poincare plot, trend, FFT,
autoregressive and Lomb spectra and time-frequency analysis, over the
whole recording or over time segments, with printed reports and a CSV
export of the results. Its four editions suit short and long (Holter)
human recordings and rat and mouse recordings.
Tessina prepares those files: it reads ECG recordings of many formats,
detects the R waves, lets the beats be corrected and writes the RR-interval
file. One edition analyses heart-rate turbulence after premature beats,
another prepares files for Nodra.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The first package of each version; packaging/changelog tells its history.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Opens help documents and the CZF paper in the desktop's viewer.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
