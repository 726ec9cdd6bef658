# qmaru_add_rig_test(NAME name COMMAND command... [SOUND] [TRAY] [NO_TRAY])
#
# Adds a test that runs inside tests/rig/with-rig: a private X server with a window manager,
# a tray host, a session bus and a PulseAudio server with the null sink "T". Run on its own,
# the test starts a rig of its own; inside `with-rig ctest` it shares the running one, and
# SOUND / TRAY serialise the tests that would otherwise hear or click each other's output.
# NO_TRAY always starts a rig of its own without the tray host.
include_guard(GLOBAL)

set(QMARU_WITH_RIG ${CMAKE_CURRENT_LIST_DIR}/../rig/with-rig CACHE INTERNAL "The test rig")

function(qmaru_add_rig_test)
    cmake_parse_arguments(RIG "SOUND;TRAY;NO_TRAY" "NAME" "COMMAND" ${ARGN})
    set(rig ${QMARU_WITH_RIG})
    set(locks)
    if(RIG_NO_TRAY)
        list(APPEND rig --no-tray)
    endif()
    if(RIG_SOUND)
        list(APPEND locks qmaru_rig_sound)
    endif()
    if(RIG_TRAY)
        list(APPEND locks qmaru_rig_tray)
    endif()
    # add_test resolves a target name only as the first word, and the rig comes first here.
    list(GET RIG_COMMAND 0 program)
    if(TARGET ${program})
        list(REMOVE_AT RIG_COMMAND 0)
        list(PREPEND RIG_COMMAND $<TARGET_FILE:${program}>)
    endif()
    add_test(NAME ${RIG_NAME} COMMAND ${rig} ${RIG_COMMAND})
    set_tests_properties(${RIG_NAME} PROPERTIES LABELS rig)
    if(locks)
        set_tests_properties(${RIG_NAME} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
endfunction()
