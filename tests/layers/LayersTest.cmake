# Builds each probe of CMakeLists.txt here in the build folder BUILD_DIR. PROBES lists
# REFUSED:ALLOWED:HEADER: REFUSED, the include from the layer below, must fail for want of HEADER;
# ALLOWED, the same include from HEADER's own layer, must build, which shows that the probe itself
# is sound.
set(failures "")
foreach(probe IN LISTS PROBES)
  string(REPLACE ":" ";" probe "${probe}")
  list(GET probe 0 refused)
  list(GET probe 1 allowed)
  list(GET probe 2 header)

  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${allowed}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    string(APPEND failures "${allowed} does not build, so the probe proves nothing:\n${output}\n")
    continue()
  endif()

  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${refused}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REPLACE "." "\\." header_pattern "${header}")
  if(status EQUAL 0)
    string(APPEND failures "${refused} builds: its layer reaches ${header}\n")
  elseif(NOT output MATCHES "${header_pattern}[^\n]*(No such file|not found)")
    string(APPEND failures "${refused} fails, but not for want of ${header}:\n${output}\n")
  else()
    message(STATUS "${refused}: refused (${header} not found); ${allowed}: builds")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
