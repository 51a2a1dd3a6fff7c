# Writes OUT: a C++ source defining the constant NAME (in namespace brevant)
# as the text of the file IN. Run at build time so edits are picked up.
file(READ "${IN}" text)
file(WRITE "${OUT}.tmp" "// Generated from ${IN}; do not edit.\nnamespace brevant {\nextern const char* const ${NAME};\nconst char* const ${NAME} = R\"brevant_text(${text})brevant_text\";\n}  // namespace brevant\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
