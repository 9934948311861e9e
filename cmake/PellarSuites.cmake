# Run by ctest before testing (see pellar_add_test_program): registers one
# test per GoogleTest suite of a test program, named <prefix><Suite>, which
# runs that suite's tests in one process. A process of its own for every
# single test spent most of the checked run starting processes (loading the
# instrumented libraries, the leak check at exit); the tests of a suite share
# a fixture and its folder anyway.
#
# Expects: PELLAR_SUITES_EXE, PELLAR_SUITES_PREFIX, PELLAR_SUITES_FILE (the
# generated list), PELLAR_SUITES_DIR (working folder),
# PELLAR_SUITES_PROPERTIES (a set_tests_properties argument list, written out
# as is), PELLAR_SUITES_EACH_TEST (true: one test and process per single
# test, <prefix><Suite>.<Test>, for programs whose tests each need a process
# of their own), PELLAR_SUITES_SHARED (the suites of such a program whose
# tests may share one process all the same: one test per suite for them) and
# PELLAR_SUITES_SETTINGS (the file that sets all these).

if(NOT EXISTS "${PELLAR_SUITES_EXE}")
  add_test("${PELLAR_SUITES_PREFIX}NOT_BUILT" "${PELLAR_SUITES_EXE}")
  return()
endif()

# The list is made again when the program, its settings or this file change.
if(NOT EXISTS "${PELLAR_SUITES_FILE}" OR "${PELLAR_SUITES_EXE}" IS_NEWER_THAN "${PELLAR_SUITES_FILE}"
    OR "${PELLAR_SUITES_SETTINGS}" IS_NEWER_THAN "${PELLAR_SUITES_FILE}"
    OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${PELLAR_SUITES_FILE}")
  execute_process(COMMAND "${PELLAR_SUITES_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${PELLAR_SUITES_DIR}"
    TIMEOUT 60
    RESULT_VARIABLE result
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors)
  set(content "")
  if(NOT result EQUAL 0)
    # The listing itself failed (a crash at start-up): one failing test that
    # shows why.
    string(APPEND content
      "add_test([==[${PELLAR_SUITES_PREFIX}LISTING]==] [==[${PELLAR_SUITES_EXE}]==] --gtest_list_tests)\n"
      "set_tests_properties([==[${PELLAR_SUITES_PREFIX}LISTING]==] PROPERTIES WORKING_DIRECTORY [==[${PELLAR_SUITES_DIR}]==] ${PELLAR_SUITES_PROPERTIES})\n")
  else()
    string(REPLACE "\n" ";" lines "${listing}")
    set(suite "")
    foreach(line IN LISTS lines)
      # Suite lines start in the first column and end with a full stop,
      # before an optional "  # TypeParam = ..." comment; their tests follow,
      # indented, each with an optional "  # GetParam() = ..." comment.
      set(filter "")
      if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
        set(each_test ${PELLAR_SUITES_EACH_TEST})
        # (ctest reads this file under the old policies: no IN_LIST.)
        list(FIND PELLAR_SUITES_SHARED "${suite}" shared)
        if(shared GREATER -1)
          set(each_test FALSE)
        endif()
        if(NOT each_test)
          set(filter "${suite}.*")
          set(name "${PELLAR_SUITES_PREFIX}${suite}")
        endif()
      elseif(each_test AND suite AND line MATCHES "^  ([^ #]+)( +#.*)?$")
        set(filter "${suite}.${CMAKE_MATCH_1}")
        set(name "${PELLAR_SUITES_PREFIX}${filter}")
      endif()
      if(filter)
        string(APPEND content
          "add_test([==[${name}]==] [==[${PELLAR_SUITES_EXE}]==] [==[--gtest_filter=${filter}]==])\n"
          "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${PELLAR_SUITES_DIR}]==] ${PELLAR_SUITES_PROPERTIES})\n")
      endif()
    endforeach()
  endif()
  file(WRITE "${PELLAR_SUITES_FILE}" "${content}")
endif()
include("${PELLAR_SUITES_FILE}")
