# One INTERFACE target carries the sanitizers named in CONVERTER_SANITIZERS (for example
# "address;undefined"); every target of ours links it, so the flags reach every compile and
# the link of every executable. Empty by default: no sanitizer.
set(CONVERTER_SANITIZERS "" CACHE STRING
    "Sanitizers to build with, as a list such as address;undefined (GCC and clang)")

add_library(project_sanitizers INTERFACE)
if(CONVERTER_SANITIZERS)
    if(MSVC)
        message(FATAL_ERROR "CONVERTER_SANITIZERS is for GCC and clang")
    endif()
    list(JOIN CONVERTER_SANITIZERS "," sanitizer_list)
    # Stop at the first fault, and keep frame pointers for readable stacks.
    target_compile_options(project_sanitizers INTERFACE
        -fsanitize=${sanitizer_list} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(project_sanitizers INTERFACE -fsanitize=${sanitizer_list})
endif()
