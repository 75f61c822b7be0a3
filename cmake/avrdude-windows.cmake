# avrdude for Windows, built by us from Debian's source package of the Linux
# package's version with the mingw-w64 toolchain of a triplet (see
# avrdude-windows/build-avrdude.sh):
#   quorvel_avrdude_windows(TARGET TRIPLET triplet DESTINATION folder)
# adds TARGET, which puts avrdude.exe, avrdude.conf, COPYING and source/ into
# folder. The result is kept in QUORVEL_AVRDUDE_CACHE, by default the user's
# cache folder (${XDG_CACHE_HOME:-~/.cache}/quorvel), one folder per version
# and triplet: a clean or new build tree copies it from there, neither
# fetching nor compiling it again.
set(QUORVEL_AVRDUDE_VERSION 7.1+dfsg-3)
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(default_cache "$ENV{XDG_CACHE_HOME}/quorvel")
else()
  set(default_cache "$ENV{HOME}/.cache/quorvel")
endif()
set(QUORVEL_AVRDUDE_CACHE "${default_cache}" CACHE PATH "where the avrdude built for Windows is kept between builds")
unset(default_cache)

function(quorvel_avrdude_windows target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TRIPLET;DESTINATION" "")
  if(NOT ARG_TRIPLET OR NOT ARG_DESTINATION)
    message(FATAL_ERROR "quorvel_avrdude_windows: TRIPLET and DESTINATION are needed")
  endif()
  set(script ${PROJECT_SOURCE_DIR}/cmake/avrdude-windows/build-avrdude.sh)
  set(files ${ARG_DESTINATION}/avrdude.exe ${ARG_DESTINATION}/avrdude.conf ${ARG_DESTINATION}/COPYING)
  add_custom_command(
    OUTPUT ${files}
    COMMAND bash ${script} ${QUORVEL_AVRDUDE_VERSION} ${ARG_TRIPLET} ${QUORVEL_AVRDUDE_CACHE} ${ARG_DESTINATION}
    DEPENDS ${script}
    COMMENT "avrdude ${QUORVEL_AVRDUDE_VERSION} for ${ARG_TRIPLET}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${files})
  set_target_properties(${target} PROPERTIES AVRDUDE_FOLDER ${ARG_DESTINATION})
endfunction()
