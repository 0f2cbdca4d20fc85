# The libraries the program can do without. Each has a cache option
# DUBSORT_<NAME>: AUTO uses it when found, ON makes its absence an error (CI
# builds so), OFF leaves it out. Found through pkg-config, or failing that by
# its header and libraries. DUBSORT_<NAME>_TARGET is then the target to link,
# or empty; where it is empty the build says in one line what is left out.
#
# dubsort_optional_library(NAME DOC "..." MODULES m1 [m2...] HEADER h
#                          [LIBRARY l [l2...]] PACKAGE debian-package LEFT_OUT "...")
#
# MODULES are pkg-config names tried in turn; one written a+b+c stands for
# several that are all needed (FFmpeg's libavformat, libavcodec, libavutil).
function(dubsort_optional_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DOC;HEADER;PACKAGE;LEFT_OUT" "MODULES;LIBRARY")
  set(option DUBSORT_${name})
  set(${option} AUTO CACHE STRING "${arg_DOC}: AUTO, ON or OFF")
  set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
  set(target "")
  if(NOT ${option} STREQUAL "OFF")
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
      foreach(module IN LISTS arg_MODULES)
        string(MAKE_C_IDENTIFIER ${module} prefix)
        string(REPLACE "+" ";" wanted ${module})
        pkg_check_modules(${option}_PC_${prefix} QUIET IMPORTED_TARGET GLOBAL ${wanted})
        if(${option}_PC_${prefix}_FOUND)
          set(target PkgConfig::${option}_PC_${prefix})
          break()
        endif()
      endforeach()
    endif()
    if(NOT target)
      find_path(${option}_INCLUDE_DIR ${arg_HEADER})
      set(found ${${option}_INCLUDE_DIR})
      set(libraries "")
      foreach(library IN LISTS arg_LIBRARY)
        find_library(${option}_LIBRARY_${library} ${library})
        if(NOT ${option}_LIBRARY_${library})
          set(found "")
        endif()
        list(APPEND libraries ${${option}_LIBRARY_${library}})
      endforeach()
      if(found)
        add_library(dubsort_found_${name} INTERFACE)
        target_include_directories(dubsort_found_${name} INTERFACE ${${option}_INCLUDE_DIR})
        target_link_libraries(dubsort_found_${name} INTERFACE ${libraries})
        set(target dubsort_found_${name})
      endif()
    endif()
  endif()
  if(NOT target)
    if(${option} STREQUAL "ON")
      message(FATAL_ERROR "${option} is ON but it was not found (Debian: apt-get install ${arg_PACKAGE})")
    elseif(${option} STREQUAL "OFF")
      message(STATUS "${option}=OFF: ${arg_LEFT_OUT}")
    else()
      message(STATUS "${arg_PACKAGE} not found: ${arg_LEFT_OUT}")
    endif()
  endif()
  set(${option}_TARGET "${target}" PARENT_SCOPE)
endfunction()

dubsort_optional_library(TERMINFO DOC "Read the terminal's description with terminfo"
  MODULES tinfo ncursesw HEADER term.h LIBRARY tinfo PACKAGE libncurses-dev
  LEFT_OUT "every terminal is taken as an ECMA-48 one")
dubsort_optional_library(LIBCDIO DOC "Read CD drives and Nero images with libcdio"
  MODULES libcdio HEADER cdio/cdio.h LIBRARY cdio PACKAGE libcdio-dev
  LEFT_OUT "CD drives and Nero images left out")
# The decoders and TagLib are modules (src/modules): each is loaded when a
# file of its kind is first read, and a file whose module this build lacks
# is refused with the library's name.
dubsort_optional_library(SNDFILE DOC "Decode WAV, AIFF, FLAC and Ogg files with libsndfile"
  MODULES sndfile HEADER sndfile.h LIBRARY sndfile PACKAGE libsndfile1-dev
  LEFT_OUT "WAV, AIFF and Ogg files the program's own readers cannot measure are refused")
dubsort_optional_library(MPG123 DOC "Decode and measure MP3 files with libmpg123"
  MODULES libmpg123 HEADER mpg123.h LIBRARY mpg123 PACKAGE libmpg123-dev
  LEFT_OUT "MP3 files are refused")
dubsort_optional_library(FLAC DOC "Decode FLAC files and write FLAC recordings with libFLAC"
  MODULES flac HEADER FLAC/stream_decoder.h LIBRARY FLAC PACKAGE libflac-dev
  LEFT_OUT "FLAC files whose header gives no length are refused, and --record writes WAV only")
dubsort_optional_library(FFMPEG DOC "Decode and measure M4A, AAC, WavPack, APE and WMA files with FFmpeg"
  MODULES libavformat+libavcodec+libavutil HEADER libavformat/avformat.h LIBRARY avformat avcodec avutil
  PACKAGE "libavformat-dev libavcodec-dev" LEFT_OUT "M4A, AAC, WavPack, APE, WMA and FLAC-in-Ogg files are refused")
dubsort_optional_library(TAGLIB DOC "Read the tags of M4A, WavPack, APE and WMA files with TagLib"
  MODULES taglib HEADER taglib/tag.h LIBRARY tag PACKAGE libtag1-dev
  LEFT_OUT "M4A, WavPack, APE and WMA files are named by their file names")
dubsort_optional_library(PUGIXML DOC "Read XSPF playlists with pugixml"
  MODULES pugixml HEADER pugixml.hpp LIBRARY pugixml PACKAGE libpugixml-dev
  LEFT_OUT "XSPF playlists are refused")
dubsort_optional_library(JSON DOC "Write JSON plans with nlohmann/json"
  MODULES nlohmann_json HEADER nlohmann/json.hpp PACKAGE nlohmann-json3-dev
  LEFT_OUT "plans are written as plain text only")
dubsort_optional_library(SOXR DOC "Resample the side recordings with libsoxr"
  MODULES soxr HEADER soxr.h LIBRARY soxr PACKAGE libsoxr-dev
  LEFT_OUT "--record left out")
dubsort_optional_library(EBUR128 DOC "Measure loudness for --even-loudness with libebur128"
  MODULES libebur128 HEADER ebur128.h LIBRARY ebur128 PACKAGE libebur128-dev
  LEFT_OUT "--even-loudness left out")
dubsort_optional_library(CAIRO DOC "Draw J-cards with cairo and pango"
  MODULES pangocairo HEADER pango/pangocairo.h LIBRARY pangocairo-1.0 PACKAGE "libcairo2-dev libpango1.0-dev"
  LEFT_OUT "--card left out")
