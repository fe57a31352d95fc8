# Install step of the Windows archives: the manual pages that the rules before it installed
# become plain text files at the top (talvek.1 as talvek.txt), and the documents there
# (README.md, LICENSE) become .txt files; all with CR LF line ends. The JSON schema stays as
# it is, for programs. The install manifest names the text files instead.
#   groff: the groff program
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(installed "")
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  get_filename_component(name "${file}" NAME)
  cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" OUTPUT_VARIABLE relative)
  cmake_path(NORMAL_PATH relative)
  if(file MATCHES "/man/man[0-9][^/]*/[^/]+$")
    # ASCII without overstrikes and without hyphenation, for any text viewer.
    execute_process(COMMAND "${groff}" -t -man -Tascii -P-cbou -rHY=0 "$ENV{DESTDIR}${file}"
      OUTPUT_VARIABLE text RESULT_VARIABLE failed)
    string(REGEX REPLACE "\\.[^.]*$" "" name "${name}")
  elseif(relative STREQUAL name AND NOT name MATCHES "\\.(exe|dll|txt|json)$")
    file(READ "$ENV{DESTDIR}${file}" text)
    set(failed 0)
    string(REGEX REPLACE "\\.md$" "" name "${name}")
  else()
    list(APPEND installed "${file}")
    continue()
  endif()
  if(failed)
    message(FATAL_ERROR "groff ${file} failed")
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(REMOVE "$ENV{DESTDIR}${file}")
  file(WRITE "${prefix}/${name}.txt" "${text}")
  message(STATUS "As text: ${prefix}/${name}.txt")
  list(APPEND installed "${CMAKE_INSTALL_PREFIX}/${name}.txt")
endforeach()
# The folders that held the manual pages, when nothing else is left in them.
file(GLOB_RECURSE left LIST_DIRECTORIES false "${prefix}/share/*")
if(NOT left)
  file(REMOVE_RECURSE "${prefix}/share")
endif()
set(CMAKE_INSTALL_MANIFEST_FILES "${installed}")
