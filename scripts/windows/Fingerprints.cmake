# Without the tests, the Windows build still makes the fingerprint printer, so that Wine can show
# its built-in textures come out bit for bit as on Linux (tests/fixtures/builtin-fingerprints.txt).
add_executable(builtin_hash tools/builtin_hash.cpp)
tavrin_use_shared_code(builtin_hash)
tavrin_strict_warnings(tools/builtin_hash.cpp)
