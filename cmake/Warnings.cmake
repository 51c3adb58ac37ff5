# Project-wide compile settings, applied through one interface target that every layer links:
# snipdrop_options (the flags of snipdrop_flags below, and the JSON instantiations built once).
add_library(snipdrop_flags INTERFACE)
target_compile_options(snipdrop_flags INTERFACE -Wall -Wextra -Wpedantic $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  -Wnon-virtual-dtor -Wno-unused-parameter -Wno-missing-field-initializers)
target_compile_definitions(snipdrop_flags INTERFACE GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL)
if(SNIPDROP_WERROR)
  target_compile_options(snipdrop_flags INTERFACE -Werror)
endif()
if(SNIPDROP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SNIPDROP_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Every library gets the coverage the fuzzer steers by; the fuzz executables link libFuzzer.
  # Clang 14 cannot emit the function-type check together with coverage for inline functions
  # ("Cannot represent a difference across sections"), so that one check is left out.
  target_compile_options(snipdrop_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize=function -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(snipdrop_flags INTERFACE -fsanitize=address,undefined)
elseif(SNIPDROP_SANITIZE)
  # A target with the property SNIPDROP_UNSANITIZED set compiles its own sources without the
  # sanitizers (it still links their runtime, for the libraries it uses): see SNIPDROP_BENCH_SANITIZE.
  target_compile_options(snipdrop_flags INTERFACE
    $<$<NOT:$<BOOL:$<TARGET_PROPERTY:SNIPDROP_UNSANITIZED>>>:-fsanitize=address,undefined;-fno-omit-frame-pointer;-fno-sanitize-recover=undefined>)
  target_link_options(snipdrop_flags INTERFACE -fsanitize=address,undefined)
endif()

# nlohmann::json is header-only: every file that parses or writes JSON would instantiate and
# optimise the same parser, writer and value code again (under the sanitizers, most of such a
# file's compile time). cmake/include/nlohmann/json.hpp, found first for <nlohmann/json.hpp>,
# declares those instantiations extern; snipdrop_json compiles them once.
# That pays off where many files use JSON; a build of a few targets that use little of it (the
# fuzz targets) is quicker with SNIPDROP_JSON_ONCE=OFF, every file compiling what it uses.
option(SNIPDROP_JSON_ONCE "Compile nlohmann::json's instantiations once (snipdrop_json)" ON)
add_library(snipdrop_options INTERFACE)
target_link_libraries(snipdrop_options INTERFACE snipdrop_flags)
if(SNIPDROP_JSON_ONCE)
  add_library(snipdrop_json STATIC cmake/json/JsonInstances.cpp cmake/json/JsonCodecInstances.cpp)
  target_include_directories(snipdrop_json SYSTEM BEFORE PUBLIC ${PROJECT_SOURCE_DIR}/cmake/include)
  target_link_libraries(snipdrop_json PUBLIC nlohmann_json::nlohmann_json PRIVATE snipdrop_flags)
  target_link_libraries(snipdrop_options INTERFACE snipdrop_json)
endif()

# snipdrop_compiled_targets(<dir> <out>): the targets defined in <dir> and below it that compile
# sources (executables and static, shared and object libraries).
function(snipdrop_compiled_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(compiled "")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
      list(APPEND compiled ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    snipdrop_compiled_targets(${sub} sub_targets)
    list(APPEND compiled ${sub_targets})
  endforeach()
  set(${out} ${compiled} PARENT_SCOPE)
endfunction()

option(SNIPDROP_TEST_PCH "Test executables compile gtest.h once, as a precompiled header" ON)

# Helper for module folders: adds sources to a layer target only when the file list is non-empty.
function(snipdrop_test name)
  # snipdrop_test(<name> SOURCES ... LIBS ...)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main snipdrop_options)
  # Parsing gtest.h is about two seconds of every test file's compile under the sanitizers: each
  # test executable parses it once, into a precompiled header its files start from.
  if(SNIPDROP_TEST_PCH)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "SNIPDROP_SOURCE_DIR=${CMAKE_SOURCE_DIR};SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null" TIMEOUT 600)
endfunction()

add_custom_target(snipdrop_layer_check
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
  COMMENT "Checking that lower layers do not include higher ones" VERBATIM)
