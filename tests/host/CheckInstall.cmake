# Installs the build under PREFIX, then runs the installed varnel from
# elsewhere: it must find the installed bundle by itself, describe it and
# draw its editor with the bundle's resources.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<prefix> -DBUNDLE=<bundle path under the prefix> -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} OUTPUT_QUIET ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()
foreach(installed bin/varnel ${BUNDLE}/Contents/Info.txt ${BUNDLE}/Contents/Resources/BG.png)
  if(NOT EXISTS ${PREFIX}/${installed})
    message(FATAL_ERROR "the install has no ${installed}")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/varnel describe WORKING_DIRECTORY ${PREFIX}/..
                OUTPUT_VARIABLE described ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT described MATCHES "^bundle: ${PREFIX}/${BUNDLE}\n")
  message(FATAL_ERROR "the installed varnel did not describe its installed bundle (${result}): ${described}${errors}")
endif()
execute_process(COMMAND ${PREFIX}/bin/varnel editor --screenshot ${PREFIX}/view.png WORKING_DIRECTORY ${PREFIX}/..
                ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT errors MATCHES "wrote .* \\(998 x 386 pixels\\)")
  message(FATAL_ERROR "the installed varnel drew no picture (${result}): ${errors}")
endif()
file(REMOVE_RECURSE ${PREFIX})
