# What keeps the compiler's time down.
#
# Most of a file's time goes into parsing the Qt, standard library and
# GoogleTest headers it includes (QString alone is about 100,000 lines in C++20),
# so the libraries and tests are compiled in batches of sixteen files: each
# batch parses those headers once. Batches of eight still spent most of their
# time on the headers every batch shares; at sixteen a batch takes well under
# twice as long as one of eight. The sanitizer build of scripts/test switches
# batches off and so still compiles every core and test file on its own, which
# keeps a missing include from hiding behind a neighbour in its batch. Helpers
# local to a source file need names of their own: a neighbour in the batch may
# use the same one.
#
# Tests build at -O1 with line tables only (-g1): most of a test file's time
# went into -O2 code generation and full debug information, neither of which a
# test needs; a failing test's backtrace still names files and lines. -Og
# compiled our tests no faster than -O1 with g++ 12, and -O0 would blind the
# warnings that rest on the optimiser's analysis (-Wmaybe-uninitialized).
#
# Precompiled headers were measured and left out: with g++ 12 a precompiled
# header of the Qt and GoogleTest headers our files use is 170–270 MB, and
# loading it into every compile cost as much as parsing the headers it saved.
# The LLVM linker links our executables several times faster than the default
# one; GCC's output links with it unchanged.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VORLANE_HAVE_LLD)
if(VORLANE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
endif()

option(VORLANE_UNITY_BUILD "Compile the libraries and tests in batches of files" ON)

function(vorlane_batched_target target)
    if(VORLANE_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
endfunction()

# Benchmarks stay optimised like the application (their figures must hold for
# it) but carry line tables only: full debug information changes no figure and
# made up a good part of their compile and link time.
function(vorlane_bench_target target)
    target_compile_options(${target} PRIVATE -g1)
endfunction()

function(vorlane_test_target target)
    target_compile_options(${target} PRIVATE -O1 -g1)
    vorlane_batched_target(${target})
endfunction()
