# check_generated.cmake: runs a content tool into a scratch file and fails unless the
# result equals the committed file, so the tool's sources stay the truth.
# Usage: cmake -DTOOL=exe -DOUT=scratch -DREF=committed [-DARGS=a;b] -P check_generated.cmake
execute_process(COMMAND ${TOOL} ${ARGS} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${REF} RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  message(FATAL_ERROR "${REF} differs from what ${TOOL} makes now; regenerate and commit it")
endif()
