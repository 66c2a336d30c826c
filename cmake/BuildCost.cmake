# What keeps the compiler's time down.
#
# Tests build at -O1 with line tables only (-g1): most of a test file's time
# went into -O2 code generation and full debug information, neither of which a
# test needs; a failing test's backtrace still names files and lines.
#
# Precompiled headers were measured and left out: with g++ 12 a precompiled
# header of the Qt and GoogleTest headers our files use is 170–270 MB, and
# loading it into every compile cost as much as parsing the headers it saved.
function(vorlane_test_target target)
    target_compile_options(${target} PRIVATE -O1 -g1)
endfunction()
