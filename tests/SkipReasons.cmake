# Run by ctest after its tests (see CMakeLists.txt here): prints why each test that skipped itself
# in this run did so, from the files those tests wrote to the folder DIR.
file(GLOB tests LIST_DIRECTORIES false RELATIVE "${DIR}" "${DIR}/*")
if(tests)
  list(SORT tests)
  set(lines "Why the skipped tests did not run:")
  foreach(test IN LISTS tests)
    file(READ "${DIR}/${test}" reason)
    string(STRIP "${reason}" reason)
    string(APPEND lines "\n\t${test}: ${reason}")
  endforeach()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${lines}")
endif()
