# qmaru_add_rig_test(NAME name COMMAND command... [SOUND] [TRAY] [NO_TRAY] [WAYLAND] [PIPEWIRE])
#
# Adds a test that runs inside tests/rig/with-rig: a private X server with a window manager,
# a tray host, a session bus and a PulseAudio server with the null sink "T". Run on its own,
# the test starts a rig of its own; inside `with-rig ctest` it shares the running one, and
# SOUND / TRAY serialise the tests that would otherwise hear or click each other's output;
# TRAY also goes to every test whose windows take the focus from another's (the real program).
# NO_TRAY always starts a rig of its own without the tray host. WAYLAND runs it on the rig's
# Wayland variant (Weston, a StatusNotifierWatcher), PIPEWIRE on its PipeWire variant; the
# test carries the variant's label, and its name should end in it so a failure says where.
include_guard(GLOBAL)

set(QMARU_WITH_RIG ${CMAKE_CURRENT_LIST_DIR}/../rig/with-rig CACHE INTERNAL "The test rig")

function(qmaru_add_rig_test)
    cmake_parse_arguments(RIG "SOUND;TRAY;NO_TRAY;WAYLAND;PIPEWIRE" "NAME" "COMMAND" ${ARGN})
    set(rig ${QMARU_WITH_RIG})
    set(locks)
    set(labels rig)
    # Tests of one variant share a rig only with each other.
    set(variant)
    if(RIG_NO_TRAY)
        list(APPEND rig --no-tray)
    endif()
    if(RIG_WAYLAND)
        list(APPEND rig --wayland --sniwatcher $<TARGET_FILE:qmaru-test-sniwatcher>)
        list(APPEND labels wayland)
        string(APPEND variant _wayland)
    endif()
    if(RIG_PIPEWIRE)
        list(APPEND rig --pipewire)
        list(APPEND labels pipewire)
        string(APPEND variant _pipewire)
    endif()
    if(RIG_SOUND)
        list(APPEND locks qmaru_rig_sound${variant})
    endif()
    if(RIG_TRAY)
        list(APPEND locks qmaru_rig_tray${variant})
    endif()
    # add_test resolves a target name only as the first word, and the rig comes first here.
    list(GET RIG_COMMAND 0 program)
    if(TARGET ${program})
        list(REMOVE_AT RIG_COMMAND 0)
        list(PREPEND RIG_COMMAND $<TARGET_FILE:${program}>)
    endif()
    add_test(NAME ${RIG_NAME} COMMAND ${rig} ${RIG_COMMAND})
    set_tests_properties(${RIG_NAME} PROPERTIES LABELS "${labels}")
    if(locks)
        set_tests_properties(${RIG_NAME} PROPERTIES RESOURCE_LOCK "${locks}")
    endif()
endfunction()
