# -DKESTRAVA_SANITIZE=ON: the whole program and its tests with AddressSanitizer (leak checking
# included) and UndefinedBehaviorSanitizer. Any report stops the process, so a test that meets
# one fails. tests/CMakeLists.txt hands every test the options and the leak suppressions.
option(KESTRAVA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(KESTRAVA_SANITIZE)
    set(KESTRAVA_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_compile_options(${KESTRAVA_SANITIZE_FLAGS})
    add_link_options(-fsanitize=address,undefined)
    set(KESTRAVA_LSAN_SUPPRESSIONS "${CMAKE_SOURCE_DIR}/tests/lsan.supp")
    # Every program of the build, tests and the tools run at build time alike, reads these.
    # intercept_strndup=0: libxkbcommon-x11 (under Qt's xcb platform) hands strndup a buffer
    # with no terminating zero, as strndup allows; with strict string checks the interceptor
    # reads past the length it was given and reports a fault that neither that library nor ours
    # has. Every other string function keeps the strict checks.
    set(KESTRAVA_SANITIZE_ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:intercept_strndup=0"
        "LSAN_OPTIONS=suppressions=${KESTRAVA_LSAN_SUPPRESSIONS}:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()
