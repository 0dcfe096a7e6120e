# The instruction set of every kernel file, listed by level, and each level's flags.
# quorvel_object_library compiles each listed file with its level's flags and nothing
# else; every other file is compiled for the baseline. The configure step fails for a
# listed file that does not exist, and for a file named for a level (*_sse2.cpp,
# *_avx2.cpp, *_avx512.cpp) that is in no list or in another level's. A new kernel file
# is one line in its level's list.
set(QUORVEL_INSTRUCTION_SETS SSE2 AVX2 AVX512)

set(QUORVEL_SSE2_FLAGS -msse2)
set(QUORVEL_SSE2_SOURCES
  image/copy_row_sse2.cpp
  composite/composite_row_sse2.cpp
  resample/resample_row_sse2.cpp)

# The AVX2 level is reached only where FMA is present too (src/cpu/).
set(QUORVEL_AVX2_FLAGS -mavx2 -mfma)
set(QUORVEL_AVX2_SOURCES
  image/copy_row_avx2.cpp
  composite/composite_row_avx2.cpp
  resample/blend_from_cells_avx2.cpp
  resample/blend_from_pixels_avx2.cpp
  resample/point_sampling_avx2.cpp)

# The AVX-512 level is reached only where F, BW and VL come with AVX2 and FMA.
set(QUORVEL_AVX512_FLAGS -mavx512f -mavx512bw -mavx512vl -mavx2 -mfma)
set(QUORVEL_AVX512_SOURCES
  resample/blend_from_cells_avx512.cpp
  resample/blend_from_pixels_avx512.cpp)

foreach(set IN LISTS QUORVEL_INSTRUCTION_SETS)
  foreach(source IN LISTS QUORVEL_${set}_SOURCES)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${source})
      message(FATAL_ERROR "src/${source} is listed in QUORVEL_${set}_SOURCES (cmake/instruction_sets.cmake) "
        "but does not exist")
    endif()
  endforeach()
endforeach()

# quorvel_instruction_set(SOURCE OUT): the instruction set that SOURCE, a path below
# src/, is listed under, or "" for the baseline.
function(quorvel_instruction_set source out)
  set(listed "")
  foreach(set IN LISTS QUORVEL_INSTRUCTION_SETS)
    if(source IN_LIST QUORVEL_${set}_SOURCES)
      if(listed)
        message(FATAL_ERROR "src/${source} is listed for both ${listed} and ${set} (cmake/instruction_sets.cmake)")
      endif()
      set(listed ${set})
    endif()
  endforeach()
  string(TOUPPER "${source}" upper)
  if(upper MATCHES "_(SSE2|AVX2|AVX512)\\.CPP$" AND NOT CMAKE_MATCH_1 STREQUAL listed)
    if(listed)
      set(where "is listed in QUORVEL_${listed}_SOURCES")
    else()
      set(where "is in no level's list")
    endif()
    message(FATAL_ERROR "src/${source} is named for the ${CMAKE_MATCH_1} level but ${where}: list it in "
      "QUORVEL_${CMAKE_MATCH_1}_SOURCES (cmake/instruction_sets.cmake)")
  endif()
  set(${out} ${listed} PARENT_SCOPE)
endfunction()
