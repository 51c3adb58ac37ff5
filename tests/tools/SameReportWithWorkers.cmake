# Runs the level checker's search with one worker and with several, and fails unless both write
# the same report (timings aside) and the same plans. With LEVEL, one level is searched; with
# MAPS (template numbers, comma-separated), an assets copy holding only those templates is searched
# whole, levels side by side.
set(assets ${ASSETS})
set(only)
if(DEFINED LEVEL)
  set(only --level ${LEVEL})
else()
  set(assets ${WORK}/assets-maps)
  file(REMOVE_RECURSE ${assets})
  file(COPY ${ASSETS}/ DESTINATION ${assets})
  file(GLOB templates ${assets}/Maps/Map*.json)
  file(REMOVE ${templates})
  set(index 0)
  string(REPLACE "," ";" maps "${MAPS}")
  foreach(map ${maps})
    file(COPY_FILE ${ASSETS}/Maps/Map${map}.json ${assets}/Maps/Map${index}.json)
    math(EXPR index "${index} + 1")
  endforeach()
endif()
foreach(jobs 1 4)
  execute_process(
    COMMAND ${LEVELCHECK} --assets ${assets} ${only} --quiet --jobs ${jobs}
            --report ${WORK}/report-${jobs}.json --write-plans ${WORK}/plans-${jobs}.json
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  # 1 says some level lacks a plan or a margin (a subset of the levels, renumbered, may): the same
  # verdict must come from any number of workers; anything else is a failure of the checker.
  if(NOT result EQUAL 0 AND NOT result EQUAL 1)
    message(FATAL_ERROR "levelcheck --jobs ${jobs} failed with ${result}")
  endif()
  set(result_${jobs} ${result})
  file(READ ${WORK}/report-${jobs}.json report)
  string(REGEX REPLACE "\"seconds\": [0-9.e+-]+" "" report "${report}")
  set(report_${jobs} "${report}")
  file(READ ${WORK}/plans-${jobs}.json plans_${jobs})
endforeach()
if(NOT result_1 EQUAL result_4)
  message(FATAL_ERROR "levelcheck ends with ${result_1} with one worker and ${result_4} with four")
endif()
if(NOT report_1 STREQUAL report_4)
  message(FATAL_ERROR "the reports differ:\n${report_1}\n---\n${report_4}")
endif()
if(NOT plans_1 STREQUAL plans_4 OR plans_1 STREQUAL "")
  message(FATAL_ERROR "the plans differ:\n${plans_1}\n---\n${plans_4}")
endif()
message(STATUS "same report and plans with 1 and 4 workers")
