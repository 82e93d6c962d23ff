set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

# Designated initialisers leave members at their defaults on purpose.
add_compile_options(-Wall -Wextra -Wshadow -Werror -Wno-missing-field-initializers -fno-semantic-interposition)
add_link_options(LINKER:-Bsymbolic-functions)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A unique symbol would pin a component library in memory, and its managers are freed when it unloads.
    add_compile_options(-fno-gnu-unique)
    # g++ 12 reports overlapping copies in ordinary std::string concatenation (GCC bug 105329).
    add_compile_options(-Wno-restrict)
endif()

if(ZEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=address,undefined)
endif()

if(ZEL_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
