# Every product and quotient is rounded to single precision before it is
# stored, compared or used again. Where the target computes floats in a
# wider format (FLT_EVAL_METHOD 2 on i386's x87) that holds only while
# each value passes through memory, which no source construct of C++
# forces: g++ takes -fexcess-precision=standard for C alone, and a float
# assignment does not round. -ffloat-store makes every float variable live
# in memory, so each result is rounded where the code stores it, whatever
# the compiler inlines. Targets that evaluate in the type itself need
# nothing, and their code is left exactly as it was.
include(CheckCXXSourceCompiles)
include(CheckCXXCompilerFlag)

check_cxx_source_compiles([[
#include <cfloat>
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error floats are evaluated in a wider format
#endif
int main() { return 0; }
]] fraction_floats_evaluated_as_float)

if(NOT fraction_floats_evaluated_as_float)
    check_cxx_compiler_flag(-ffloat-store have_ffloat_store)
    if(NOT have_ffloat_store)
        message(FATAL_ERROR "single precision: ${CMAKE_CXX_COMPILER} evaluates floats in a wider "
            "format for ${CMAKE_SYSTEM_PROCESSOR} and has no -ffloat-store to round each result")
    endif()
    add_compile_options(-ffloat-store)
    message(STATUS "single precision: -ffloat-store, as floats are evaluated in a wider format")
endif()
