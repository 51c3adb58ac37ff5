# Project-wide compile settings, applied through one interface target that every layer links.
add_library(snipdrop_options INTERFACE)
target_compile_options(snipdrop_options INTERFACE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  -Wnon-virtual-dtor -Wno-unused-parameter -Wno-missing-field-initializers)
target_compile_definitions(snipdrop_options INTERFACE GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL)
if(SNIPDROP_WERROR)
  target_compile_options(snipdrop_options INTERFACE -Werror)
endif()
if(SNIPDROP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SNIPDROP_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Every library gets the coverage the fuzzer steers by; the fuzz executables link libFuzzer.
  # Clang 14 cannot emit the function-type check together with coverage for inline functions
  # ("Cannot represent a difference across sections"), so that one check is left out.
  target_compile_options(snipdrop_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(snipdrop_options INTERFACE -fsanitize=address,undefined)
elseif(SNIPDROP_SANITIZE)
  target_compile_options(snipdrop_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(snipdrop_options INTERFACE -fsanitize=address,undefined)
endif()

# Helper for module folders: adds sources to a layer target only when the file list is non-empty.
function(snipdrop_test name)
  # snipdrop_test(<name> SOURCES ... LIBS ...)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main snipdrop_options)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "SNIPDROP_SOURCE_DIR=${CMAKE_SOURCE_DIR};SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null" TIMEOUT 600)
endfunction()

add_custom_target(snipdrop_layer_check
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
  COMMENT "Checking that lower layers do not include higher ones" VERBATIM)
