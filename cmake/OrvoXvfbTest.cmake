# SPDX-License-Identifier: GPL-3.0-or-later
# Tests that run on an X server of their own (scripts/with-xvfb.sh), all in one
# place: their label, their time limit and their environment.
#
#   orvo_add_xvfb_test(NAME name [TIMEOUT seconds] [LABELS label...]
#                      [SCREEN WxHxD] [DBUS] [OWN_SERVER] [DESKTOP] [SKIP_RETURN_CODE code]
#                      COMMAND command [arg...])
#
# Every such test carries the label xvfb (a build without an X server leaves
# them out with ctest -LE xvfb) besides LABELS. TIMEOUT (default 300) only
# stops a hang: the scenarios' own waits give up well before with a message.
# DBUS runs the command in a D-Bus session of its own, whose accessibility bus
# starts when the game or the test first asks for it and ends with it.
# OWN_SERVER is for a command that starts its Xvfb itself.
# DESKTOP marks a test under a real desktop (label desktop, tests/app/desktops.py
# starts it): added only with ORVO_DESKTOP_TESTS, so once, in the normal build.
# With ORVO_XVFB_TESTS off (a build with no X server to run them, such as the
# Debian package's) the function adds nothing.
# The command finds the test helpers of tests/app on PYTHONPATH, and none of
# the offscreen platform or the session buses of the shell that runs CTest.
function(orvo_add_xvfb_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "DBUS;OWN_SERVER;DESKTOP" "NAME;TIMEOUT;SCREEN;SKIP_RETURN_CODE"
                        "LABELS;COMMAND")
  if(NOT arg_NAME OR NOT arg_COMMAND)
    message(FATAL_ERROR "orvo_add_xvfb_test needs NAME and COMMAND")
  endif()
  if(NOT ORVO_XVFB_TESTS OR (arg_DESKTOP AND NOT ORVO_DESKTOP_TESTS))
    return()
  endif()
  if(arg_DESKTOP)
    list(APPEND arg_LABELS desktop)
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  if(NOT arg_SCREEN)
    set(arg_SCREEN 1600x1280x24)
  endif()
  set(command ${arg_COMMAND})
  if(arg_DBUS)
    list(PREPEND command dbus-run-session --)
  endif()
  if(NOT arg_OWN_SERVER)
    list(PREPEND command bash ${PROJECT_SOURCE_DIR}/scripts/with-xvfb.sh ${arg_SCREEN})
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${command})
  set_tests_properties(${arg_NAME} PROPERTIES
    LABELS "xvfb;${arg_LABELS}"
    TIMEOUT ${arg_TIMEOUT}
    ENVIRONMENT_MODIFICATION
      "PYTHONPATH=path_list_prepend:${PROJECT_SOURCE_DIR}/tests/app;QT_QPA_PLATFORM=unset:;DBUS_SESSION_BUS_ADDRESS=unset:;AT_SPI_BUS_ADDRESS=unset:")
  if(DEFINED arg_SKIP_RETURN_CODE)
    set_tests_properties(${arg_NAME} PROPERTIES SKIP_RETURN_CODE ${arg_SKIP_RETURN_CODE})
  endif()
endfunction()
