# The packages, made by CPack from the install rules: `cpack -G DEB` in a release build
# directory on Debian, `cpack -G ZIP` in a Windows one. Included last, so that its install
# steps run after every other one.

set(TALVEK_MAINTAINER "The TALVEK developers <talvek@example.org>" CACHE STRING
  "Maintainer of the packages, as Name <address>")
set(TALVEK_HOMEPAGE "https://talvek.example.org/" CACHE STRING "Home page named by the packages")

set(CPACK_PACKAGE_NAME talvek)
set(CPACK_PACKAGE_VENDOR "The TALVEK developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TALVEK_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL ${TALVEK_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "traffic report of the file echoes of an ALLFIX FidoNet system")
# Lines as they appear in the package's description, at most 80 columns with its indent.
set(CPACK_PACKAGE_DESCRIPTION [[
TALVEK reads the area list and the transfer history of the ALLFIX file-echo
processor (FAREAS.FIX, STATFILE.FIX and STATFILE.IDX) and writes a plain-text
report: which file echoes carried how many files and kilobytes, and which
systems sent and received them, over a week, a month, a year or any dates
given. It never writes to ALLFIX's files.

The report is in fixed columns with CR LF line ends, ready to be posted in an
echo or read by scripts. It is appended to a file, replaces it, or goes to
standard output; run talvek from cron for a weekly or monthly report.

talvek-mkdata writes ALLFIX data files, for trying the report without an
ALLFIX installation.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(UNIX)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # The copyright file in Debian's machine-readable form, its licence text taken from LICENSE.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" talvek_copyright "${license}")
  set(talvek_copyright ${CMAKE_MATCH_1})
  string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" license "${license}")
  string(REGEX REPLACE "\n+$" "" license "${license}")
  string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " license "${license}")
  set(talvek_license " ${license}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
    ${PROJECT_BINARY_DIR}/generated/copyright @ONLY)

  install(FILES ${PROJECT_BINARY_DIR}/generated/copyright README.md
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES packaging/debian/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR}
    RENAME changelog.Debian)

  # Debian wants manual pages and documents gzipped (all but the copyright file); this step
  # compresses whatever the rules before it installed there, so a new page needs only its
  # install() line.
  find_program(TALVEK_GZIP gzip REQUIRED)
  install(CODE "set(gzip \"${TALVEK_GZIP}\")
    set(docdir \"${CMAKE_INSTALL_DOCDIR}\")")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/gzip_installed.cmake)
endif()

if(WIN32)
  # The Windows archives (cpack -G ZIP): the programs at the top beside README.txt,
  # LICENSE.txt and each manual page as text, all with CR LF line ends.
  find_program(TALVEK_GROFF groff REQUIRED)
  install(FILES README.md LICENSE DESTINATION .)
  install(CODE "set(groff \"${TALVEK_GROFF}\")")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/windows_texts.cmake)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME talvek-${PROJECT_VERSION}-win64)
  else()
    set(CPACK_PACKAGE_FILE_NAME talvek-${PROJECT_VERSION}-win32)
  endif()
endif()

if(TALVEK_BUILD_TESTS)
  # The documents that name the release follow the version; the check also proves that it
  # catches one that lags behind.
  set(check_versions ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DRELEASE=${CPACK_DEBIAN_PACKAGE_RELEASE} -P ${PROJECT_SOURCE_DIR}/cmake/check_versions.cmake)
  add_test(NAME Versions.DocumentsNameTheBuildVersion
    COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION} ${check_versions})
  add_test(NAME Versions.ALaggingDocumentFails COMMAND ${CMAKE_COMMAND} -DVERSION=9.99 ${check_versions})
  set_tests_properties(Versions.ALaggingDocumentFails PROPERTIES
    PASS_REGULAR_EXPRESSION "NEWS: the newest entry is \"TALVEK [^\"]*\", not TALVEK 9.99")
endif()

include(CPack)
