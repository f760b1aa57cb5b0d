# Writes the man page of siftlab-cli from the program's own help, so that it lists every command
# the program has, with the help text the program prints:
#   cmake -DCLI=path/to/siftlab-cli -DHEADER=docs/man/siftlab-cli.1.in -DVERSION=1.2.6 -DOUT=siftlab-cli.1 -P make_man.cmake
# HEADER is the page around the commands: @VERSION@ in it is replaced by the version, @COMMANDS@ by
# the command list and every command's help.
cmake_minimum_required(VERSION 3.25)
foreach(var CLI HEADER VERSION OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_man.cmake: ${var} is not set")
  endif()
endforeach()

# Text as roff: backslashes written as \e, hyphens as minus signs (options are typed so), and a line
# that starts with a dot or a quote kept as text.
function(as_roff text result)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND "${CLI}" --help OUTPUT_VARIABLE usage RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_man.cmake: ${CLI} --help failed")
endif()
# The command list: the lines "  NAME  summary" after the usage lines.
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]* +[^\n]*" lines "${usage}")
set(commands "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n  ([a-z][a-z0-9-]*) .*" "\\1" name "${line}")
  list(APPEND commands "${name}")
endforeach()
list(LENGTH commands count)
if(count EQUAL 0)
  message(FATAL_ERROR "make_man.cmake: no commands in the help of ${CLI}")
endif()

as_roff("${usage}" text)
set(section ".SH КОМАНДЫ\n.nf\n${text}.fi\n")
foreach(name IN LISTS commands)
  execute_process(COMMAND "${CLI}" "${name}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    # A build without the desktop programs has no siftlab-lab, which holds the help of the commands
    # it carries out (COMPANION_OPTIONAL): the page then names the command and where its help is.
    if(COMPANION_OPTIONAL AND name MATCHES "^(journal|report)$")
      set(help "Команду выполняет программа siftlab-lab: siftlab-lab ${name} --help\n")
    else()
      message(FATAL_ERROR "make_man.cmake: ${CLI} ${name} --help failed")
    endif()
  endif()
  as_roff("${help}" text)
  string(APPEND section ".SS ${name}\n.nf\n${text}.fi\n")
endforeach()
file(READ "${HEADER}" page)
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@COMMANDS@\n" "${section}" page "${page}")
file(WRITE "${OUT}" "${page}")
