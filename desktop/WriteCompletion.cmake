# Writes the bash completion of kestrova-cli from its template, with the tables of the
# program's commands, options and channel names in place of @KESTROVA_COMPLETION_TABLES@.
#   cmake -DTABLES_PROGRAM=... -DTEMPLATE=... -DOUTPUT=... -P WriteCompletion.cmake
execute_process(COMMAND "${TABLES_PROGRAM}" OUTPUT_VARIABLE KESTROVA_COMPLETION_TABLES
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TABLES_PROGRAM} failed: ${status}")
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
