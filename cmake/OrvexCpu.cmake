# Processor instructions of the build machine for the optimised builds.
#
# Bit counts and bit scans are everywhere in move generation, the attack
# tests and the evaluation. Without -mpopcnt every population count is a call
# into the compiler's runtime library; with -mbmi/-mbmi2 the scans and
# "clear lowest bit" steps become single instructions. These instructions are
# found on the build machine at configure time and used by the optimised
# builds (every build type but Debug). A program built so stops with an
# illegal instruction on a processor without them: ORVEX_PORTABLE=ON builds
# for any x86-64 processor instead. Debug and sanitizer builds never use
# them, so what they check is the portable code.
#
# Sets ORVEX_CPU_FLAGS (possibly empty) and adds it to the compile options.

option(ORVEX_PORTABLE "Build for any x86-64 processor (no popcount/BMI instructions)" OFF)

set(ORVEX_CPU_FLAGS "")
if(ORVEX_PORTABLE)
  message(STATUS "Orvex: portable build (any x86-64 processor)")
elseif(ORVEX_SANITIZE OR ORVEX_TSAN)
  message(STATUS "Orvex: sanitizer build, no processor-specific instructions")
elseif(CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  message(STATUS "Orvex: not building on x86-64 for x86-64, no processor-specific instructions")
else()
  include(CheckCXXSourceRuns)
  # Each set is used only when the compiler accepts the flags and a program
  # built with them finds the instructions on this processor.
  function(orvex_check_cpu result flags feature)
    set(CMAKE_REQUIRED_FLAGS "${flags}")
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_runs("
      int main() {
        __builtin_cpu_init();
        return __builtin_cpu_supports(\"${feature}\") ? 0 : 1;
      }" ${result})
  endfunction()
  orvex_check_cpu(ORVEX_CPU_HAS_POPCNT "-mpopcnt" "popcnt")
  orvex_check_cpu(ORVEX_CPU_HAS_BMI "-mbmi" "bmi")
  orvex_check_cpu(ORVEX_CPU_HAS_BMI2 "-mbmi2" "bmi2")
  if(ORVEX_CPU_HAS_POPCNT)
    list(APPEND ORVEX_CPU_FLAGS -mpopcnt)
  endif()
  if(ORVEX_CPU_HAS_BMI AND ORVEX_CPU_HAS_BMI2)
    list(APPEND ORVEX_CPU_FLAGS -mbmi -mbmi2)
  endif()
  if(ORVEX_CPU_FLAGS)
    string(REPLACE ";" " " shown "${ORVEX_CPU_FLAGS}")
    message(STATUS "Orvex: optimised builds use this processor's instructions (${shown}); "
                   "-DORVEX_PORTABLE=ON builds for any x86-64 processor")
  else()
    message(STATUS "Orvex: no popcount/BMI instructions found, portable code")
  endif()
endif()

if(ORVEX_CPU_FLAGS)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${ORVEX_CPU_FLAGS}>")
endif()
