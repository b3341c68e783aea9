# Read by ctest: registers one test per suite of the test binary, each running that suite alone.
if(NOT EXISTS "${DREVANTO_TEST_BINARY}")
  add_test(drevanto_tests_missing "${CMAKE_COMMAND}" -E false)
  return()
endif()
execute_process(COMMAND "${DREVANTO_TEST_BINARY}" --gtest_list_tests
  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  add_test(drevanto_tests_listing "${CMAKE_COMMAND}" -E false)
  return()
endif()
get_filename_component(work_dir "${DREVANTO_TEST_BINARY}" DIRECTORY)
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start in the first column ("Suite." or "Prefix/Suite.  # TypeParam = ..."); test
  # lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    add_test("${suite}" "${DREVANTO_TEST_BINARY}" "--gtest_filter=${suite}.*")
    set_tests_properties("${suite}" PROPERTIES WORKING_DIRECTORY "${work_dir}")
  endif()
endforeach()
