#!/usr/bin/env bash
# A test made of each file of a folder, as the scenarios' are, runs at the next build after the
# file is put in the folder, in a build tree that was there before, and goes after the file is
# taken away; `ctest -R` that matches no test fails. Run on a small project in a scratch tree,
# built as the Linux build is, with a GoogleTest program that makes a test of each file of its
# folder, read when it runs, which passes when the file says "pass".
# Usage: tests_follow_files_test.sh TESTS_FOLLOW_FILES_CMAKE CMAKE CTEST
# shellcheck source=support/script_test.sh
source "$(dirname "$0")/support/script_test.sh" "$1" || exit 1
cmake=$2 ctest=$3

project=$work/project
tree=$work/tree
mkdir -p "$project/files"
cat >"$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(follow CXX)
find_package(GTest REQUIRED)
include(GoogleTest)
include($script)
enable_testing()
add_executable(each_file each_file.cpp)
target_link_libraries(each_file PRIVATE GTest::gtest_main)
target_compile_definitions(each_file PRIVATE FILES="\${CMAKE_CURRENT_SOURCE_DIR}/files")
gtest_discover_tests(each_file)
tests_follow_files(each_file \${CMAKE_CURRENT_SOURCE_DIR}/files/*.txt)
CMAKE
cat >"$project/each_file.cpp" <<'CPP'
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Files() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(FILES)) {
    names.push_back(entry.path().stem().string());
  }
  return names;
}

class EachFile : public testing::TestWithParam<std::string> {};

TEST_P(EachFile, SaysPass) {
  std::ifstream file(std::string(FILES) + "/" + GetParam() + ".txt");
  std::string word;
  file >> word;
  EXPECT_EQ(word, "pass");
}

INSTANTIATE_TEST_SUITE_P(Files, EachFile, testing::ValuesIn(Files()),
                         [](const auto& info) { return info.param; });

}  // namespace
CPP
echo pass >"$project/files/first.txt"

# ctest_r PATTERN: the tests that match, run; their output in $work/ctest.out.
ctest_r() {
  "$ctest" --test-dir "$tree" -R "$1" --no-tests=error >"$work/ctest.out" 2>&1
}

build() {
  "$cmake" --build "$tree" >"$work/build.out" 2>&1 || fail "$1: the build failed: $(cat "$work/build.out")"
}

if ! "$cmake" -S "$project" -B "$tree" -G Ninja >"$work/configure.out" 2>&1; then
  fail "the project was not configured: $(cat "$work/configure.out")"
  finish
fi
build "the first build"
ctest_r first || fail "the first file's test: $(cat "$work/ctest.out")"

echo fail >"$project/files/newbad.txt"
build "after a file was added"
ctest_r newbad
status=$?
[ "$status" -ne 0 ] && grep -qE "Files/EachFile.SaysPass/newbad .*Failed" "$work/ctest.out" ||
  fail "the added file's test did not run and fail (status $status): $(cat "$work/ctest.out")"

rm "$project/files/newbad.txt"
build "after the file was taken away"
ctest_r newbad
status=$?
[ "$status" -ne 0 ] && grep -qF "No tests were found" "$work/ctest.out" ||
  fail "the test of the file taken away is still there (status $status): $(cat "$work/ctest.out")"
ctest_r . || fail "the tests after the file was taken away: $(cat "$work/ctest.out")"

finish
