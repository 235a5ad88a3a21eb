# The one search for POV-Ray's colors.inc, where the shipped colour names come
# from. The build includes this file (the regenerate-colors target and the
# shipped-data tests use SCATTERWRIGHT_POVRAY_COLORS_INC); a script runs
#   cmake -P tools/PovRayColorsInc.cmake
# which prints the path, or nothing when POV-Ray's include files are missing.
find_file(SCATTERWRIGHT_POVRAY_COLORS_INC colors.inc
  PATHS /usr/share/povray-3.7/include /usr/share/povray/include /usr/local/share/povray-3.7/include
  NO_DEFAULT_PATH)
if(CMAKE_SCRIPT_MODE_FILE AND SCATTERWRIGHT_POVRAY_COLORS_INC)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${SCATTERWRIGHT_POVRAY_COLORS_INC}")
endif()
