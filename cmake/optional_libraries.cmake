# The libraries the program can do without. Each has a cache option
# DUBSORT_<NAME>: AUTO uses it when found, ON makes its absence an error (CI
# builds so), OFF leaves it out. Found through pkg-config, or failing that by
# its header and library. DUBSORT_<NAME>_TARGET is then the target to link,
# or empty; where it is empty the build says in one line what is left out.
#
# dubsort_optional_library(NAME DOC "..." MODULES m1 [m2...] HEADER h
#                          [LIBRARY l] PACKAGE debian-package LEFT_OUT "...")
function(dubsort_optional_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DOC;HEADER;LIBRARY;PACKAGE;LEFT_OUT" "MODULES")
  set(option DUBSORT_${name})
  set(${option} AUTO CACHE STRING "${arg_DOC}: AUTO, ON or OFF")
  set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
  set(target "")
  if(NOT ${option} STREQUAL "OFF")
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
      foreach(module IN LISTS arg_MODULES)
        pkg_check_modules(${option}_PC_${module} QUIET IMPORTED_TARGET GLOBAL ${module})
        if(${option}_PC_${module}_FOUND)
          set(target PkgConfig::${option}_PC_${module})
          break()
        endif()
      endforeach()
    endif()
    if(NOT target)
      find_path(${option}_INCLUDE_DIR ${arg_HEADER})
      if(arg_LIBRARY)
        find_library(${option}_LIBRARY ${arg_LIBRARY})
      endif()
      if(${option}_INCLUDE_DIR AND (${option}_LIBRARY OR NOT arg_LIBRARY))
        add_library(dubsort_found_${name} INTERFACE)
        target_include_directories(dubsort_found_${name} INTERFACE ${${option}_INCLUDE_DIR})
        if(arg_LIBRARY)
          target_link_libraries(dubsort_found_${name} INTERFACE ${${option}_LIBRARY})
        endif()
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
dubsort_optional_library(SNDFILE DOC "Read WAV, AIFF, FLAC, Ogg and MP3 files with libsndfile"
  MODULES sndfile HEADER sndfile.h LIBRARY sndfile PACKAGE libsndfile1-dev
  LEFT_OUT "audio files are measured by TagLib alone, if at all")
dubsort_optional_library(TAGLIB DOC "Read M4A, WavPack, APE and WMA files and tags with TagLib"
  MODULES taglib HEADER taglib/tag.h LIBRARY tag PACKAGE libtag1-dev
  LEFT_OUT "M4A, WavPack, APE and WMA files and tags left out")
dubsort_optional_library(FLAC DOC "Read cue sheets embedded in FLAC files with libFLAC"
  MODULES flac HEADER FLAC/metadata.h LIBRARY FLAC PACKAGE libflac-dev
  LEFT_OUT "FLAC files with embedded cue sheets left out")
dubsort_optional_library(JSON DOC "Write JSON plans with nlohmann/json"
  MODULES nlohmann_json HEADER nlohmann/json.hpp PACKAGE nlohmann-json3-dev
  LEFT_OUT "plans are written as plain text only")
dubsort_optional_library(CAIRO DOC "Draw J-cards with cairo and pango"
  MODULES pangocairo HEADER pango/pangocairo.h LIBRARY pangocairo-1.0 PACKAGE "libcairo2-dev libpango1.0-dev"
  LEFT_OUT "--card left out")
