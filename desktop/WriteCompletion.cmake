# Writes the bash completion of kestrova-cli from its template, with the channel names the
# program knows in place of @KESTROVA_CHANNEL_NAMES@.
#   cmake -DNAMES_PROGRAM=... -DTEMPLATE=... -DOUTPUT=... -P WriteCompletion.cmake
execute_process(COMMAND "${NAMES_PROGRAM}" OUTPUT_VARIABLE KESTROVA_CHANNEL_NAMES
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NAMES_PROGRAM} failed: ${status}")
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
