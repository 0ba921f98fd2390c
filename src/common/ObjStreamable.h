#pragma once
// The framed text form in which every stored object saves and restores itself.
//
// A stored object is a frame: an opening text that names the kind of object, an optional level
// and the version of its stored form, then the object's fields, then a closing text:
//
//     <TYPE><VERSION>{\n            single-level opening, e.g. "<3><0>{\n"
//     <TYPE><LEVEL><VERSION>{\n     multi-level opening, e.g. "<4><20><0>{\n"
//     \n}\n                         closing
//
// Numbers are decimal, with a minus sign when negative, and never depend on the stream's locale
// or format flags. Between opening and closing the fields are primitive values (an integer, a
// character or a floating-point number, each followed by one blank), byte strings in their
// counted form ("5 hello", ByteBuffer::outstd) and nested frames. A class whose base class also
// stores itself writes its own frame around the base's. Each class picks its fields by the
// version it reads; these operations compare neither type, level nor version.
//
// Readers never accept a damaged frame quietly: a stream that ends early (a truncated frame),
// text where a number, a separator or a bracket belongs (a garbled frame) and fields left unread
// before the closing text (an over-long frame) all give the server error of
// QvLog::set_server_error. What a reader has consumed stays consumed, and the values it read
// before the failure stay stored. Anything in front of the first "<" of an opening text is
// passed over.
//
// `ObjStreamableOstream` holds one opening or closing text formatted once, so that a class
// copies its fixed texts into the stream on every save instead of formatting them again.
//
// Thread-safety: ObjStreamable keeps no state; a stream is used by one thread at a time. An
// ObjStreamableOstream does not change after construction and may be read by several threads.

#include "common/StatusCode.h"

#include <iosfwd>
#include <string>

namespace qv {

// The kind of a stored object: the first number of every opening text.
enum ObjType_t : int {
    OBJ_ATTRIBUTE_SET = 2,
    OBJ_ATTRIBUTE = 3,
    OBJ_VALUE = 4, // multi-level: the level is the value kind
    OBJ_PDB_DIR_ENTRY = 6,
    OBJ_ATTRIBUTE_MODIFICATION = 8,
    OBJ_PRINTER = 10,
    OBJ_DSF_PRINTER = 11,
    OBJ_PROXY_PRINTER = 12,
    OBJ_QUEUE = 13,
    OBJ_SPOOLER = 14,
    OBJ_MGR_OBJECT = 17,
    OBJ_LOG = 18, // multi-level: 0 system log, 1 error log, 2 trace log
    OBJ_DEVICE = 19,
    OBJ_SUPERVISOR = 22,
    OBJ_DOCUMENT = 23,
    OBJ_INITIAL_VALUE_DOCUMENT = 24,
    OBJ_INITIAL_VALUE_JOB = 25,
    OBJ_MEDIUM = 27,
    OBJ_PRINTING_OBJECT = 29,
    OBJ_SERVER = 30,
    OBJ_PRINT_JOB = 31,
    OBJ_SUV_JOB = 32,
    OBJ_SPL_JOB = 33,
    OBJ_RETURNED_ATTRIBUTES = 36,
    OBJ_RETURNED_ATTRIBUTES_LIST = 40,
    OBJ_AUX_SHEET = 41,
    OBJ_RES_CONTEXT = 42,
    OBJ_SPL_LOG_PRINTER = 43,
    OBJ_REAL_PRINTER = 44,
    OBJ_OBJECT_REFERENCE = 45,
    OBJ_OS_CONTAINER = 46,
    OBJ_OPJ_CONTAINER = 47,
};

// The version of a class's stored form.
class ObjVersion {
  public:
    constexpr ObjVersion() noexcept = default;
    constexpr ObjVersion(int version) noexcept : version_(version) {}
    ObjVersion &operator=(int version) noexcept {
        version_ = version;
        return *this;
    }
    constexpr operator int() const noexcept { return version_; }

  private:
    int version_ = 0;
};

// The decimal version, nothing else.
std::ostream &operator<<(std::ostream &os, const ObjVersion &version);
std::istream &operator>>(std::istream &is, ObjVersion &version);

// The base of the classes that store themselves; it adds nothing to them. Every operation
// answers SC_SUCCESS or the server error described above.
class ObjStreamable {
  public:
    static StatusCode outstdBeginString(std::ostream &os, ObjType_t type, ObjVersion version);
    static StatusCode outstdBeginString(std::ostream &os, ObjType_t type, int level,
                                        ObjVersion version);
    static StatusCode outstdEndString(std::ostream &os);
    // One primitive value and its separating blank. A floating-point number is written in the
    // general form with six significant digits.
    static StatusCode outstd(std::ostream &os, char value);
    static StatusCode outstd(std::ostream &os, int value);
    static StatusCode outstd(std::ostream &os, double value);

    static StatusCode instdBegin(std::istream &is, ObjType_t &type, ObjVersion &version);
    static StatusCode instdBegin(std::istream &is, ObjType_t &type, int &level,
                                 ObjVersion &version);
    // Reads the closing text; only white space may stand before it.
    static StatusCode instdEnd(std::istream &is);
    // One primitive value and its separator (white space). The character is taken as it
    // stands, white space included; the numbers may be preceded by white space.
    static StatusCode instd(std::istream &is, char &value);
    static StatusCode instd(std::istream &is, int &value);
    static StatusCode instd(std::istream &is, double &value);

  protected:
    ObjStreamable() = default;
    ~ObjStreamable() = default;
};

// One opening or closing text, formatted once.
class ObjStreamableOstream {
  public:
    // The closing text.
    ObjStreamableOstream();
    // The single-level opening text.
    ObjStreamableOstream(ObjType_t type, ObjVersion version);
    // The multi-level opening text.
    ObjStreamableOstream(ObjType_t type, int level, ObjVersion version);

    // Writes the text as one block; a stream that fails gives DPA_E_QVE_SYS_ERR with
    // message 83.
    StatusCode outstd(std::ostream &os) const;

    const char *text() const noexcept { return text_.data(); }
    int length() const noexcept { return static_cast<int>(text_.size()); }

  private:
    std::string text_;
};

} // namespace qv
