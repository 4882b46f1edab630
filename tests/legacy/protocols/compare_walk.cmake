# Runs the legacy trace tool on SCRIPT and has WALK (the walk expanded from its state table) compare the
# trace with what it expands for PUMP (after WALK_ARGS, when given); fails on the first difference.
execute_process(COMMAND ${TOOL} ${SCRIPT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the trace tool answered ${result}")
endif()
execute_process(COMMAND ${PYTHON} ${WALK} ${WALK_ARGS} ${PUMP} ${OUTPUT} OUTPUT_VARIABLE report RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${report}the trace is in ${OUTPUT}")
endif()
