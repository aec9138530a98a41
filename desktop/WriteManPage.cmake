# Writes the manual page of a program with help2man from its --help and --version and an
# include file, laid out for a terminal: no word is hyphenated (an identifier split over
# two lines cannot be copied), the licence stands on a line of its own below the copyright,
# and the "Exit status:" list that ends --help becomes the EXIT STATUS section, so that the
# exit statuses are written once, in the program.
#   cmake -DHELP2MAN=... -DPROGRAM=... -DSUMMARY=... -DINCLUDE=... -DOUTPUT=... -P WriteManPage.cmake
execute_process(
  COMMAND "${HELP2MAN}" --no-info --section=1 "--name=${SUMMARY}" "--include=${INCLUDE}"
          "--output=${OUTPUT}.tmp" "${PROGRAM}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}: ${status}")
endif()
file(READ "${OUTPUT}.tmp" page)
file(REMOVE "${OUTPUT}.tmp")

string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.nh\n" page "${page}")
string(REPLACE "\nLicense " "\n.br\nLicense " page "${page}")
string(FIND "${page}" "\n.SS \"Exit status:\"\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the --help of ${PROGRAM} ends in no \"Exit status:\" list")
endif()
string(REPLACE "\n.SS \"Exit status:\"\n" "\n.SH \"EXIT STATUS\"\n" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
