# SPDX-License-Identifier: GPL-3.0-or-later
# Encodes the pictures demoart drew: each line of PNGDIR/pictures.txt names a
# file under OUTDIR and its coding, and PNGDIR holds that name with ".png".
# cmake -DCLI=quorvane-cli -DPNGDIR=DIR -DOUTDIR=DIR -P encode.cmake
file(STRINGS ${PNGDIR}/pictures.txt _lines)
file(MAKE_DIRECTORY ${OUTDIR})
foreach(_line IN LISTS _lines)
  separate_arguments(_words UNIX_COMMAND "${_line}")
  list(GET _words 0 _name)
  list(GET _words 1 _coding)
  execute_process(COMMAND ${CLI} encode ${PNGDIR}/${_name}.png --coding ${_coding} -o ${OUTDIR}/${_name}
    RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "encoding ${_name} failed")
  endif()
  message(STATUS "${_name} (${_coding})")
endforeach()
