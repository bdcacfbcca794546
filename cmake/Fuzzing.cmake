# -DKESTRAVA_FUZZ=ON: the libFuzzer targets under fuzz/ (fuzz_<name>), which need clang. The
# code under test is built with the fuzzer's coverage instrumentation, AddressSanitizer and
# UndefinedBehaviorSanitizer; scripts/fuzz.sh builds and runs them. Without the option the
# targets are built only as replay tests (replay_<name>), with any compiler.
option(KESTRAVA_FUZZ "Build the libFuzzer targets under fuzz/ (clang only)" OFF)

if(KESTRAVA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KESTRAVA_FUZZ needs clang (CXX=clang++), not ${CMAKE_CXX_COMPILER_ID}")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
