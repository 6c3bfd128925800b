# Initial cache of the AddressSanitizer + UndefinedBehaviorSanitizer build (scripts/sanitizadores.sh),
# which also builds the fuzz programs: clang, -O1 (checking, not speed), no benchmarks.
set(CMAKE_C_COMPILER clang CACHE STRING "")
set(CMAKE_CXX_COMPILER clang++ CACHE STRING "")
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g" CACHE STRING "")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g" CACHE STRING "")
set(TARVOLA_BENCH OFF CACHE BOOL "")
set(TARVOLA_SANITIZAR "address,undefined" CACHE STRING "")
set(TARVOLA_FUZZ ON CACHE BOOL "")
