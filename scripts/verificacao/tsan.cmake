# Initial cache of the ThreadSanitizer build (scripts/sanitizadores.sh): clang, -O1, no benchmarks.
set(CMAKE_C_COMPILER clang CACHE STRING "")
set(CMAKE_CXX_COMPILER clang++ CACHE STRING "")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g" CACHE STRING "")
set(TARVOLA_BENCH OFF CACHE BOOL "")
set(TARVOLA_SANITIZAR "thread" CACHE STRING "")
