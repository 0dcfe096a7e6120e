# Fails unless README contains EXAMPLE's whole text as a fenced code block.
file(READ ${README} readme)
file(READ ${EXAMPLE} example)
string(FIND "${readme}" "```c\n${example}```\n" at)
if(at EQUAL -1)
  get_filename_component(name ${EXAMPLE} NAME)
  message(FATAL_ERROR "README.md does not show examples/${name} as it is")
endif()
