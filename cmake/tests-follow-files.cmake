# The tests of a GoogleTest program that makes a test of each file of a folder, reading the
# folder when it runs. gtest_discover_tests lists a program's tests from the program itself,
# after each link; a file added to the folder, or taken from it, changes nothing that the
# program is made of, so without more its test would not be there (or would stay) until the
# program was linked again for some other reason.
#
# tests_follow_files(TARGET PATTERN): the files that PATTERN matches, looked for again at every
# build, go by name into a list in the build tree, which is written only when the names change,
# and the link of TARGET depends on that list: a file added or taken away links the program
# again, and its tests are listed anew.
function(tests_follow_files target pattern)
  file(GLOB files CONFIGURE_DEPENDS ${pattern})
  list(JOIN files "\n" names)
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt CONTENT "${names}\n"
       @ONLY)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               ${CMAKE_CURRENT_BINARY_DIR}/${target}_files.txt)
endfunction()
