# Writes OUTPUT, one line QV_OID_CONSTANT(ID_...) per constant that HEADER declares, so that the
# tests can walk every generated constant.
file(STRINGS ${HEADER} lines REGEX "^extern const Oid ID_[A-Za-z0-9_]+;$")
set(text "// Generated from the OID constant header; do not edit.\n")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^extern const Oid (ID_[A-Za-z0-9_]+);$" "QV_OID_CONSTANT(\\1)" entry
                         "${line}")
    string(APPEND text "${entry}\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
