# Renders every man page in PAGE_DIR with groff's warnings on, and reads its NAME line as
# the whatis database does: any warning, or a NAME line that cannot be read, fails.
#   cmake -DPAGE_DIR=doc -DMAN=/usr/bin/man -DLEXGROG=/usr/bin/lexgrog -P check_man_pages.cmake
file(GLOB pages "${PAGE_DIR}/*.[1-9]")
if(NOT pages)
  message(FATAL_ERROR "no man pages in ${PAGE_DIR}")
endif()
foreach(page IN LISTS pages)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 ${MAN} --warnings -E UTF-8 -l ${page}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    # A status line as it stands: CMake wraps an error's text at its width, and the system's
    # warning names the page by its whole path, however long.
    get_filename_component(name "${page}" NAME)
    message(STATUS "${name}: man --warnings (exit status ${status}):\n${warnings}")
    message(FATAL_ERROR "${name} does not render without a warning")
  endif()
  execute_process(COMMAND ${LEXGROG} ${page} RESULT_VARIABLE status OUTPUT_VARIABLE whatis
    ERROR_VARIABLE whatis)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${page}: lexgrog cannot read its NAME line: ${whatis}")
  endif()
  message(STATUS "${whatis}")
endforeach()
