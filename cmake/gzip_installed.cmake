# Install step: gzips the manual pages and the documents (all but the copyright file) that the
# rules before it installed, and names the .gz files in the install manifest instead (which
# holds the paths without DESTDIR).
#   gzip: the gzip program; docdir: the documents' folder below the prefix
set(installed "")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  if(NOT file MATCHES "\\.gz$" AND
     (file MATCHES "/man/man[0-9][^/]*/[^/]+$" OR
      (file MATCHES "/${docdir}/[^/]+$" AND NOT file MATCHES "/copyright$")))
    # -n keeps the name and time out of the header, so that packages are reproducible.
    execute_process(COMMAND "${gzip}" -9nf "$ENV{DESTDIR}${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip ${file} failed")
    endif()
    message(STATUS "Compressed: $ENV{DESTDIR}${file}.gz")
    string(APPEND file ".gz")
  endif()
  list(APPEND installed "${file}")
endforeach()
set(CMAKE_INSTALL_MANIFEST_FILES "${installed}")
