# Code that the test runs spend little of their time in: the service layer, the platform SDK
# stand-ins, networking and the development backend. The CI build compiles it with
# SNIPDROP_COLD_COMPILE_OPTIONS (scripts/test.sh: -O0, about a third less compile time under the
# sanitizers); the level checker and the scenario tests spend their time in the engine's core,
# physics, rope and template loading, which keep the build type's flags. New files in these
# folders are covered without further ado.
set(SNIPDROP_COLD_COMPILE_OPTIONS "" CACHE STRING
  "Extra compile options for the service layer, the SDK stand-ins, networking and the backend")

# Called once, after every target is defined (top-level CMakeLists.txt).
function(snipdrop_apply_cold_compile_options)
  if(SNIPDROP_COLD_COMPILE_OPTIONS STREQUAL "")
    return()
  endif()
  snipdrop_compiled_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(cold "")
    foreach(source ${sources})
      if(NOT source MATCHES "\\.cpp$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
      if(relative MATCHES "^(services|backend|engine/sdk|engine/net)/")
        list(APPEND cold ${path})
      endif()
    endforeach()
    if(cold)
      set_source_files_properties(${cold} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS
        "${SNIPDROP_COLD_COMPILE_OPTIONS}")
    endif()
  endforeach()
endfunction()
