# Runs the level checker's search on one level with one worker and with several, and fails
# unless both write the same report (timings aside) and the same plans.
foreach(jobs 1 4)
  execute_process(
    COMMAND ${LEVELCHECK} --assets ${ASSETS} --level ${LEVEL} --quiet --jobs ${jobs}
            --report ${WORK}/report-${jobs}.json --write-plans ${WORK}/plans-${jobs}.json
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "levelcheck --jobs ${jobs} failed with ${result}")
  endif()
  file(READ ${WORK}/report-${jobs}.json report)
  string(REGEX REPLACE "\"seconds\": [0-9.e+-]+" "" report "${report}")
  set(report_${jobs} "${report}")
  file(READ ${WORK}/plans-${jobs}.json plans_${jobs})
endforeach()
if(NOT report_1 STREQUAL report_4)
  message(FATAL_ERROR "the reports differ:\n${report_1}\n---\n${report_4}")
endif()
if(NOT plans_1 STREQUAL plans_4 OR plans_1 STREQUAL "")
  message(FATAL_ERROR "the plans differ:\n${plans_1}\n---\n${plans_4}")
endif()
message(STATUS "same report and plans with 1 and 4 workers")
